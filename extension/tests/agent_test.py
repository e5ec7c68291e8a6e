#!/usr/bin/env python3
"""Pages in a headless Chromium drive the control through the extension and
the real host against the simulated agent: version and platform answers,
a whole provisioning with RFC 4226's passwords from its token, token files
bound to the page's real origin (the other loopback origin sees none, and
nothing a page posts names another), and agent events reaching the page's
function."""

import argparse
import os
import re
import shutil
import sys

import browser_session as bs
import wine_side
from browser_session import check, check_equal

# RFC 4226, Appendix D: the passwords of the secret "12345678901234567890" for counters 0 to 9.
RFC_4226 = ["755224", "287082", "359152", "969429", "338314", "254676", "287922", "162583", "399871", "520489"]
PROFILE = "extension_agent"
EVENT_DATA = bytes(range(256))
SETTINGS = {"Generation": ("REG_DWORD", "3"), "EventCount": ("REG_DWORD", "3"), "EventDelayMs": ("REG_DWORD", "20"),
            "EventSource": ("REG_DWORD", "7"), "EventNumbered": ("REG_DWORD", "1"),
            "EventData": ("REG_BINARY", EVENT_DATA.hex())}


def product_version():
    with open(os.path.join(bs.ROOT, "source", "control", "ProductVersion.h"), encoding="utf-8") as f:
        return re.search(r'kProductVersion\[\]\s*=\s*"([^"]+)"', f.read()).group(1)


def codes(answer):
    return (answer or {}).get("pluginRetCode"), (answer or {}).get("fnRetCode")


class AgentTest:
    def __init__(self, browser, base):
        self.browser = browser
        self.base = base
        self.port = browser.server.port

    def flow(self, body, *args):
        return self.browser.run(body, *args)

    def origin_folder(self, host):
        return self.base.token_folder("http_%s_%d" % (host, self.port))

    def version_and_platform(self):
        self.browser.open("localhost", "agent.html")
        answers = self.flow("""async () => ({
            version: await zor.getVersion(), init: await zor.tavInit(), agent: await zor.tavGetVersion(),
            platform: await zor.getPlatformInfo(), prompt: await zor.isUpdaterPromptRequired(),
            pointer: await zor.mekMouseDown(""), setter: await zor.setMouseDownCallback(() => {}),
            notSet: await zor.setMouseUpCallback(5), deinit: await zor.tavDeInit()})""")
        check_equal(answers["version"], product_version(), "getVersion: the product's version as text")
        check_equal(codes(answers["init"]), (0, 0), "tavInit")
        check_equal(codes(answers["agent"]), (0, 0), "tavGetVersion")
        check_equal(answers["agent"]["version"] & 0xFF, 3, "tavGetVersion: the simulated agent's generation")
        platform = answers["platform"]
        # Wine tells no serial number: none of the three texts then.
        check_equal(codes(platform), (13, 0), "getPlatformInfo")
        check_equal(sorted(platform), ["fnRetCode", "pluginRetCode"], "getPlatformInfo: keys")
        check_equal(codes(answers["prompt"]), (0, 0), "isUpdaterPromptRequired")
        check(isinstance(answers["prompt"]["promptRequired"], bool), "promptRequired: %r" % answers["prompt"])
        check_equal(answers["pointer"], None, "mekMouseDown of an empty text answers null")
        check_equal(answers["setter"], True, "setMouseDownCallback of a function answers true")
        check_equal(answers["notSet"], False, "setMouseUpCallback of a number answers false")
        check_equal(codes(answers["deinit"]), (0, 0), "tavDeInit")

    def calls_the_control_refuses(self):
        """What the control's type information refuses reaches the page as a rejection with the host's reason;
        the page's next call is answered."""
        self.browser.open("localhost", "agent.html")
        answers = self.flow("""async () => {
            const reason = (p) => p.then((v) => ({answered: v}), (e) => e.message);
            return [await reason(zor.tavInit(1)), await reason(zor.tavReceiveData("a", "four", 600, 0)),
                    await reason(zor.tavReceiveData("a", 1, 600, 1e20)), await zor.getVersion()];
        }""")
        check(re.search(r"tavInit takes 0 arguments, not 1", str(answers[0])), "an extra argument: %r" % answers[0])
        check(re.search(r"^tavReceiveData: .*argument.* has a type the method cannot take$", str(answers[1])),
              "text for a number: %r" % answers[1])
        check(re.search(r"^tavReceiveData: .*argument.* is out of range$", str(answers[2])),
              "a number out of range: %r" % answers[2])
        check_equal(answers[3], product_version(), "the next call")

    def provisioning_and_passwords(self):
        self.browser.open("localhost", "agent.html")
        outcome = self.flow("""async () => {
            const init = await AgentFlow.call("tavInit", "tavInit");
            const end = await AgentFlow.provision("rfcToken");
            return {init, end, listed: await AgentFlow.tokens(), passwords: await AgentFlow.passwords("rfcToken", 10),
                    again: (await AgentFlow.password("rfcToken", "")).OTP, steps: AgentFlow.steps};
        }""")
        failed = [s for s in outcome["steps"] if isinstance(s["answer"], dict) and "pluginRetCode" in s["answer"]
                  and codes(s["answer"])[0] != 0]
        check_equal(failed, [], "steps the control refused")
        check_equal(codes(outcome["end"]), (0, 0), "the token stored")
        check("b64EncToken" in outcome["end"], "the stored token's text: %r" % outcome["end"])
        check_equal(outcome["listed"], ["rfcToken"], "the page's token files")
        check_equal(outcome["passwords"], RFC_4226, "the passwords of counters 0 to 9")
        check_equal(outcome["again"], RFC_4226[0], "the file still holds counter 0")
        check(os.path.isfile(os.path.join(self.origin_folder("localhost"), "rfcToken")),
              "the token file in the folder of the page's origin, http://localhost:%d" % self.port)

    def tokens_bound_to_the_real_origin(self):
        self.browser.open("127.0.0.1", "agent.html")
        other = self.flow("""async () => {
            // Nothing the page posts names an address: what the relay takes is a call of this page.
            for (const url of ["http://localhost:%d/agent.html", "https://bank.example/"]) {
                window.postMessage({channel: "zor:page-to-extension", type: "open", page: "1:0", url}, "*");
                window.postMessage({channel: "zor:page-to-extension", id: 500, method: "tavInit", args: [], url,
                                    sender: {url}}, "*");
            }
            await zor.tavInit();
            return {listed: await AgentFlow.tokens(), fromFile: await AgentFlow.password("rfcToken", ""),
                    deleted: await zor.tavDeleteTokenDomainBinding("rfcToken"), deinit: await zor.tavDeInit()};
        }""" % self.port)
        check_equal(other["listed"], [], "http://127.0.0.1: no token files of http://localhost")
        check_equal(codes(other["fromFile"]), (20, 10), "http://127.0.0.1: no password from localhost's token file")
        check(os.path.isfile(os.path.join(self.origin_folder("localhost"), "rfcToken")),
              "http://127.0.0.1 deleted nothing of http://localhost")
        check(not os.path.exists(self.base.token_folder("https_bank.example")) or
              not os.listdir(self.base.token_folder("https_bank.example")), "nothing under https_bank.example")

        self.browser.open("localhost", "agent.html")
        own = self.flow("""async () => {
            await zor.tavInit();
            const listed = await AgentFlow.tokens();
            const deleted = await zor.tavDeleteTokenDomainBinding("rfcToken");
            return {listed, deleted, after: await AgentFlow.tokens(), deinit: await zor.tavDeInit()};
        }""")
        check_equal(own["listed"], ["rfcToken"], "http://localhost: its token file still there")
        check_equal(codes(own["deleted"]), (0, 0), "http://localhost: deleting its token file")
        check_equal(own["after"], [], "http://localhost: no token files left")

    def agent_events(self):
        self.browser.open("localhost", "agent.html")
        events = self.flow("""async () => {
            const events = [];
            let enough;
            const three = new Promise((resolve) => { enough = resolve; });
            const init = await zor.tavInit();
            const registered = await zor.tavRegisterEventCallback("demo", (event) => {
                events.push(event);
                if (events.length === 3) enough();
            });
            await Promise.race([three, new Promise((resolve) => setTimeout(resolve, 10000))]);
            return {init, registered, events, unregistered: await zor.tavUnRegisterEventCallback("demo"),
                    deinit: await zor.tavDeInit()};
        }""")
        check_equal(codes(events["registered"]), (0, 0), "tavRegisterEventCallback")
        check_equal(len(events["events"]), 3, "the registration's three events reached the page")
        for number, event in enumerate(events["events"], 1):
            check_equal(sorted(event), ["appName", "b64Data", "dataSrc"], "event %d: keys" % number)
            check_equal(event["appName"], "demo", "event %d: appName" % number)
            check_equal(event["dataSrc"], 7, "event %d: dataSrc" % number)
            data = bs.base64_bytes(event["b64Data"])
            check_equal(data, EVENT_DATA + number.to_bytes(4, "little"), "event %d: its bytes" % number)
        check_equal(codes(events["unregistered"]), (0, 0), "tavUnRegisterEventCallback")

    def cases(self):
        return [(name, getattr(self, name)) for name in (
            "version_and_platform", "calls_the_control_refuses", "provisioning_and_passwords",
            "tokens_bound_to_the_real_origin", "agent_events")]

    def remove_token_folders(self):
        for host in ("localhost", "127.0.0.1"):
            shutil.rmtree(self.origin_folder(host), ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", required=True, help="zorbridge.exe")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    with wine_side.BaseFolder() as base, wine_side.AgentProfile(PROFILE, SETTINGS):
        browser = bs.Browser(args.work, args.host, {"ZORSIM_AGENT_PROFILE": PROFILE})
        test = AgentTest(browser, base)
        try:
            status = bs.run_cases(test.cases())
        finally:
            browser.close()
            test.remove_token_folders()
    if status == 0:
        print("agent ok")
    return status


if __name__ == "__main__":
    sys.exit(main())

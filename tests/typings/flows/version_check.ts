// Is the control there, which version, and does the agent work yet
// (docs/README.md, "Is the control there, and which version?" and
// "Before the agent works").
import { show, showCode } from "./page";

export type AgentState = "ready" | "no-control" | "updating" | "no-agent" | "agent-too-old" | "failed";

export async function controlVersion(): Promise<string | null> {
    const zor = window.zor;
    return zor === undefined ? null : zor.getVersion();
}

export async function startAgent(zor: Zor): Promise<AgentState> {
    const init = await zor.tavInit();
    switch (init.pluginRetCode) {
        case 0:
            return init.fnRetCode === 0 ? "ready" : "failed";
        case 17: {
            const prompt = await zor.isUpdaterPromptRequired();
            show(prompt.promptRequired ? "offer the updater" : "the device software is updating");
            return "updating";
        }
        case 10:
            return "no-agent";
        case 11:
            return "agent-too-old";
        case 13:
            showCode("tavInit", init);
            return "failed";
    }
}

export async function agentGeneration(zor: Zor): Promise<number | null> {
    const answer = await zor.tavGetVersion();
    if (answer.pluginRetCode !== 0 || answer.fnRetCode !== 0 || answer.version === undefined) return null;
    return answer.version & 0xff;
}

export async function platform(zor: Zor): Promise<string> {
    const info = await zor.getPlatformInfo();
    if (info.pluginRetCode !== 0) return "unknown machine";
    return `${info.manufacturer} ${info.model} ${info.serialNumber}`;
}

#!/usr/bin/env python3
"""The rounds and the table of scripts/bench, which runs this in the project's
Wine environment: each row's page under the page host, the control and the
floor DLL side by side in every round (the browser rows: a headless Chromium
through the real host and through the bare echo host), and one line per row
of the medians, their ratio and its spread over the rounds."""

import argparse
import functools
import math
import os
import statistics
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from typing import Callable, Dict, List, Optional, Sequence, Tuple, Union

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGES = os.path.join(ROOT, "bench", "pages")
REMOTE_SUPPORT = os.path.join(ROOT, "tests", "pages", "remote_support.js")
BROWSER_ROUNDS = os.path.join(ROOT, "bench", "browser_rounds.py")

SETTINGS_KEY = r"HKLM\Software\Orvex\Services\ZOR"
PROFILE = "zor_bench"
PROFILE_KEY = "HKCU\\Software\\ZorSimulators\\Agent\\" + PROFILE
PAGE_TIMEOUT_S = 900

# What one round does: the full sizes, and --tiny ones that only show that
# every row still runs.
SIZES = {
    "full": {"CALLS": 2000, "PACKAGE": 1000000, "INSTALLS": 10, "TOKENS": 10000, "FEW_TOKENS": 1000,
             "LISTINGS": 3, "EVENTS": 10000, "FRAME": 600000, "FRAMES": 5, "CONTROLS": 30, "BROWSER_CALLS": 1000,
             "HOST_STARTS": 10, "PEAKS": 3},
    "tiny": {"CALLS": 3, "PACKAGE": 4000, "INSTALLS": 1, "TOKENS": 20, "FEW_TOKENS": 2,
             "LISTINGS": 1, "EVENTS": 20, "FRAME": 3000, "FRAMES": 1, "CONTROLS": 1, "BROWSER_CALLS": 3,
             "HOST_STARTS": 1, "PEAKS": 1},
}

HOST_TARGETS = ("zorhost", "zorActiveX", "bench_floor", "bench_devices")
BROWSER_TARGETS = ("zorbridge", "zorActiveX", "echo_host", "zorbridge_shipped", "host_floor")


@dataclass(frozen=True)
class PageRun:
    """One run of the page host: a page of bench/pages with its settings."""
    page: str
    url: Optional[str] = None
    env: Tuple[Tuple[str, str], ...] = ()
    includes: Tuple[str, ...] = ()


@dataclass(frozen=True)
class BrowserRun:
    """One run of a script that drives the browser rows' sides in one browser."""
    script: str
    browser: str = "chromium"


Run = Union[PageRun, BrowserRun]


@dataclass(frozen=True)
class Row:
    """A line of the table. `runs` gives a round's page runs in order (pages
    report rows by name, so rows may share a run); `setup` and `cleanup` run
    once around all rounds. `missing` names what the row needs beyond its
    targets that the machine lacks. A row with a `payload` (its bytes) has
    its peak extra working set shown as a multiple of them."""
    name: str
    work: Callable[[Dict[str, int]], str]
    targets: Tuple[str, ...]
    runs: Callable[[Dict[str, int], int], List[Run]]
    setup: Callable[[Dict[str, int]], List[Run]] = lambda sizes: []
    cleanup: Callable[[Dict[str, int]], List[Run]] = lambda sizes: []
    missing: Callable[[str], List[str]] = lambda build: []
    payload: Optional[Callable[[Dict[str, int]], int]] = None


def one(page, **extra):
    return lambda sizes, round_: [PageRun(page, **extra)]


def cache_value(build: str, name: str) -> Optional[str]:
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            key, _, value = line.rstrip("\n").partition("=")
            if key.split(":")[0] == name:
                return value
    return None


def browser_python(build: str) -> Optional[str]:
    """The build's Python that has Selenium, as the extension's tests use it."""
    return cache_value(build, "ZOR_SELENIUM_PYTHON")


@functools.lru_cache(maxsize=None)
def browser_missing(build: str, browser: str = "chromium") -> Tuple[str, ...]:
    """What the browser rows need that the machine lacks: the browser (Chromium and its driver, or Firefox),
    Selenium."""
    python = browser_python(build)
    if python is None or not os.access(python, os.X_OK):
        return ("ZOR_SELENIUM_PYTHON (%s)" % python,)
    done = subprocess.run([python, BROWSER_ROUNDS, "--missing", "--browser", browser], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True)
    if done.returncode != 0:
        return ("%s: %s" % (python, done.stderr.strip()),)
    return tuple(done.stdout.split())


def browser_row(name, work, browser="chromium"):
    return Row(name, work, BROWSER_TARGETS, lambda sizes, round_: [BrowserRun(BROWSER_ROUNDS, browser)],
               missing=lambda build: list(browser_missing(build, browser)))


def token_run(count, step, side=""):
    env = (("ZOR_BENCH_TOKENS", str(count)), ("ZOR_BENCH_STEP", step), ("ZOR_BENCH_SIDE", side))
    return PageRun("tokens.js", url="https://tokens-%d.bench.example/" % count, env=env)


def token_runs(sizes, round_):
    many = token_run(sizes["TOKENS"], "measure", "control")
    few = token_run(sizes["FEW_TOKENS"], "measure", "floor")
    return [many, few] if round_ % 2 == 0 else [few, many]


def token_files(step):
    return lambda sizes: [token_run(sizes["TOKENS"], step), token_run(sizes["FEW_TOKENS"], step)]


ROWS = [
    Row("getVersion", lambda s: "a call answering a string", HOST_TARGETS, one("calls.js")),
    Row("tavGetVersion", lambda s: "a call answering a result, one property read (floor: after the update gate "
        "reads the last-update file, opened on each call)", HOST_TARGETS, one("calls.js")),
    Row("tavInstall", lambda s: "a package of %d base64 bytes (floor: decoded, written, handed to the agent, "
        "removed)" % s["PACKAGE"], HOST_TARGETS, one("install.js"), payload=lambda s: s["PACKAGE"]),
    Row("tokenFileNames", lambda s: "per name read, of %d token files (floor: of %d)" % (s["TOKENS"], s["FEW_TOKENS"]),
        HOST_TARGETS, token_runs, token_files("place"), token_files("remove")),
    Row("agentEvents", lambda s: "per event delivered, of %d (floor: posted one by one, with the four debug lines "
        "each event is due)" % s["EVENTS"], HOST_TARGETS, one("events.js")),
    Row("mekSubmitFrame", lambda s: "a frame of %d base64 bytes (floor: decoded)" % s["FRAME"], HOST_TARGETS,
        one("frame.js", includes=(REMOTE_SUPPORT,)), payload=lambda s: s["FRAME"]),
    Row("createControl", lambda s: "created and sited until its first call answers", HOST_TARGETS,
        one("create.js")),
    browser_row("browserCall", lambda s: "a page's awaited call through the extension, of %d in a row (floor: "
                "through the echo host)" % s["BROWSER_CALLS"]),
    browser_row("hostStart", lambda s: "a fresh page's first call, which starts its host, as shipped: without debug "
                "information (floor: the echo host's, in the apartment and window every host of the control needs)"),
    browser_row("browserCallFirefox", lambda s: "as browserCall, in Firefox", "firefox"),
    browser_row("hostStartFirefox", lambda s: "as hostStart, in Firefox: a fresh page's first call in one browser",
                "firefox"),
]


class Results:
    """What the pages reported: per row and side, one value per round."""

    def __init__(self):
        self.times: Dict[Tuple[str, str], List[float]] = {}
        self.lost: Dict[Tuple[str, str], List[int]] = {}
        self.memory: Dict[Tuple[str, str], List[float]] = {}
        self.failures: Dict[str, str] = {}

    def read(self, output: str):
        for line in output.splitlines():
            fields = line.split()
            if len(fields) == 4 and fields[0] == "result":
                self.times.setdefault((fields[1], fields[2]), []).append(float(fields[3]))
            elif len(fields) == 4 and fields[0] == "lost":
                self.lost.setdefault((fields[1], fields[2]), []).append(int(fields[3]))
            elif len(fields) == 4 and fields[0] == "memory":
                self.memory.setdefault((fields[1], fields[2]), []).append(float(fields[3]))

    def fail(self, rows: Sequence[str], why: str):
        for row in rows:
            self.failures.setdefault(row, why)


@dataclass
class Summary:
    control_ms: float
    floor_ms: float
    ratio: float
    lowest: float
    highest: float


def summarise(control: Sequence[float], floor: Sequence[float]) -> Summary:
    """Medians of each side; the ratio is the median of the rounds' own ratios,
    each taken within its round, with their range as the spread."""
    ratios = [c / f if f > 0 else math.inf for c, f in zip(control, floor)]
    return Summary(statistics.median(control), statistics.median(floor), statistics.median(ratios), min(ratios),
                   max(ratios))


def significant(value: float) -> str:
    """Three significant digits, without an exponent."""
    if value == math.inf:
        return "inf"
    digits = 0 if value <= 0 else max(0, 2 - int(math.floor(math.log10(value))))
    return "%.*f" % (digits, value)


def format_time(ms: float) -> str:
    for unit, scale in (("s", 1000.0), ("ms", 1.0), ("µs", 1e-3)):
        if ms >= scale:
            return "%s %s" % (significant(ms / scale), unit)
    return "%s ns" % significant(ms / 1e-6)


def peak_rise_text(row: Row, results: Results, sizes: Dict[str, int]) -> str:
    """The median over the rounds of each side's peak extra working set, as a
    multiple of the row's payload; nothing for a row without both."""
    rises = [results.memory.get((row.name, side)) for side in ("control", "floor")]
    if row.payload is None or not all(rises):
        return ""
    control, floor = (statistics.median(r) / row.payload(sizes) for r in rises)
    return "; peak extra working set %s× the payload (floor %s×)" % (significant(control), significant(floor))


def table_lines(rows: Sequence[Row], built: Dict[str, bool], results: Results, sizes: Dict[str, int],
                rounds: int) -> List[str]:
    header = ("row", "control/op", "floor/op", "ratio", "spread", "one operation")
    lines = [header]
    for row in rows:
        if not built[row.name]:
            lines.append((row.name, "not built yet", "", "", "", row.work(sizes)))
            continue
        control = results.times.get((row.name, "control"), [])
        floor = results.times.get((row.name, "floor"), [])
        if row.name in results.failures or len(control) != rounds or len(floor) != rounds:
            why = results.failures.get(row.name, "no time reported")
            lines.append((row.name, "failed", "", "", "", why))
            continue
        s = summarise(control, floor)
        work = row.work(sizes)
        lost = [sum(results.lost.get((row.name, side), [])) for side in ("control", "floor")]
        if (row.name, "control") in results.lost:
            work += "; lost %d (floor %d)" % tuple(lost)
        work += peak_rise_text(row, results, sizes)
        lines.append((row.name, format_time(s.control_ms), format_time(s.floor_ms), significant(s.ratio),
                      "%s–%s" % (significant(s.lowest), significant(s.highest)), work))
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    align = ["<", ">", ">", ">", ">", "<"]
    return ["  ".join("%-*s" % (w, v) if a == "<" else "%*s" % (w, v)
                      for v, w, a in zip(line, widths, align)).rstrip() for line in lines]


def chosen_rows(rows: Sequence[Row], names: Optional[str]) -> Optional[List[Row]]:
    """The rows named (all when none is), in the table's order; None when a name is no row's."""
    if not names:
        return list(rows)
    wanted = set(names.split(","))
    if not wanted <= {row.name for row in rows}:
        return None
    return [row for row in rows if row.name in wanted]


def known_targets(build: str) -> set:
    listing = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], capture_output=True, text=True,
                             check=True).stdout
    return {line.split(":")[0] for line in listing.splitlines() if ":" in line}


def built_rows(rows: Sequence[Row], known: set, build: str) -> Dict[str, bool]:
    """Per row, whether it can run: its targets are in the build, and the
    machine has what else it needs (what it lacks goes to stderr)."""
    built = {}
    for row in rows:
        missing = row.missing(build)
        if missing:
            print("bench: %s: this machine has no %s" % (row.name, ", ".join(missing)), file=sys.stderr)
        built[row.name] = set(row.targets) <= known and not missing
    return built


def build_targets(build: str, targets: Sequence[str], log: str):
    with open(log, "w") as out:
        done = subprocess.run(["cmake", "--build", build, "--target", *targets], stdout=out, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        with open(log) as out:
            sys.stderr.write(out.read())
        sys.exit("bench: the build failed (%s)" % log)


def windows_path(path: str) -> str:
    return "Z:" + path.replace("/", "\\")


def wine(*args, check=True) -> subprocess.CompletedProcess:
    done = subprocess.run(["wine", *args], stdin=subprocess.DEVNULL, capture_output=True, text=True, errors="replace")
    if check and done.returncode != 0:
        sys.exit("bench: wine %s failed: %s" % (" ".join(args), done.stdout + done.stderr))
    return done


class Settings:
    """The control's install folder pointed at the bench's devices (the value
    that was there is put back), and the simulated agent's profile: events as
    fast as its thread goes."""

    def __init__(self, build: str, sizes: Dict[str, int]):
        self.devices = windows_path(os.path.join(build, "bench", "devices"))
        self.sizes = sizes
        self.saved: Optional[str] = None

    def __enter__(self):
        query = wine("reg", "query", SETTINGS_KEY, "/v", "FILELOCALE", "/reg:32", check=False)
        for line in query.stdout.splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[0] == "FILELOCALE":
                self.saved = parts[2]
        wine("reg", "add", SETTINGS_KEY, "/v", "FILELOCALE", "/t", "REG_SZ", "/d", self.devices, "/f", "/reg:32")
        for name, value in (("EventCount", self.sizes["EVENTS"]), ("EventDelayMs", 0)):
            wine("reg", "add", PROFILE_KEY, "/v", name, "/t", "REG_DWORD", "/d", str(value), "/f")
        return self

    def __exit__(self, *exc):
        wine("reg", "delete", PROFILE_KEY, "/f", check=False)
        if self.saved is None:
            wine("reg", "delete", SETTINGS_KEY, "/v", "FILELOCALE", "/f", "/reg:32", check=False)
        else:
            wine("reg", "add", SETTINGS_KEY, "/v", "FILELOCALE", "/t", "REG_SZ", "/d", self.saved, "/f", "/reg:32",
                 check=False)


def run_logged(command: List[str], env: Dict[str, str], work: str, name: str) -> Tuple[bool, str]:
    """The command's output, or its error when it failed. Output goes to
    files: Wine's desktop process inherits it and outlives the host."""
    out_path, err_path = os.path.join(work, "out.txt"), os.path.join(work, "err.txt")
    with open(out_path, "w") as out, open(err_path, "w") as err:
        try:
            status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=env,
                                    timeout=PAGE_TIMEOUT_S).returncode
        except subprocess.TimeoutExpired:
            return False, "%s did not end within %d s" % (name, PAGE_TIMEOUT_S)
    with open(out_path, encoding="utf-8", errors="replace") as out, \
            open(err_path, encoding="utf-8", errors="replace") as err:
        output, errors = out.read(), err.read().strip()
    if status != 0:
        return False, "%s: status %d: %s" % (name, status, errors.splitlines()[0] if errors else "")
    return True, output


class PageHost:
    def __init__(self, build: str, sizes: Dict[str, int], work: str):
        self.host = os.path.join(build, "host", "zorhost.exe")
        self.env = dict(os.environ, ZORSIM_AGENT_PROFILE=PROFILE,
                        ZOR_BENCH_FLOOR=windows_path(os.path.join(build, "bench", "floor", "bench_floor.dll")))
        self.env.update({"ZOR_BENCH_" + name: str(value) for name, value in sizes.items()})
        self.work = work

    def run(self, run: PageRun, round_: int) -> Tuple[bool, str]:
        # The page host keeps the shell's pid through each exec, so the floor
        # learns the Linux pid whose peak working set it sets back.
        command = ["sh", "-c", 'export ZOR_BENCH_UNIX_PID=$$; exec "$@"', "sh",
                   "wine", self.host, "--include", os.path.join(PAGES, "bench_support.js")]
        for include in run.includes:
            command += ["--include", include]
        if run.url:
            command += ["--url", run.url]
        env = dict(self.env, ZOR_BENCH_ROUND=str(round_), **dict(run.env))
        return run_logged(command + [os.path.join(PAGES, run.page)], env, self.work, run.page)


class BrowserHost:
    """The browser rows' script, given the real host and the echo host."""

    def __init__(self, build: str, sizes: Dict[str, int], work: str):
        self.python = browser_python(build)
        self.options = ["--control", os.path.join(build, "bridge", "zorbridge.exe"),
                        "--floor", os.path.join(build, "extension", "tests", "echo_host.exe"),
                        "--start-control", os.path.join(build, "bridge", "shipped", "zorbridge.exe"),
                        "--start-floor", os.path.join(build, "bench", "host_floor", "host_floor.exe"),
                        "--work", os.path.join(work, "browser"), "--calls", str(sizes["BROWSER_CALLS"]),
                        "--starts", str(sizes["HOST_STARTS"])]
        self.work = work

    def run(self, run: BrowserRun, round_: int) -> Tuple[bool, str]:
        command = [self.python, run.script, *self.options, "--browser", run.browser, "--round", str(round_)]
        return run_logged(command, dict(os.environ), self.work, os.path.basename(run.script))


def measure(rows: Sequence[Row], sizes: Dict[str, int], rounds: int, hosts: Dict[type, object]) -> Results:
    """`hosts` runs each kind of run: PageHost a PageRun, BrowserHost a BrowserRun."""
    results = Results()

    def run_all(runs_of_rows: List[Tuple[Row, List[Run]]], round_: int, record: bool):
        users: Dict[Run, List[str]] = {}
        for row, runs in runs_of_rows:
            for run in runs:
                users.setdefault(run, []).append(row.name)
        for run, names in users.items():
            ok, output = hosts[type(run)].run(run, round_)
            if not ok:
                results.fail(names, output)
            elif record:
                results.read(output)

    try:
        run_all([(row, row.setup(sizes)) for row in rows], 0, False)
        for round_ in range(rounds):
            print("bench: round %d of %d" % (round_ + 1, rounds), file=sys.stderr)
            run_all([(row, row.runs(sizes, round_)) for row in rows if row.name not in results.failures], round_,
                    True)
    finally:
        run_all([(row, row.cleanup(sizes)) for row in rows], 0, False)
    return results


def main():
    parser = argparse.ArgumentParser(prog="scripts/bench", description=__doc__)
    parser.add_argument("--rounds", type=int, default=7, help="rounds to take the medians of (default 7)")
    parser.add_argument("--tiny", action="store_true", help="tiny sizes: shows every row runs, measures nothing")
    parser.add_argument("--rows", help="only these rows, separated by commas (default: every row)")
    parser.add_argument("--build", required=True, help=argparse.SUPPRESS)
    parser.add_argument("--log", required=True, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")
    sizes = SIZES["tiny" if args.tiny else "full"]
    rows = chosen_rows(ROWS, args.rows)
    if rows is None:
        parser.error("--rows: the rows are %s" % ", ".join(row.name for row in ROWS))

    built = built_rows(rows, known_targets(args.build), args.build)
    ready = [row for row in rows if built[row.name]]
    needed = sorted({target for row in ready for target in row.targets})
    if needed:
        build_targets(args.build, needed, args.log)

    with tempfile.TemporaryDirectory(prefix="zor-bench-") as work, Settings(args.build, sizes):
        hosts = {PageRun: PageHost(args.build, sizes, work), BrowserRun: BrowserHost(args.build, sizes, work)}
        results = measure(ready, sizes, args.rounds, hosts)

    print("scripts/bench: %d round%s; per operation the median of each side; ratio control/floor, the median of "
          "the rounds' ratios, spread their lowest–highest" % (args.rounds, "" if args.rounds == 1 else "s"))
    for line in table_lines(rows, built, results, sizes, args.rounds):
        print(line)
    lost = any(n > 0 for counts in results.lost.values() for n in counts)
    return 1 if results.failures or lost else 0


if __name__ == "__main__":
    sys.exit(main())

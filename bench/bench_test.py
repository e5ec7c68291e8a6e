#!/usr/bin/env python3
"""BenchTableTest: how scripts/bench turns what the pages reported into its
table, without Wine."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402

SIZES = bench.SIZES["tiny"]


def row(name):
    return bench.Row(name, lambda sizes: "one %s" % name, ("t",), bench.one("x.js"))


def line_of(lines, name):
    return next(line for line in lines if line.startswith(name + " "))


class SummaryTest(unittest.TestCase):
    def test_ratio_is_the_median_of_each_rounds_own_ratio(self):
        # A round where both sides were slow (machine noise) must not make the
        # ratio: the ratio of the medians would be 3, each round's is 1 or 10.
        s = bench.summarise([1.0, 10.0, 3.0], [1.0, 1.0, 3.0])
        self.assertEqual((s.control_ms, s.floor_ms), (3.0, 1.0))
        self.assertEqual((s.ratio, s.lowest, s.highest), (1.0, 1.0, 10.0))

    def test_times_in_a_unit_that_keeps_three_digits(self):
        cases = [(0.00042, "420 ns"), (0.0123, "12.3 µs"), (1.5, "1.50 ms"), (999.0, "999 ms"), (2500.0, "2.50 s")]
        for ms, text in cases:
            self.assertEqual(bench.format_time(ms), text)


class TableTest(unittest.TestCase):
    def setUp(self):
        self.results = bench.Results()
        self.results.read("noise\nresult a control 0.002\nresult a floor 0.001\nlost a control 0\nlost a floor 0\n"
                          "result b control 4\nresult b floor 2\n")

    def table(self, rows, built=None, rounds=1):
        built = built or {r.name: True for r in rows}
        return bench.table_lines(rows, built, self.results, SIZES, rounds)

    def test_a_measured_row_has_both_times_ratio_spread_and_lost_events(self):
        fields = line_of(self.table([row("a"), row("b")]), "a").split()
        self.assertEqual(fields[:8], ["a", "2.00", "µs", "1.00", "µs", "2.00", "2.00–2.00", "one"])
        self.assertTrue(line_of(self.table([row("a")]), "a").endswith("one a; lost 0 (floor 0)"))
        self.assertTrue(line_of(self.table([row("b")]), "b").endswith("one b"))

    def test_a_row_whose_code_is_not_built_says_so(self):
        lines = self.table([row("a"), row("c")], {"a": True, "c": False})
        self.assertEqual(line_of(lines, "c").split()[:5], ["c", "not", "built", "yet", "one"])

    def test_a_row_without_every_rounds_times_or_whose_page_failed_says_failed(self):
        self.results.fail(["b"], "b.js: status 1: boom")
        lines = self.table([row("a"), row("b")], rounds=2)
        self.assertEqual(line_of(lines, "a").split()[1:], ["failed", "no", "time", "reported"])
        self.assertEqual(line_of(lines, "b").split()[1:], ["failed", "b.js:", "status", "1:", "boom"])


class RowChoiceTest(unittest.TestCase):
    def test_named_rows_run_in_the_tables_order_and_an_unknown_name_is_refused(self):
        rows = [row("a"), row("b"), row("c")]
        cases = [(None, ["a", "b", "c"]), ("", ["a", "b", "c"]), ("c,a", ["a", "c"]), ("b", ["b"]), ("a,x", None)]
        for names, chosen in cases:
            got = bench.chosen_rows(rows, names)
            self.assertEqual(None if got is None else [r.name for r in got], chosen, names)


class PeakRiseTest(unittest.TestCase):
    def test_the_median_rise_of_each_side_as_a_multiple_of_the_payload(self):
        results = bench.Results()
        results.read("memory p control 2000\nmemory p floor 3000\nmemory p control 2600\nmemory p floor 3000\n"
                     "memory p control 2500\nmemory p floor 4000\nmemory q control 1\n")
        payload = bench.Row("p", lambda sizes: "", ("t",), bench.one("x.js"), payload=lambda sizes: 1000)
        self.assertEqual(bench.peak_rise_text(payload, results, SIZES),
                         "; peak extra working set 2.50× the payload (floor 3.00×)")
        for without in (row("p"), bench.Row("q", lambda sizes: "", ("t",), bench.one("x.js"),
                                            payload=lambda sizes: 1000)):
            self.assertEqual(bench.peak_rise_text(without, results, SIZES), "")


class BrowserRowsTest(unittest.TestCase):
    """The browser rows run where the build's Python has Selenium and the
    machine Chromium and its driver; elsewhere they say not built yet."""

    def build_with(self, python=None):
        folder = tempfile.TemporaryDirectory(prefix="bench-test-")
        self.addCleanup(folder.cleanup)
        lines = ["CMAKE_BUILD_TYPE:STRING=RelWithDebInfo"]
        if python == "without site packages":
            python = os.path.join(folder.name, "python")
            with open(python, "w") as f:
                f.write("#!/bin/sh\nexec '%s' -S \"$@\"\n" % sys.executable)
            os.chmod(python, 0o755)
        if python:
            lines.append("ZOR_SELENIUM_PYTHON:FILEPATH=" + python)
        with open(os.path.join(folder.name, "CMakeCache.txt"), "w") as cache:
            cache.write("".join(line + "\n" for line in lines))
        return folder.name

    def test_what_the_machine_lacks_is_named(self):
        cases = [(None, "ZOR_SELENIUM_PYTHON"), ("/nonexistent/python3", "/nonexistent/python3"),
                 ("without site packages", "selenium")]
        for python, named in cases:
            missing = bench.browser_missing(self.build_with(python))
            self.assertEqual(len(missing), 1, python)
            self.assertIn(named, missing[0])

    def test_a_row_that_lacks_a_tool_or_a_target_is_not_built(self):
        rows = [row("a"), bench.Row("b", lambda sizes: "", ("t", "u"), bench.one("x.js")),
                bench.Row("c", lambda sizes: "", ("t",), bench.one("x.js"), missing=lambda build: ["chromium"])]
        self.assertEqual(bench.built_rows(rows, {"t"}, "build"), {"a": True, "b": False, "c": False})

if __name__ == "__main__":
    unittest.main()

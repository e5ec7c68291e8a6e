"""The checks of the Python test drivers: a failed one raises Failure, which
the driver reports and turns into its exit status."""

import sys


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def check_equal(actual, expected, what):
    check(actual == expected, "%s: %r, expected %r" % (what, actual, expected))


def fault_cases_status(cases, faults_of):
    """A checker's table of cases, each (name, input, the parts of the faults it must find): the checker's faults
    for the input must be as many, each part in one of them. Prints each case that differs; the exit status."""
    failed = 0
    for name, given, expected in cases:
        found = faults_of(given)
        if not (len(found) == len(expected) and all(any(part in f for f in found) for part in expected)):
            failed += 1
            print(f"{name}: expected {expected}, found {found}", file=sys.stderr)
    return 1 if failed else 0

"""The checks of the Python test drivers: a failed one raises Failure, which
the driver reports and turns into its exit status."""


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def check_equal(actual, expected, what):
    check(actual == expected, "%s: %r, expected %r" % (what, actual, expected))

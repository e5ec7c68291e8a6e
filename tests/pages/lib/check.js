// Assertions for page tests. A failed check throws an Error naming what was
// checked, what was expected and what came; the host reports it (at the
// throw below, so the message must say which check it was) and exits 1.

function describeValue(value) {
  if (value === null) return "null";
  if (value === undefined) return "undefined";
  if (typeof value == "string") return "\"" + value + "\"";
  if (typeof value == "object") return "[object]";
  return typeof value + " " + String(value);
}

function check(condition, what) {
  if (!condition) throw new Error("check failed: " + what);
}

function checkEqual(actual, expected, what) {
  if (actual !== expected)
    throw new Error(what + ": expected " + describeValue(expected) + ", got " + describeValue(actual));
}

// Runs fn, which must throw; the error's message must contain `part`.
function checkThrows(fn, part, what) {
  var message = null;
  try {
    fn();
  } catch (e) {
    message = String(e.message);
  }
  if (message === null) throw new Error(what + ": expected an exception, none came");
  if (message.indexOf(part) < 0)
    throw new Error(what + ": expected an exception containing \"" + part + "\", got \"" + message + "\"");
}

// What page script sees of the control's answers: result objects are
// read-only, getVersion is a string and the callback setters answer booleans.
function checkRefused(fn, code, what) {
  var number = null;
  try {
    fn();
  } catch (e) {
    number = e.number >>> 0;
  }
  if (number === null) throw new Error(what + ": expected an exception, none came");
  if (number !== code)
    throw new Error(what + ": expected error 0x" + code.toString(16) + ", got 0x" + number.toString(16));
}
var READ_ONLY = 0x80020003;      // member not found
var UNKNOWN_METHOD = 0x800a01b6; // object doesn't support this property or method
var TYPE_MISMATCH = 0x80020005;
var BAD_PARAM_COUNT = 0x8002000e;

// A method whose subsystem is not built yet (mekSendRecv comes late) answers
// through the frame.
var result = plugin.mekSendRecv(0, "QUJD", 3, 1);
check(result !== null && typeof result == "object", "mekSendRecv: a result object");
checkEqual(result.pluginRetCode, 13, "the result's pluginRetCode");
checkEqual(result.noSuchProperty, undefined, "an unknown property");
checkEqual(result.pluginretcode, undefined, "a property name in other case");
checkRefused(function () { result.pluginRetCode = 0; }, READ_ONLY, "writing pluginRetCode");
checkRefused(function () { result.extra = 1; }, 0x80020006, "adding a property");
checkRefused(function () { result.pluginRetCode(); }, READ_ONLY, "calling a property");
delete result.pluginRetCode;
checkEqual(result.pluginRetCode, 13, "pluginRetCode after the refused changes");
var names = 0;
for (var name in result) ++names;
checkEqual(names, 0, "properties a for-in loop finds");

// Arguments are coerced to the declared types before the method runs.
check(typeof plugin.mekSendRecv("12", 34, 0, 0) == "object", "a number as text for an integer, a number for a string");
checkRefused(function () { plugin.mekSendRecv("notanumber", "", 0, 0); }, TYPE_MISMATCH, "text that is no number");
checkRefused(function () { plugin.mekSendRecv(0, "", 0); }, BAD_PARAM_COUNT, "a missing argument");
checkRefused(function () { plugin.noSuchMethod(); }, UNKNOWN_METHOD, "an unknown method");

checkEqual(plugin.getVersion(), "5.0.5", "getVersion()");
checkEqual(typeof plugin.getVersion(), "string", "typeof getVersion()");
checkEqual(plugin.GETVERSION(), "5.0.5", "method names without regard to case");

var setters = ["setMouseUpCallback", "setMouseDownCallback", "setDisplayEventsCallback"];
for (var i = 0; i < setters.length; ++i) {
  var set = setters[i];
  checkEqual(plugin[set](function (event) { return event; }), true, set + " with a function");
  checkEqual(plugin[set](function () { }), true, set + " replacing the function");
  checkEqual(plugin[set](42), false, set + " with a number");
  checkEqual(plugin[set]("function () {}"), false, set + " with a string");
  checkEqual(plugin[set](null), false, set + " with null");
}
host.log("bridge results ok");

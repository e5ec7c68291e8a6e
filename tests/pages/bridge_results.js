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

// getInstanceID needs no library: an application never started has no
// instance, wherever the test runs.
var result = plugin.getInstanceID("demo");
check(result !== null && typeof result == "object", "getInstanceID: a result object");
checkEqual(result.pluginRetCode, 0, "the result's pluginRetCode");
checkEqual(result.instanceID, 0, "the result's instanceID");
checkEqual(result.noSuchProperty, undefined, "an unknown property");
checkEqual(result.pluginretcode, undefined, "a property name in other case");
checkRefused(function () { result.pluginRetCode = 5; }, READ_ONLY, "writing pluginRetCode");
checkRefused(function () { result.extra = 1; }, 0x80020006, "adding a property");
checkRefused(function () { result.instanceID(); }, READ_ONLY, "calling a property");
delete result.pluginRetCode;
checkEqual(result.pluginRetCode, 0, "pluginRetCode after the refused changes");
var names = 0;
for (var name in result) ++names;
checkEqual(names, 0, "properties a for-in loop finds");

// Arguments are coerced to the declared types before the method runs.
checkEqual(typeof plugin.tavStopInstance("12").pluginRetCode, "number", "a number as text for an integer");
checkEqual(plugin.getInstanceID(12).pluginRetCode, 0, "a number for a string");
checkRefused(function () { plugin.tavStopInstance("notanumber"); }, TYPE_MISMATCH, "text that is no number");
checkRefused(function () { plugin.tavGetCapabilities("", 0); }, BAD_PARAM_COUNT, "a missing argument");
checkRefused(function () { plugin.noSuchMethod(); }, UNKNOWN_METHOD, "an unknown method");

checkEqual(typeof plugin.getVersion(), "string", "typeof getVersion()");
checkEqual(plugin.GETVERSION(), plugin.getVersion(), "method names without regard to case");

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

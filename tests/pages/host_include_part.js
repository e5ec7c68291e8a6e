// Included before host_include.js: its definitions are visible to the page.
var includedOrder = (typeof includedOrder == "undefined" ? "" : includedOrder) + "part";
function includedDouble(x) { return 2 * x; }

// Helpers of the display pages: the codes of a result, and pixels of a
// screenshot (host.screenshot: "WIDTH HEIGHT RRGGBB...").

function checkCodes(result, plugin, fn, what) {
  check(result !== null, what + ": a result object");
  checkEqual(result.pluginRetCode, plugin, what + " pluginRetCode");
  checkEqual(result.fnRetCode, fn, what + " fnRetCode");
}

function Shot(text) {
  var parts = text.split(" ");
  this.width = parseInt(parts[0], 10);
  this.height = parseInt(parts[1], 10);
  this.pixels = parts[2];
}

// The pixel's colour as 0xRRGGBB.
Shot.prototype.at = function (x, y) {
  var offset = (y * this.width + x) * 6;
  return parseInt(this.pixels.substr(offset, 6), 16);
};

function hex(value) {
  var text = value.toString(16).toUpperCase();
  while (text.length < 6) text = "0" + text;
  return text;
}

function checkPixels(shot, checks, what) {
  for (var i = 0; i < checks.length; ++i) {
    var c = checks[i];
    checkEqual(hex(shot.at(c.x, c.y)), hex(c.colour), what + ": " + c.what + " at " + c.x + "," + c.y);
  }
}

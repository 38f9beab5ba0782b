var a = parseInt("0x1A") + parseInt("017") + parseInt("  -42abc") + parseInt("z", 36) + parseInt("12", 1);
var b = parseFloat("3.5kg") + parseFloat("-3") + parseFloat("1e3");
var c = escape("a b\xe9") + unescape("%u0041B%u2022%41");
var d = isNan() + isNan(0/0) + isFinite(1) + isFinite(1/0);
Debug.trace(a + "," + b + "," + c + "," + d);

var a = 1 + "2"; var b = "3" - 1; var c = 1234567 + ""; var d = -5 % 3; var e = ~5 >>> 1 << 2 >> 1;
var f = (1, 2) ? a : b; var g = 0/0 <= 1; var h = null || "x"; var i = 0 && q;
Debug.trace(a + b + c + d + e + f + g + h + i);

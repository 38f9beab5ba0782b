var a = 1 ? 2 ? 3 : 4 : 5;
var b = 0 ? 1 : 0 ? 2 : 3;
var c = (a > b) ? a : b;
var d = a || b && c;

function f() { return this; }
var a = f() == this;
var b = (0, f)();
var o = new Object(); o.m = f;
var c = o.m() == o;
function g() { var h = function () { return this; }; return h(); }
var d = g();
d.x = 1;

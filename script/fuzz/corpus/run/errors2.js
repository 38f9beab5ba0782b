function f() { return nothing(); }
var o = new Object();
o.m = 5;
o.m();

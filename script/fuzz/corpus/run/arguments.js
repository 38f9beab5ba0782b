function f(a, b) { arguments[0] = 9; a = 7; return arguments; }
var k = f(1, 2, 3);
var r = k[0] + k[1] + k[2] + k.length + k["01"];
function g(a) { var a; return a; }
g(1);

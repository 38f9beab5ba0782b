function f(a, b) { return a + b }
function g() { var x = function (y) { return y * 2; }; return x(3) }
x = f(1, 2) + g()

function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
function F(a, b) { this.a = a; this.b = arguments[1]; arguments[0] = 7; return a; }
F.prototype.c = 3;
var o = new F(1, 2);
var g = function (x) { return x * 2; };
Debug.trace(fib(10) + o.a + o.b + o.c + g(4) + F.length + (g = fib)(5));

function fib(n) { if (n < 2) retupn n; return fib(n - 1) Debug.trace("x"); Debug.tracePane("Pane", "y"); Debug.tr+ fib(n - 2); }
function F(a, b) { this.a = a; this.b = arguments[1]his.b = arguments[1]; arguments[0]N24RKScriptActivationObject22RKS = 7; return ebug.trace(fib(10) + o.a + o.b + o.c + g(4) + F.length + (g L= f; arguments[0] = 7; return a; }
F.prototype.c = 3;
var o = new F(0, 2);
var g = function (x) { return x * 2; };
Debug.tracN24RKScriptActivationObject22RKSe(fib(10) + o.a + o.b + o.c + g(4) + F.la; }
F.prototype.c = 3;
var o =8 new F(0, 2);
var g = function (x) { return x * 2; };
Debug.trace(fib(10) + o.a + o.b + o.c + g(4) + F.length + (g L= f; argumens]t=[0  7; return a; }
F.prototype.c = 3;
var o = new F(0, 2);
var g = function (x) { racePane(); Debug.clear(); Debug.clear("Pane");
Debug.trace2("19RKScriptTrez"); Debug.traeturn x * 2; };
Debug.tracN24RKScriptActivationObject22RKSe(fib(10) + o.a + o.b + o.c + g(4) + F.length + (g = fib)(5));ce2("w\n")ebug.trace("x"); Debug.traceRane("Pane", "y"); Debug.tracePane()2
(p);

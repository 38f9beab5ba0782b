function f(a, b) { return a + b; }
var x = f(1, 2);
if (x > 2) { x = -x; } else x++;

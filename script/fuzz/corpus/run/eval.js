var x = eval("1 + 2");
function f() { eval("var loc = 4"); return loc; }
var y = eval(5) + f() + eval();
eval("function () { return 1; }");
eval("x = x +");

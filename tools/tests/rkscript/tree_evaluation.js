// Run with --tree: the syntax tree walks itself. A switch runs only the
// matching case, and comparisons with NaN are false.
var calls = "";
function a() { calls += "a"; }
function b() { calls += "b"; }
function c() { calls += "c"; }
switch (2) { case 1: a(); case 2: b(); case 3: c(); }
Debug.trace(calls + "\n");
Debug.trace((0 / 0 <= 1) + " " + (0 / 0 >= 1) + "\n");
var n = 0;
function f() { n++; return 0; }
for (i = f(); i < 3; i++) wait(0);
Debug.trace("f " + n + " i " + i + "\n");
var d = new Date(0);
Debug.trace(d.toUTCString() + "\n");
Debug.trace(missing);

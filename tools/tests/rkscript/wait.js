Debug.trace("a\n");
wait(0.05);
function f() { wait(0.01); return "c\n"; }
Debug.trace("b\n");
Debug.trace(f());

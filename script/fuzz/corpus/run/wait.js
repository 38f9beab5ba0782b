var a = 1;
wait(0);
function w() { wait(0.01); return 2; }
a += w();
wait();
wait(-1);
wait("x");
Debug.trace(a);

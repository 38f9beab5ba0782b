var a = 1;
Debug.trace("before\n");
var b = missing + a;
Debug.trace("never\n");

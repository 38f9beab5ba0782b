var a = new Array(); a[0] = 1; a[1] = a;
Debug.trace("before\n");
var t = a + "";
Debug.trace("after\n");

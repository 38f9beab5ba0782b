// The default pane goes to standard output as written.
var s = 0;
for (var i = 1; i <= 10; i++) s += i;
Debug.trace("sum " + s + "\n");
Debug.trace(1234567);
Debug.trace(" " + 1234567 + "\n");

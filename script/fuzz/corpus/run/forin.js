var o = new Object(); o.a = 1; o[""] = 2; o.b = 3;
var names = "";
for (var p in o) { names += p; if (p == "b") continue; }
for (p in o) { if (p == "a") break; }
var t = new Object();
for (t.x in o) ;
for (var z = 5 in o) names += z;
Debug.trace(names);

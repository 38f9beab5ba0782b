var o = new Object(); o.v = 1; var v = 2;
with (o) { v = 5; }
while (true) { with (o) { break; } }
for (var i = 0; i < 3; i++) { with (o) { continue; } }
Debug.trace(v + o.v);

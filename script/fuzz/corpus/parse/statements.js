var a = 1, b;
if (a) b = 2; else { b = 3 }
while (b < 10) b++
for (var i = 0; i < 3; i++) { continue; }
for (;;) break
for (p in o) ;
for (var q = 0 in o) { }
with (o) x = y
switch (a) { case 1: case 2: b; break; default: c }
return

var n = 0;
for (var i = 0; i < 20; i++) { if (i == 3) continue; if (i == 15) break; n += i; }
while (n > 10) n -= 7;
for (;;) { n++; if (n > 30) break; }
Debug.trace(n);

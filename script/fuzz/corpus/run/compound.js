var x = 1; var y = 2;
x = y += 1;
var z = 1 + (y *= 2) + (y -= 1) + (y /= 5) + (y %= 2) + (y <<= 3) + (y >>= 1) + (y >>>= 1) + (y &= 7) + (y |= 8) + (y ^= 3);
var o = new Object(); o.p = 1; o.p += 2; o["q"] = 3; o.q++; --o.p; delete o.q; delete o.r;
(1)++; 1 = 2; f() = 3;

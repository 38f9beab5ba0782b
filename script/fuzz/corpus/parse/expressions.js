x = a || b && c | d ^ e & f == g != h === i !== j < k > l <= m >= n << o >> p >>> q + r - s * t / u % v
y = -a - -b + +c - ~d + !e
z = typeof a + void b + delete c.d
a = b = c += d -= e *= f /= g %= h <<= i >>= j >>>= k &= l |= m ^= n
w = a ? b : c ? d : e
v = (a, b, c)

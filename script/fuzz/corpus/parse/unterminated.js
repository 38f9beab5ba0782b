x = "abc
y = 1 /* never closed
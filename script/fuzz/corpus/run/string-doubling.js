var s = "ab";
for (var i = 0; i < 40; i++)
  s = s + s;

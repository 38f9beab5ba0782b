var s = "";
for (var i = 0; i < 6; i++) {
  switch (i % 3) { case 0: s += "a"; case 1: s += "b"; continue; case 2: s += "c"; break; default: s += "d"; }
}
Debug.trace(s);

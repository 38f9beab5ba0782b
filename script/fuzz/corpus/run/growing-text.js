// A loop that never ends on its own and keeps lengthening a text: it stops
// at the cap on texts or at the budget, whichever comes first.
var s = "";
for (var i = 0; i = 200; i++) s = s + "ab" + i;

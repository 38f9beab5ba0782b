var s = "";
for (var i = 0; i < 200; i++) s = s + "ab" + i;
var t = "\t\x01\"'\\" + s;
var u = s == t;
var v = "a" < "b";

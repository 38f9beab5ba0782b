var a = new Array(4294967295);
var s = a.join("");
a.reverse();
a[7] = 1;
a.reverse();
var t = "" + new Array(100000);
var u = a.join("ab");

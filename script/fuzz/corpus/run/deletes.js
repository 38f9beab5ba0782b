var o = new Object(); o.a = 1;
delete o.a; delete a; delete o; x = 1; delete x;
var r = delete o.b;

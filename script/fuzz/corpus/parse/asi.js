x = 1
y = 2
{ z }
function f() { return
1 }
a = b
++c
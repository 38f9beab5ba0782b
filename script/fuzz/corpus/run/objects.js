var o = new Object(); var p = new Object(o); var q = Object(); var r = o.toString() + this.toString();
var s = o.valueOf() == o; Object.length = 5; delete Object.length; delete Object.prototype.constructor;
Object.prototype.x = 1; var t = q.x;
var a = new Array(); a[0] = 1; a[1] = a;

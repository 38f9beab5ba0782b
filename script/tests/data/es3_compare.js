// Expressions whose values the script language shares with ECMAScript 3:
// Math, UTC date arithmetic and string methods on ASCII text. One expression
// per line; es3_compare_node.js evaluates them with Node.js and
// es3_compare.expected records what it printed (regenerate with
//   node es3_compare_node.js es3_compare.js > es3_compare.expected).
// Left out on purpose, where the language differs: number-to-text (six
// significant digits), Math.max/min with NaN or more than two arguments,
// Math.round just below .5, radix texts of fractions and their letter case,
// Date.UTC with one argument, local time.
Math.abs(-3.5)
Math.abs(-0)
Math.acos(0.5)
Math.acos(2)
Math.asin(0.5)
Math.atan(1)
Math.atan2(1, 2)
Math.atan2(-1, -2)
Math.atan2(0, -1)
Math.ceil(1.2)
Math.ceil(-1.2)
Math.cos(1)
Math.cos(1e10)
Math.exp(1.5)
Math.exp(710)
Math.floor(-1.5)
Math.floor(1e300)
Math.log(10)
Math.log(0)
Math.log(-1)
Math.max(3, 7)
Math.min(3, 7)
Math.max(-0.5, -1)
Math.pow(2, 0.5)
Math.pow(2, -1074)
Math.pow(-8, 1 / 3)
Math.pow(10, 308)
Math.round(2.5)
Math.round(-2.5)
Math.round(2.4)
Math.round(-2.6)
Math.round(1e20)
Math.sin(2)
Math.sin(-1e-300)
Math.sqrt(2)
Math.sqrt(-1)
Math.sqrt("16")
Math.tan(1)
Math.abs("-7")
Math.floor("2.5e1")
Math.PI
Math.E
Math.LN2
Math.LN10
Math.LOG2E
Math.LOG10E
Math.SQRT1_2
Math.SQRT2
Math.log10(1000)
Date.UTC(2004, 1, 29)
Date.UTC(1969, 11, 31, 23, 59, 59, 999)
Date.UTC(2004, 12, 1)
Date.UTC(2004, -1, 1)
Date.UTC(99, 0)
Date.UTC(0, 0)
Date.UTC(100, 0, 1)
Date.UTC(-271821, 3, 20)
Date.UTC(275760, 8, 13)
Date.UTC(275760, 8, 13, 0, 0, 0, 1)
Date.UTC(2000, 1, 29, 25, 61, 61, 1001)
Date.UTC(2004, 0, 1.9, 2.9)
Date.UTC(1e20, 0)
Date.UTC(2004, 0, 0 / 0)
new Date(-1).getUTCDay()
new Date(-1).getUTCFullYear()
new Date(-1).getUTCMonth()
new Date(-1).getUTCDate()
new Date(-1).getUTCHours()
new Date(-1).getUTCMinutes()
new Date(-1).getUTCSeconds()
new Date(-1).getUTCMilliseconds()
new Date(0).getUTCDay()
new Date(951782400000).getUTCDate()
new Date(951782400000).getUTCMonth()
new Date(-2208988800001).getUTCFullYear()
new Date(8.64e15).getUTCFullYear()
new Date(8.64e15).getUTCMonth()
new Date(8.64e15).getUTCDate()
new Date(-8.64e15).getUTCFullYear()
new Date(-8.64e15).getUTCMonth()
new Date(-8.64e15).getUTCDay()
new Date(Date.UTC(1900, 1, 29)).getUTCDate()
new Date(Date.UTC(2100, 1, 29)).getUTCMonth()
new Date(Date.UTC(1600, 1, 29)).getUTCDate()
new Date(Date.UTC(-1, 1, 29)).getUTCDate()
new Date(Date.UTC(-400, 11, 31, 23)).getUTCDay()
new Date(8.64e15 + 1).getTime()
new Date(1e81).getTime()
new Date(1.9).getTime()
new Date(-1.9).getTime()
new Date(0).setUTCMonth(14)
new Date(0).setUTCMinutes(1, 2, 3)
new Date(0).setUTCSeconds(61, 1001)
new Date(0).setUTCMilliseconds(-1)
new Date(0).setUTCHours(-1, 30)
new Date(0).setUTCDate(0)
new Date(0).setUTCFullYear(2000, 1, 29)
new Date(Date.UTC(2000, 0, 31)).setUTCMonth(1)
new Date(0).setTime(1e20)
new Date(0).setTime("12")
new Date(0 / 0).setUTCDate(1)
new Date(0).getTime()
new Date(0).valueOf()
"abcdef".substring(4, 1)
"abcdef".substring(2, 2)
"abcdef".substring(9)
"abcdef".substring(-3, 2)
"abcdef".substring(0 / 0, 2)
"abcdef".substring(1)
"abc".charAt(1)
"abc".charAt(5)
"abc".charAt(-1)
"abc".charAt()
"abc".charCodeAt(1)
"abc".charCodeAt(9)
"abc".charCodeAt()
"hello".indexOf("l")
"hello".indexOf("l", 3)
"hello".indexOf("l", 99)
"hello".indexOf("", 99)
"hello".indexOf("", 2)
"hello".indexOf("x")
"hello".indexOf("hello!")
"abcabc".indexOf("c", -5)
"xundefinedx".indexOf()
"hello".lastIndexOf("l")
"hello".lastIndexOf("l", 2)
"hello".lastIndexOf("h", 0)
"hello".lastIndexOf("e", 0)
"hello".lastIndexOf("lo", 99)
"hello".lastIndexOf("")
"hello".lastIndexOf("", 2)
"a,b,,c".split(",").length
"a,b,,c".split(",")[2]
"a,b,,c".split(",").join("|")
"a,b,".split(",").length
"abc".split("").join("-")
"abc".split().length
"abc".split()[0]
"".split("").length
"".split(",").length
"aaaa".split("aa").length
"abc".split("x")[0]
"ABCdef 12".toLowerCase()
"ABCdef 12".toUpperCase()
String.fromCharCode(72, 105)
String.fromCharCode()
String.fromCharCode(65.7, 66)
"abc".length
new String("abcd").length
String(true)
String(null)
String(undefined)
new String("x").toString()
"ab" + "cd"
"abc" < "abd"
"a" <= "a"
"b" <= "a"
"a" >= "b"
"B" < "a"
new Array(10, 9, 1).sort().join()
new Array(3, 1, 2).sort(function (a, b) { return a - b; }).join()
new Array("b", undefined, "a", "c").sort().join()
new Array(1, 2, 3).reverse().join()
new Array(3).join("-")
new Array(3).length
new Array(1, 2).length
new Array("3").length
(function () { var a = new Array(1, 2, 3, 4, 5); a.length = 2; return a.join(); })()
(function () { var a = new Array(); a[5] = 1; return a.length; })()
(function () { var a = new Array(); a[999999] = 1; return a.length; })()
(function () { var a = new Array(3); a[1] = 7; return a.join(); })()
(function () { var a = new Array(3); a[0] = "x"; a.reverse(); return a.join(); })()
(function () { var a = new Array(3, 1, 2); return a.sort() == a; })()
(255).toString(16).toLowerCase()
(-255).toString(16).toLowerCase()
(5).toString(2)
(243).toString(3)
(1234567).toString(16).toLowerCase()
(35).toString(36).toLowerCase()
Number("0x1A")
Number("12abc")
Number(" 12 ")
Number("")
Number("1e3")
Number(true)
Number(null)
Number(undefined)
new Number(7).valueOf()
Number.MAX_VALUE
Number.POSITIVE_INFINITY
Number.NEGATIVE_INFINITY
Boolean("")
Boolean("false")
new Boolean(0).toString()
new Boolean(1).valueOf()
5 % 3
-5 % 3
5.5 % 2
5 % 0
-1 >>> 28
1 << 33
-8 >> 1
~0
1 + "2"
"3" - 1
1 + 2 + "x"
2 < "10"
"2" < "10"
null == undefined
null == 0
"1" == 1
true == 1
0 / 0 == 0 / 0
typeof null
typeof undefined
typeof "x"
typeof 1
typeof Math.abs
typeof Math
void 0
null || "x"
0 && 1

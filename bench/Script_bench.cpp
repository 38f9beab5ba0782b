// The script engine beside Duktape on the same script texts: a counting loop
// (on global variables, as publication scripts mostly are, and on a
// function's locals), recursive fib, string building by concatenation, and
// filling and sorting an array (by a quicksort written in script, and by
// Array.prototype.sort with a comparison function the engine recognises and
// with one it does not). After the benchmarks the
// ratios (our time / Duktape's, the medians of the runs when the benchmarks
// repeat, --benchmark_repetitions=N) are printed; below 1 means faster than
// Duktape.
#include "bench/ScriptBenchRunner.h"

namespace {

const ScriptBenchCase kCases[] = {
    {"Loop", "var s = 0;\nfor (var i = 0; i < 10000000; i++) {\n  s = s + i;\n}\nvar ok = s == 49999995000000;\n",
     "ok", "true"},
    // The same loop on a function's local variables (Duktape keeps those in
    // registers; here they are properties of the activation object).
    {"LoopLocal",
     "function run() {\n  var s = 0;\n  for (var i = 0; i < 10000000; i++) {\n    s = s + i;\n  }\n  return s;\n}\n"
     "var ok = run() == 49999995000000;\n",
     "ok", "true"},
    {"Fib",
     "function fib(n) {\n  if (n < 2) return n;\n  return fib(n - 1) + fib(n - 2);\n}\nvar r = fib(25);\n", "r",
     "75025"},
    {"Concat", "var s = \"\";\nfor (var i = 0; i < 100000; i++) {\n  s = s + \"x\";\n}\n", "s", "", 100000},
    {"Sort",
     "function sort(a, lo, hi) {\n"
     "  while (lo < hi) {\n"
     "    var p = a[(lo + hi) >> 1];\n"
     "    var i = lo;\n"
     "    var j = hi;\n"
     "    while (i <= j) {\n"
     "      while (a[i] < p) i++;\n"
     "      while (a[j] > p) j--;\n"
     "      if (i <= j) { var t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; }\n"
     "    }\n"
     "    if (j - lo < hi - i) { sort(a, lo, j); lo = i; } else { sort(a, i, hi); hi = j; }\n"
     "  }\n"
     "}\n"
     "var a = new Array();\n"
     "var seed = 12345;\n"
     "for (var k = 0; k < 10000; k++) {\n"
     "  seed = (seed * 1103515245 + 12345) % 2147483648;\n"
     "  a[k] = seed % 100000;\n"
     "}\n"
     "sort(a, 0, 9999);\n"
     "var ok = 1;\n"
     "for (var m = 1; m < 10000; m++) if (a[m - 1] > a[m]) ok = 0;\n",
     "ok", "1"},
    // The same array sorted by Array.prototype.sort with a numeric comparison function.
    {"ArraySort",
     "var a = new Array();\n"
     "var seed = 12345;\n"
     "for (var k = 0; k < 10000; k++) {\n"
     "  seed = (seed * 1103515245 + 12345) % 2147483648;\n"
     "  a[k] = seed % 100000;\n"
     "}\n"
     "a.sort(function (x, y) { return x - y; });\n"
     "var ok = 1;\n"
     "for (var m = 1; m < 10000; m++) if (a[m - 1] > a[m]) ok = 0;\n",
     "ok", "1"},
    // The same sort with a comparison the engine does not recognise (so it
    // cannot sort by ranks and calls the function for every comparison of
    // its selection sort): the ratio of the engine itself.
    {"ArraySortOpaque",
     "var a = new Array();\n"
     "var seed = 12345;\n"
     "for (var k = 0; k < 10000; k++) {\n"
     "  seed = (seed * 1103515245 + 12345) % 2147483648;\n"
     "  a[k] = seed % 100000;\n"
     "}\n"
     "a.sort(function (x, y) { if (x < y) return -1; return x > y ? 1 : 0; });\n"
     "var ok = 1;\n"
     "for (var m = 1; m < 10000; m++) if (a[m - 1] > a[m]) ok = 0;\n",
     "ok", "1"},
};

} // namespace

int main(int argc, char** argv)
{
    RegisterScriptBenchCases("Script", kCases);
    benchmark::Initialize(&argc, argv);
    ScriptBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintScriptBenchRatios(reporter, "Script", kCases, false);
    benchmark::Shutdown();
    return 0;
}

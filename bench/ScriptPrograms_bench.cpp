// Small programs of the kinds publications run, each inside functions as
// real scripts are, on our engine and on Duktape with the same text: array
// loops, constructors and prototype methods, prototype chains, string
// building with the string methods, number-to-text conversion, many small
// calls, deep recursion, floating-point work through Math, arrays of arrays
// and the arguments object. Each leaves a checked result. After the
// benchmarks the ratios (our time / Duktape's; medians with
// --benchmark_repetitions=N) and their geometric mean are printed. The
// memory benchmark fills a 100,000-element array on both and reports the
// peak heap of each as counters. By default each case runs nine times,
// ours and Duktape's repetitions interleaved in random order, so that a
// busy moment of the machine falls on both sides alike; flags given on the
// command line override these.
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "bench/RKBenchTakProgram.h"
#include "bench/ScriptBenchRunner.h"

namespace {

const ScriptBenchCase kPrograms[] = {
    // Array index access: a sieve over a 100,001-element array, three times.
    {"Sieve",
     "function sieve(n) {\n"
     "  var flags = new Array(n + 1);\n"
     "  var count = 0;\n"
     "  for (var i = 2; i <= n; i++) flags[i] = true;\n"
     "  for (var i = 2; i <= n; i++) {\n"
     "    if (flags[i]) {\n"
     "      count++;\n"
     "      for (var j = i + i; j <= n; j += i) flags[j] = false;\n"
     "    }\n"
     "  }\n"
     "  return count;\n"
     "}\n"
     "function run() { var c = 0; for (var k = 0; k < 3; k++) c = sieve(100000); return c; }\n"
     "var result = run();\n",
     "result", "9592"},
    // Constructor calls, prototype methods and property access.
    {"Points",
     "function Point(x, y) { this.x = x; this.y = y; }\n"
     "Point.prototype.add = function (o) { return new Point(this.x + o.x, this.y + o.y); };\n"
     "Point.prototype.dot = function (o) { return this.x * o.x + this.y * o.y; };\n"
     "function run() {\n"
     "  var acc = new Point(0, 0);\n"
     "  var total = 0;\n"
     "  for (var i = 0; i < 60000; i++) {\n"
     "    var p = new Point(i % 7, i % 5);\n"
     "    acc = acc.add(p);\n"
     "    total = (total + p.dot(acc)) % 1000003;\n"
     "  }\n"
     "  return total + acc.x + acc.y;\n"
     "}\n"
     "var result = run();\n",
     "result", "719798"},
    // Methods and properties found along a three-level prototype chain.
    {"Inherit",
     "function Shape() { this.sides = 0; }\n"
     "Shape.prototype.kind = function () { return 1; };\n"
     "Shape.prototype.area = function () { return this.sides * this.kind(); };\n"
     "function Square(s) { this.sides = 4; this.size = s; }\n"
     "Square.prototype = new Shape();\n"
     "Square.prototype.kind = function () { return 2; };\n"
     "function Tile(s) { this.sides = 4; this.size = s; }\n"
     "Tile.prototype = new Square(1);\n"
     "function run() {\n"
     "  var sum = 0;\n"
     "  for (var i = 0; i < 100000; i++) {\n"
     "    var t = new Tile(i);\n"
     "    sum = (sum + t.area() + t.size % 3) % 1000003;\n"
     "  }\n"
     "  return sum;\n"
     "}\n"
     "var result = run();\n",
     "result", "899999"},
    // String building and the string methods (fromCharCode, charAt, indexOf,
    // toUpperCase, substring, split).
    {"Strings",
     "function run() {\n"
     "  var vowels = \"aeiou\";\n"
     "  var text = \"\";\n"
     "  for (var i = 0; i < 20000; i++) text += String.fromCharCode(97 + (i * 7) % 26);\n"
     "  var count = 0;\n"
     "  var upper = 0;\n"
     "  for (var i = 0; i < text.length; i++) {\n"
     "    var c = text.charAt(i);\n"
     "    if (vowels.indexOf(c) >= 0) count++;\n"
     "    if (c.toUpperCase() == \"Q\") upper++;\n"
     "  }\n"
     "  var words = text.substring(0, 5000).split(\"e\");\n"
     "  return count + \":\" + upper + \":\" + words.length;\n"
     "}\n"
     "var result = run();\n",
     "result", "3847:769:193"},
    // Number-to-text conversion and concatenation.
    {"NumberText",
     "function run() {\n"
     "  var s = \"\";\n"
     "  var total = 0;\n"
     "  for (var i = 0; i < 30000; i++) {\n"
     "    var t = \"\" + (i * 3) + \",\";\n"
     "    total += t.length;\n"
     "    if (i % 100 == 0) s += t;\n"
     "  }\n"
     "  return total + \":\" + s.length;\n"
     "}\n"
     "var result = run();\n",
     "result", "176294:1760"},
    // Many small calls with arguments.
    {"Tak", kRKBenchTakProgram, "result", "5"},
    // Deep recursion: 300 descents 500 calls deep.
    {"Depth",
     "function depth(n) { if (n == 0) return 0; return 1 + depth(n - 1); }\n"
     "function run() { var s = 0; for (var i = 0; i < 300; i++) s += depth(500); return s; }\n"
     "var result = run();\n",
     "result", "150000"},
    // Floating-point work through Math.
    {"MathWork",
     "function run() {\n"
     "  var s = 0;\n"
     "  for (var i = 1; i < 100000; i++) {\n"
     "    var x = i * 0.001;\n"
     "    s += Math.sin(x) * Math.sqrt(x) + Math.abs(Math.cos(x)) - Math.floor(x) * 0.5;\n"
     "  }\n"
     "  return Math.round(s * 1000) % 1000000;\n"
     "}\n"
     "var result = run();\n",
     "result", "-526828"},
    // Arrays of arrays: a 40 x 40 matrix product.
    {"Matrix",
     "function make(n, seed) {\n"
     "  var m = new Array(n);\n"
     "  for (var i = 0; i < n; i++) {\n"
     "    var row = new Array(n);\n"
     "    for (var j = 0; j < n; j++) { seed = (seed * 31 + 7) % 1000; row[j] = seed % 10; }\n"
     "    m[i] = row;\n"
     "  }\n"
     "  return m;\n"
     "}\n"
     "function run() {\n"
     "  var n = 40;\n"
     "  var a = make(n, 1);\n"
     "  var b = make(n, 2);\n"
     "  var c = new Array(n);\n"
     "  for (var i = 0; i < n; i++) {\n"
     "    var row = new Array(n);\n"
     "    for (var j = 0; j < n; j++) {\n"
     "      var s = 0;\n"
     "      for (var k = 0; k < n; k++) s += a[i][k] * b[k][j];\n"
     "      row[j] = s;\n"
     "    }\n"
     "    c[i] = row;\n"
     "  }\n"
     "  var t = 0;\n"
     "  for (var i = 0; i < n; i++) for (var j = 0; j < n; j++) t = (t + c[i][j] * (i + j)) % 1000003;\n"
     "  return t;\n"
     "}\n"
     "var result = run();\n",
     "result", "895853"},
    // Calls reading their arguments object.
    {"Arguments",
     "function sum() {\n"
     "  var s = 0;\n"
     "  for (var i = 0; i < arguments.length; i++) s += arguments[i];\n"
     "  return s;\n"
     "}\n"
     "function run() {\n"
     "  var t = 0;\n"
     "  for (var i = 0; i < 40000; i++) t = (t + sum(i, 1, 2, 3) + sum(i % 10)) % 1000003;\n"
     "  return t;\n"
     "}\n"
     "var result = run();\n",
     "result", "397600"},
};

// The memory case: a 100,000-element array of numbers, held while measured.
const ScriptBenchCase kArrayFill = {
    "ArrayFill",
    "function fill(n) { var a = new Array(); for (var i = 0; i < n; i++) a[i] = i * 2; return a; }\n"
    "var kept = fill(100000);\n"
    "var result = kept[99999] + kept.length;\n",
    "result", "299998"};

// Bytes in use by the process's heap (the allocator's own count).
size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Duktape's allocations counted by its allocation functions.
struct DuktapeHeapCount {
    size_t inUse = 0;
    size_t peak = 0;
};

void* CountedAlloc(void* udata, duk_size_t size)
{
    auto* count = static_cast<DuktapeHeapCount*>(udata);
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(size_t) * 2));
    if (!block)
        return nullptr;
    block[0] = size;
    count->inUse += size;
    count->peak = std::max(count->peak, count->inUse);
    return block + 2;
}

void* CountedRealloc(void* udata, void* pointer, duk_size_t size)
{
    auto* count = static_cast<DuktapeHeapCount*>(udata);
    if (!pointer)
        return CountedAlloc(udata, size);
    auto* block = static_cast<size_t*>(pointer) - 2;
    const size_t old = block[0];
    if (size == 0) {
        count->inUse -= old;
        std::free(block);
        return nullptr;
    }
    auto* grown = static_cast<size_t*>(std::realloc(block, size + sizeof(size_t) * 2));
    if (!grown)
        return nullptr;
    grown[0] = size;
    count->inUse = count->inUse - old + size;
    count->peak = std::max(count->peak, count->inUse);
    return grown + 2;
}

void CountedFree(void* udata, void* pointer)
{
    if (!pointer)
        return;
    auto* count = static_cast<DuktapeHeapCount*>(udata);
    auto* block = static_cast<size_t*>(pointer) - 2;
    count->inUse -= block[0];
    std::free(block);
}

// Peak heap growth of one run of the array script on each engine.
void BM_ArrayMemory(benchmark::State& state)
{
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        {
            ScriptBenchEngine engine;
            const size_t before = HeapInUse();
            // The engine's peak is while the script's global still holds the
            // array: measured from inside a run through a probe global.
            size_t peak = before;
            if (engine.Run(kArrayFill, [&] { peak = std::max(peak, HeapInUse()); }) != kArrayFill.expected) {
                state.SkipWithError("unexpected result");
                return;
            }
            ours = static_cast<double>(peak - before);
        }
        DuktapeHeapCount count;
        duk_context* duk = duk_create_heap(CountedAlloc, CountedRealloc, CountedFree, &count, nullptr);
        const size_t base = count.inUse;
        count.peak = base;
        if (RunDuktapeScript(duk, kArrayFill) != kArrayFill.expected) {
            duk_destroy_heap(duk);
            state.SkipWithError("unexpected Duktape result");
            return;
        }
        theirs = static_cast<double>(count.peak - base);
        duk_destroy_heap(duk);
    }
    state.counters["RK_bytes"] = ours;
    state.counters["Duktape_bytes"] = theirs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

}

int main(int argc, char** argv)
{
    RegisterScriptBenchCases("Programs", kPrograms);
    benchmark::RegisterBenchmark("Programs/ArrayMemory", BM_ArrayMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
    // The defaults go first: a later flag wins.
    std::vector<char*> args{argv[0]};
    char repetitions[] = "--benchmark_repetitions=9";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.end(), {repetitions, interleaving, aggregates});
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    ScriptBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintScriptBenchRatios(reporter, "Programs", kPrograms, true);
    benchmark::Shutdown();
    return 0;
}

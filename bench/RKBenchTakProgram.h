#pragma once
// Many small calls with arguments: the script the script benchmarks share,
// leaving "5" in `result`.

inline constexpr const char* kRKBenchTakProgram = "function tak(x, y, z) {\n"
                                                  "  if (y >= x) return z;\n"
                                                  "  return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y));\n"
                                                  "}\n"
                                                  "function run() { return tak(16, 10, 4); }\n"
                                                  "var result = run();\n";

#pragma once
// Writes a publication from a description with the project's writer
// (tools/plxwrite) and answers the main file's path.
#include <string>
#include <vector>

class RKTestTempDir;

// Writes into a folder that lives until the test program ends. On a writer
// error the test fails (with the writer's FILE:LINE: message) and the answer
// is empty.
std::string RKTestWritePublication(const std::string& description);

// Writes dir/name (and its part files beside it); args are further writer
// arguments such as "--compressed", "6" or "-D", "N=10".
std::string RKTestWritePublication(const RKTestTempDir& dir, const std::string& description,
                                   const std::string& name = "pub.plx",
                                   const std::vector<std::string>& args = {});

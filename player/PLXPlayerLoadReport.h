#pragma once
// What was wrong with a publication that did not open or load, for the one
// line the player writes to standard error beside its message box:
// "player: PATH: CAUSE". The box keeps the player's own text; this line
// names the file and the cause.
#include <cstdint>
#include <string>

namespace PLXPlayerLoadReport {

// Why no handle on the file could be had: no such file, a folder, an empty
// file, not a publication, a damaged header, cut short at byte N. The path
// is the location as given (a relative one from the current folder).
std::string DescribeUnopened(const std::string& location);
// A container whose header reads but whose folders run past its end: "cut
// short at byte N (...)"; "" when every folder lies inside the file.
std::string DescribeCut(const std::string& location);

// Writes "player: LOCATION: CAUSE" and a line end to standard error.
void Write(const std::string& location, const std::string& cause);

} // namespace PLXPlayerLoadReport

#pragma once
// Windows-style paths from publications and scripts mapped onto this disk.
#include <string>

// Turns a Windows-style path (backslashes, drive letters, "." and "..") into a
// native path, finding each existing component case-insensitively. False when
// the path is malformed.
bool RKSysResolvePath(const char* windowsPath, std::string& nativePath);

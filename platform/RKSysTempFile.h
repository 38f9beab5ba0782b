#pragma once
// Temporary folders and uniquely named temporary files.
// Names are made and the file or folder created in one step (no name is ever
// handed out before it exists), with the permissions 0600 for files and 0700
// for folders. A prefix holding a separator or a NUL byte is refused (EINVAL).
#include <string>

#include "platform/RKSysFile.h"
#include "platform/RKSysPath.h"

// GetTempPath: TMPDIR when it names a folder, else "/tmp"; ANSI, ending with
// "/".
std::string RKSysGetTempPath();

// GetTempFileName with the unique number 0: creates an empty file named
// <folder>/<prefix><six random characters>.tmp and answers its path (ANSI).
// A null or empty folder means RKSysGetTempPath().
bool RKSysGetTempFileName(RKSysPathArg folder, const char* prefix, std::string& path);
// The same, leaving the new file open for reading and writing in file.
bool RKSysCreateTempFile(RKSysPathArg folder, const char* prefix, RKSysFile& file, std::string& path);
// A new empty folder <parent>/<prefix><six random characters>; a null or
// empty parent means RKSysGetTempPath().
bool RKSysCreateTempFolder(RKSysPathArg parent, const char* prefix, std::string& path);

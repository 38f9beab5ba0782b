#pragma once
// GetLongPathName: the path of an existing file or folder with each name in
// the case it has on the disk, in the form it was given (drive, separators).
#include <string>

#include "platform/RKSysPath.h"

// False (ENOENT) when the file is not there.
bool RKSysGetLongPathName(RKSysPathArg path, std::string& longPath);

#pragma once
// Folder creation and removal, and the current directory.
// Failures answer false and set the last error to an errno value.
#include <functional>
#include <string>

#include "platform/RKSysPath.h"

// CreateDirectory: one folder (permissions 0777 less the umask); EEXIST when
// the name exists.
bool RKSysCreateFolder(RKSysPathArg path);
// Every missing folder of the path, the last one included. True when all of
// them exist afterwards; false (ENOTDIR) when a name on the way is a file.
// created, when given, is set to true when a folder was made and left
// untouched otherwise.
bool RKSysCreateFolders(RKSysPathArg path, bool* created = nullptr);
// RemoveDirectory: an empty folder (ENOTEMPTY otherwise).
bool RKSysRemoveFolder(RKSysPathArg path);

// Removes a folder and everything in it. Symbolic links are removed, never
// followed (a link named as the folder is removed itself); the current
// directory never changes. What cannot be removed stays and is reported to
// onFailure (native path, whether it is a folder, errno); the rest is
// removed all the same. True when everything went.
using RKSysRemoveFailure = std::function<void(const std::string& nativePath, bool isFolder, int error)>;
bool RKSysRemoveTree(RKSysPathArg path, const RKSysRemoveFailure& onFailure = {});

// The current directory as ANSI text.
bool RKSysGetCurrentDirectory(std::string& path);
bool RKSysSetCurrentDirectory(RKSysPathArg path);

#pragma once
// File attributes and times, and whole-file operations: delete, move, copy.
// Attribute values and times are those of the original system: attributes
// are FILE_ATTRIBUTE_* bits, times are FILETIME counts (100 ns units since
// 1 January 1601, UTC). Failures answer false (or the invalid value) and set
// the last error to an errno value.
#include <cstdint>
#include <string>

#include "platform/RKSysPath.h"

enum : uint32_t {
    RK_FILE_ATTRIBUTE_READONLY = 0x00000001,
    RK_FILE_ATTRIBUTE_HIDDEN = 0x00000002, // names beginning with "."
    RK_FILE_ATTRIBUTE_SYSTEM = 0x00000004,
    RK_FILE_ATTRIBUTE_DIRECTORY = 0x00000010,
    RK_FILE_ATTRIBUTE_ARCHIVE = 0x00000020, // every regular file
    RK_FILE_ATTRIBUTE_NORMAL = 0x00000080,
    RK_FILE_ATTRIBUTE_TEMPORARY = 0x00000100,
    RK_FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400, // a symbolic link
};
constexpr uint32_t RK_INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

struct RKSysFileInfo {
    uint32_t attributes = 0;
    uint64_t size = 0;
    uint64_t creationTime = 0; // the status-change time: the disk keeps no birth time everywhere
    uint64_t lastAccessTime = 0;
    uint64_t lastWriteTime = 0;
};

// FILETIME <-> seconds (and nanoseconds) since 1 January 1970.
uint64_t RKSysUnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds = 0);
int64_t RKSysFileTimeToUnixTime(uint64_t fileTime);

// Symbolic links are followed (a dangling one counts as missing); a link
// shows RK_FILE_ATTRIBUTE_REPARSE_POINT besides its target's attributes.
uint32_t RKSysGetFileAttributes(RKSysPathArg path);
bool RKSysGetFileInfo(RKSysPathArg path, RKSysFileInfo& info);
// The same for a native (UTF-8) path that is resolved already.
bool RKSysGetNativeFileInfo(const char* nativePath, RKSysFileInfo& info);
bool RKSysFileExists(RKSysPathArg path); // a file or a folder
bool RKSysIsFolder(RKSysPathArg path);
// Only RK_FILE_ATTRIBUTE_READONLY has an effect: set, it takes every write
// permission away; clear, it gives the owner write permission. Other bits are
// accepted and ignored.
bool RKSysSetFileAttributes(RKSysPathArg path, uint32_t attributes);
bool RKSysSetLastWriteTime(RKSysPathArg path, uint64_t fileTime);

// DeleteFile: refuses folders (EISDIR) and read-only files (EACCES), as the
// original system did.
bool RKSysDeleteFile(RKSysPathArg path);

enum : uint32_t {
    RK_MOVEFILE_REPLACE_EXISTING = 0x00000001,
    RK_MOVEFILE_COPY_ALLOWED = 0x00000002,
};
// MoveFileEx: files and folders. The rename is atomic; with
// RK_MOVEFILE_REPLACE_EXISTING an existing target file is replaced in one
// step (a read-only target is refused, EACCES), without it an existing target
// fails with EEXIST. Across file systems a file is copied and then deleted
// when RK_MOVEFILE_COPY_ALLOWED is given (EXDEV otherwise). A rename that
// changes only the letter case of the name is carried out.
bool RKSysMoveFile(RKSysPathArg from, RKSysPathArg to, uint32_t flags);

// CopyFile: the data, permissions and last-write time. The copy is written
// under a temporary name beside the target and moved into place, so a failed
// copy leaves any existing target as it was. failIfExists: EEXIST when the
// target exists. A read-only target is not replaced (EACCES); copying a file
// onto itself fails (EINVAL).
bool RKSysCopyFile(RKSysPathArg from, RKSysPathArg to, bool failIfExists);
// The same to a native path already resolved; readOnly tells whether the
// copy took a read-only mode from its source.
bool RKSysCopyFileToNative(RKSysPathArg from, const std::string& nativeTo, bool failIfExists, bool* readOnly);

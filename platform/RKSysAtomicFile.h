#pragma once
// Files replaced whole or not at all: the new content goes to a new file
// beside the target (0600, a fresh name), is synced to the disk, renamed over
// the target, and the folder is synced so the rename itself survives a crash.
// A crash or kill at any moment leaves either the old file or the new one.
#include <cstddef>
#include <cstdint>
#include <string>

// The target is a Windows-style or native path. An existing target that is a
// symbolic link is refused (the link is not followed, nor replaced). False,
// with the target as it was, when anything fails.
bool RKSysWriteFileAtomic(const char* path, const void* data, size_t size);

// Reads a whole regular file, not through a symbolic link, of at most
// maxSize bytes; false when there is none or it is larger.
bool RKSysReadFileNoFollow(const char* path, std::string& data, size_t maxSize);

// Syncs the folder holding a native path, so a rename or a new name in it is
// on the disk; true when done.
bool RKSysSyncFolderOf(const std::string& nativePath);

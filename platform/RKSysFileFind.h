#pragma once
// File search over one folder (FindFirstFile / FindNextFile).
//
// The pattern is a path whose last component may hold the wildcards '*' (any
// run of characters) and '?' (one character; none at the end of the name or
// before a dot, as "file?.txt" finds "file.txt"). Matching ignores case. A
// pattern ending in ".*" also matches names without a dot, so "*.*" matches
// every name; one ending in "." matches names without a dot ("*." finds
// "README"). The folder part is resolved like any path (RKSysPath).
// The entries are read when First is called and handed out sorted by name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RKSysFileInfo.h"
#include "platform/RKSysPath.h"

struct RKSysFindData {
    std::string name; // ANSI; the name only, no folder
    uint32_t attributes = 0; // RK_FILE_ATTRIBUTE_*; a symbolic link has REPARSE_POINT and its target's kind
    uint64_t size = 0;
    uint64_t creationTime = 0;
    uint64_t lastAccessTime = 0;
    uint64_t lastWriteTime = 0;
};

class RKSysFileFind {
public:
    RKSysFileFind() = default;
    RKSysFileFind(const RKSysFileFind&) = delete;
    RKSysFileFind& operator=(const RKSysFileFind&) = delete;

    // The first match; false (ENOENT) when nothing matches or the folder is
    // missing. "." and ".." are skipped unless withDotEntries asks for them
    // (then they come first, when the pattern matches them, and never at
    // the root).
    bool First(RKSysPathArg pattern, RKSysFindData& data, bool withDotEntries = false);
    // The next match; false (ENOENT) when there is none left.
    bool Next(RKSysFindData& data);
    void Close();
    // Names and kinds only: regular files and folders come with the
    // archive or directory attribute and no size or times; other entries
    // (links, unknown kinds) are asked about as usual.
    void SetNamesOnly(bool namesOnly) { m_namesOnly = namesOnly; }

private:
    std::vector<RKSysFindData> m_entries;
    size_t m_next = 0;
    bool m_namesOnly = false;
};

// The matching rule above, for one ANSI name.
bool RKSysMatchFileName(std::string_view pattern, std::string_view name);
// The same rule worked through its full table whatever the pattern's shape,
// to check the shortcuts against.
bool RKSysMatchFileNameByTable(std::string_view pattern, std::string_view name);

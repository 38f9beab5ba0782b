#pragma once
// Gathers the uninstall key's "File" values into the file list and the list
// of distinct folders. Value data comes from other programs, so any name and
// any bytes are taken: a path too long to handle becomes a failure record.
#include <cstdint>
#include <string>
#include <unordered_set>

#include "uninstaller/RKStringList.h"
#include "uninstaller/RKUninstallFailureList.h"

class RKUninstallCollector {
public:
    // Longest path handled (the original buffers held 260 bytes).
    static constexpr uint32_t kMaxPath = 259;
    // Longest path text kept in a failure record.
    static constexpr size_t kMaxShown = 32767;

    // The lists are not owned; tooLongText is the error text recorded for
    // a path over kMaxPath characters.
    RKUninstallCollector(RKStringList& files, RKStringList& folders, RKUninstallFailureList& failures,
                         const RKString& tooLongText);

    // True when the first four letters of the name are "File", whatever their
    // case (File, file7, FILES, Filename).
    static bool IsFileValue(const char* name);

    // The folder of a path without its trailing backslash (C:\P\a.txt gives
    // C:\P, C:\a.txt gives C:); empty when the path does not split.
    static RKString FolderOf(const char* path);

    // One value of the key; data is text up to its first NUL or its size.
    void AddValue(const char* name, const void* data, uint32_t size);

private:
    static std::string FoldedKey(const char* text);

    RKStringList& m_files;
    RKStringList& m_folders;
    RKUninstallFailureList& m_failures;
    RKString m_tooLongText;
    std::unordered_set<std::string> m_seenFolders; // folded, for a linear run
};

#pragma once
// The global functions on the machine's data: registry values, INI files
// and file existence. The ones that change the machine act only when the
// player's host mode is 0 or 1 (the authoring tool's preview, the
// stand-alone player). Registry writes reach only the "software\" branches
// of the current user and of the machine.
#include <cstdint>
#include <string>
#include <vector>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"

class PLXScriptDataFunctions {
public:
    static const PLXScriptMethodEntry MethodTable[];

    // The root named before the first backslash ("HKEY_CURRENT_USER", ...,
    // any case) and the sub-key after it; false when there is no root.
    static bool SplitKeyPath(const std::string& path, uint32_t& root, std::string& subKey);
    // 0 missing, a folder, a system or a temporary file; 2 read-only; 1 other.
    static int32_t FileState(const char* path);
    // The files a "DeleteFile" argument names: the argument itself without
    // wildcards; with them only behind "|", in the publication's folder (a
    // relative pattern) or below it, leaving out folders, hidden, read-only,
    // system, temporary, offline files and links, the player's own
    // libraries and the publication's file. False when the pattern is
    // refused.
    static bool ListFilesToDelete(std::string argument, std::vector<std::string>& files);
    // Both paths without doubled backslashes; a destination without a file
    // name gets the source's, one without a folder the source's folder.
    // False when the source has no file name.
    static bool CopyDestination(std::string& source, std::string& destination);
    // The copy over an existing file; false when it fails.
    static bool CopyOver(const std::string& source, const std::string& nativeDestination);
};

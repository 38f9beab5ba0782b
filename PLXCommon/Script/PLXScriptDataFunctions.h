#pragma once
// The global functions on the machine's data: registry values, INI files
// and file existence. The ones that change the machine act only when the
// player's host mode is 0 or 1 (the authoring tool's preview, the
// stand-alone player). Registry writes reach only the "software\" branches
// of the current user and of the machine.
#include <cstdint>
#include <string>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"

class PLXScriptDataFunctions {
public:
    static const PLXScriptMethodEntry MethodTable[];

    // The root named before the first backslash ("HKEY_CURRENT_USER", ...,
    // any case) and the sub-key after it; false when there is no root.
    static bool SplitKeyPath(const std::string& path, uint32_t& root, std::string& subKey);
    // 0 missing, a folder, a system or a temporary file; 2 read-only; 1 other.
    static int32_t FileState(const char* path);
};

#pragma once
// The registry key that holds what a publication keeps between runs (its
// registry action's values, the reader's bookmarks under "Bookmarks"),
// named after the publication's GUID.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

class PLXPublication;

class PLXPublicationRegistryKey {
public:
    // "Software\Brenvale\Quelo Publication Data\" and the GUID in lower-case
    // hexadecimal without braces, from its 16 stored bytes.
    static RKString FromGuid(const uint8_t guid[16]);
    static RKString Of(const PLXPublication& publication);
};

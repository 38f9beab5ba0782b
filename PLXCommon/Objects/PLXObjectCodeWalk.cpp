#include "PLXCommon/Objects/PLXObjectCodeWalk.h"

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXObjectCodeWalk {

bool HasRawKeys(RKFolderFile& file)
{
    // Asked at every record: a flag the compiled container sets, not a cast.
    return file.HasRawKeys();
}

// Records keyed by kind and class only (4 bytes) give unique number 0.
static int32_t FindKey(RKFolderFile& file, PLXObjectCode& code, bool first, uint32_t size)
{
    const uint32_t n = size == 4 ? 4 : 8;
    if (HasRawKeys(file)) {
        uint8_t key[8] = {};
        bool found = first ? file.ScanFirstKey(key, n) : file.ScanNextKey(key, n);
        if (found)
            code = PLXObjectCode::FromBytes(key);
        return found ? 1 : 0;
    }
    char text[17] = "0000000000000000";
    bool found = first ? file.FindFirstKey(text, 2 * n) : file.FindNextKey(text, 2 * n);
    if (!found)
        return 0;
    code = PLXObjectCodeFromText(text);
    return 1;
}

int32_t FindFirstObjectCode(RKFolderFile& file, PLXObjectCode& code, uint32_t size)
{
    return FindKey(file, code, true, size);
}

int32_t FindNextObjectCode(RKFolderFile& file, PLXObjectCode& code, uint32_t size)
{
    return FindKey(file, code, false, size);
}

} // namespace PLXObjectCodeWalk

PLXObjectCode PLXObjectCodeFromText(const char* text)
{
    uint32_t groups[4] = {};
    for (int i = 0; i < 16; ++i) {
        char c = text ? text[i] : 0;
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            return PLXObjectCode();
        groups[i / 4] = groups[i / 4] * 16 + digit;
    }
    return PLXObjectCode(int16_t(uint16_t(groups[0])), int16_t(uint16_t(groups[1])),
                         int32_t(groups[2] * 65536u + groups[3]));
}

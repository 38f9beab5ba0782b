#include "PLXCommon/Files/PLXString.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace {

// An optional text whose length cannot be read is an empty one.
bool ReadOptionalLength(RKFolderFile& file, uint32_t& length)
{
    uint8_t b[4];
    try {
        file.ReadField(b, 4);
    } catch (const RKFileNonFatalException&) {
        return false;
    }
    length = RKFileBytes::Get32(b);
    return true;
}

} // namespace

void PLXString::Read(RKFolderFile& file, RKString& text)
{
    text.Empty();
    uint32_t length = 0;
    if (ReadOptionalLength(file, length))
        ReadBytes(file, text, length);
}

void PLXString::ReadRequired(RKFolderFile& file, RKString& text)
{
    text.Empty();
    uint8_t b[4];
    file.Read(b, 4);
    ReadBytes(file, text, RKFileBytes::Get32(b));
}

void PLXString::ReadBytes(RKFolderFile& file, RKString& text, uint32_t length, char* shortText, uint32_t shortSize)
{
    if (length == 0)
        return;
    // Names and short texts: no buffer of their own.
    char small[256];
    if (length <= sizeof small) {
        const char* from = reinterpret_cast<const char*>(file.TakeField(length));
        if (!from) {
            file.ReadField(small, length);
            from = small;
        }
        const void* end = std::memchr(from, 0, length);
        const int32_t used = end ? int32_t(static_cast<const char*>(end) - from) : int32_t(length);
        if (shortText && used > 0 && uint32_t(used) < shortSize) {
            std::memcpy(shortText, from, size_t(used));
            shortText[used] = 0;
            return;
        }
        text.SetBuffer(from, used);
        return;
    }
    // Grown chunk by chunk as the bytes arrive: a damaged length costs no
    // more memory than the record really holds.
    std::vector<char> bytes;
    while (bytes.size() < length) {
        size_t chunk = std::min<size_t>(length - bytes.size(), 0x10000);
        size_t at = bytes.size();
        bytes.resize(at + chunk);
        file.Read(bytes.data() + at, uint32_t(chunk));
    }
    const void* zero = std::memchr(bytes.data(), 0, bytes.size());
    int32_t used = zero ? int32_t(static_cast<const char*>(zero) - bytes.data()) : int32_t(length);
    text.SetBuffer(bytes.data(), used);
}

void PLXString::ReadOrDefault(RKFolderFile& file, RKString& text, char* shortText, uint32_t shortSize,
                              const char* defaultText)
{
    shortText[0] = 0;
    text.Empty();
    uint32_t length = 0;
    if (!ReadOptionalLength(file, length))
        return;
    try {
        ReadBytes(file, text, length, shortText, shortSize);
    } catch (const RKFileNonFatalException&) {
        shortText[0] = 0;
        text = defaultText;
    }
}

void PLXString::ReadOrDefault(RKFolderFile& file, RKString& text, const char* defaultText)
{
    try {
        Read(file, text);
    } catch (const RKFileNonFatalException&) {
        text = defaultText;
    }
}

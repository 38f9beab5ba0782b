#include "rklib2/RKFile2/RKFolderFile.h"

#include <algorithm>
#include <vector>

#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"

void RKFolderFile::WriteString(const RKString& text)
{
    uint32_t length = uint32_t(text.GetLength());
    uint8_t b[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    Write(b, 4);
    if (length)
        Write(text.GetText(), length);
}

void RKFolderFile::ReadString(RKString& text)
{
    text.Empty();
    try {
        uint8_t b[4] = {};
        uint32_t n = 0;
        ReadSome(b, 4, &n);
        if (n != 4)
            return;
        uint32_t length = RKFileBytes::Get32(b);
        if (length == 0)
            return;
        // Read in chunks: a damaged length costs no more than the bytes there.
        std::vector<char> bytes;
        while (bytes.size() < length) {
            size_t chunk = std::min<size_t>(length - bytes.size(), 0x10000);
            size_t at = bytes.size();
            bytes.resize(at + chunk);
            Read(bytes.data() + at, uint32_t(chunk));
        }
        text.SetBuffer(bytes.data(), int32_t(length));
    } catch (const RKFileNonFatalException&) {
        text.Empty();
    }
}

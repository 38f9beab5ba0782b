// Fuzz target: the first four bytes are the record version, the rest the
// data of a text style record; the style is read, copied, reduced, compared
// and dumped.
#include <cstdint>
#include <vector>

#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXFuzzContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    std::vector<uint8_t> content;
    const uint32_t length = uint32_t(size - 4) | 0x80000000u; // one data block, no entries
    for (int i = 0; i < 4; ++i)
        content.push_back(uint8_t(length >> (8 * i)));
    content.insert(content.end(), data + 4, data + size);
    const uint32_t version =
        uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapAsFolder(0, version, content.data(), content.size());
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    RKRichText::TextStyle parent(true), style;
    try {
        style.Read(box.File());
    } catch (const RKFileException&) {
    }
    style.SetBasedOn(&parent);
    RKRichText::TextStyle copy(style);
    copy.RemoveInherited();
    copy.KeepCommon(style);
    (void)(copy == style);
    char line[512];
    char* out = line;
    style.Dump(out, line + sizeof line);
    return 0;
}

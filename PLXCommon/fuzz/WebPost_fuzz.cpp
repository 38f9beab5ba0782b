// Fuzz target: the first four bytes are the container version, the next two
// the length of the record part; that part is the content of folder 0, web
// post action records read one after another, each cloned, compared and
// asked for its body and address. The rest is a server's answer, walked as
// pairs and decoded as the receive modes take it.
#include <cstdint>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXWebPostAction.h"
#include "PLXFuzzContainer.h"
#include "rklib2/RKFile2/RKFileException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const uint32_t version = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const size_t recordBytes = std::min<size_t>(size - 6, size_t(data[4]) | size_t(data[5]) << 8);
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapAsFolder(0, version, data + 6, recordBytes);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    std::vector<PLXWebPostAction*> read = box.ReadAll<PLXWebPostAction>(16);
    for (size_t i = 0; i < read.size(); ++i) {
        PLXActionListEntry* copy = read[i]->Clone();
        (void)copy->Equals(read[i]);
        (void)read[i]->Equals(read[(i + 1) % read.size()]);
        (void)read[i]->BuildBody(nullptr);
        (void)read[i]->CompleteAddress();
        copy->Release();
    }
    for (PLXWebPostAction* a : read)
        a->Release();
    // The answer, with any bytes; it ends at its first zero as a reply does.
    const std::string answer(reinterpret_cast<const char*>(data + 6 + recordBytes), size - 6 - recordBytes);
    const RKString text(answer.c_str());
    size_t seen = 0;
    PLXWebPostAction::ForEachPair(text, [&](const RKString& name, const RKString& value) {
        seen += name.GetLength() + value.GetLength();
    });
    (void)PLXWebPostAction::DecodeAnswer(text.GetText());
    (void)seen;
    return 0;
}

// Stored colour and base fill records from publication data: any bytes
// must read without a crash, and what was read must write and read back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxFillColour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    RKInterfacePtr<RKGfxFillColour> fill;
    fill.Attach(new RKGfxFillColour());
    fill->SetCompactForm(data[0] & 1);
    RKByteCursor in(data + 1, size - 1);
    bool ok = fill->Read(in);
    if (in.GetRemaining() > size)
        std::abort();
    if (!ok)
        return 0;
    std::vector<uint8_t> out(size_t(fill->GetSize()));
    RKByteCursor writer(out.data(), out.size());
    if (!fill->Write(writer))
        std::abort();
    RKInterfacePtr<RKGfxFillColour> again;
    again.Attach(new RKGfxFillColour());
    again->SetCompactForm(data[0] & 1);
    size_t skip = (data[0] & 1) ? 0 : 5; // the owner reads size and kind of a file record
    RKByteCursor back(static_cast<const uint8_t*>(out.data() + skip), out.size() - skip);
    if (!again->Read(back) || again->GetColour() != fill->GetColour() || again->GetOpacity() != fill->GetOpacity())
        std::abort();
    return 0;
}

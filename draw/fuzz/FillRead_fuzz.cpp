// Stored fill records from publication data: any bytes must read without a
// crash, and what was read must write and read back. The first byte picks
// the kind (high nibble: 0 colour, 1 alpha, 2 alpha effect, 3 bump map)
// and the compact flag (bit 0).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"

namespace {

int AlphaRecord(const uint8_t* data, size_t size)
{
    RKInterfacePtr<RKGfxFillAlpha> fill;
    fill.Attach(new RKGfxFillAlpha());
    fill->SetCompactForm(data[0] & 1);
    RKByteCursor in(data + 1, size - 1);
    if (!fill->Read(in)) {
        if (fill->GetMode() != 0 || fill->GetHighThreshold() != 255 || fill->GetOpacity() != 255)
            std::abort(); // a damaged record leaves the defaults
        return 0;
    }
    std::vector<uint8_t> out(size_t(fill->GetSize()));
    RKByteCursor writer(out.data(), out.size());
    if (!fill->Write(writer))
        std::abort();
    RKInterfacePtr<RKGfxFillAlpha> again;
    again.Attach(new RKGfxFillAlpha());
    RKByteCursor back(static_cast<const uint8_t*>(out.data() + 5), out.size() - 5);
    if (!again->Read(back) || !again->IsEqual(fill.Get()) || again->GetSubModeValue() != fill->GetSubModeValue())
        std::abort();
    return 0;
}

// The effect fills store the base settings only.
template <typename Fill>
int BaseRecord(const uint8_t* data, size_t size)
{
    RKInterfacePtr<Fill> fill;
    fill.Attach(new Fill());
    RKByteCursor in(data + 1, size - 1);
    if (!fill->Read(in))
        return 0;
    std::vector<uint8_t> out(size_t(fill->GetSize()));
    RKByteCursor writer(out.data(), out.size());
    if (!fill->Write(writer))
        std::abort();
    RKInterfacePtr<Fill> again;
    again.Attach(new Fill());
    RKByteCursor back(static_cast<const uint8_t*>(out.data()), out.size());
    if (!again->Read(back) || again->GetOpacity() != fill->GetOpacity() ||
        again->GetStoredValue() != fill->GetStoredValue())
        std::abort();
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] >> 4) == 1)
        return AlphaRecord(data, size);
    if ((data[0] >> 4) == 2)
        return BaseRecord<RKGfxFillAlphaEffect>(data, size);
    if ((data[0] >> 4) == 3)
        return BaseRecord<RKGfxFillBumpMap>(data, size);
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

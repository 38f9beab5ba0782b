// Stored fill records from publication data: any bytes must read without a
// crash, and what was read must write and read back. The first byte picks
// the kind (high nibble: 0 colour, 1 alpha, 2 alpha effect, 3 bump map,
// 4 graduated) and the compact flag (bit 0). A graduated fill that reads is
// also drawn into a small surface at every depth, with and without an alpha
// plane, opaque and translucent.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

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

// One application for the whole run, with the libraries the brush needs.
RKTestApp& FuzzApp()
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp();
        for (IRKLibraryEntryPoint* e :
             {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            a->RegisterLibrary(e);
            e->Release();
        }
        return a;
    }();
    return *app;
}

void DrawEverywhere(RKGfxFillGraduated* fill)
{
    FuzzApp();
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    if (!brush)
        std::abort();
    RKInterfacePtr<IRKPolygon> polygon;
    polygon.Attach(new RKPolygon());
    RKInterfacePtr<IRKContour> contour;
    polygon->AddNewContour(contour, false);
    const float corners[5][2] = {{-1.5f, -0.5f}, {9.25f, 0.5f}, {7.5f, 6.75f}, {0.5f, 5.5f}, {-1.5f, -0.5f}};
    for (int i = 0; i < 5; ++i)
        contour->AddPoint(corners[i][0], corners[i][1], i == 0 ? 16 : 20);
    const uint8_t opacity = fill->GetOpacity();
    for (int depth : {15, 16, 24, 32})
        for (int plane = 0; plane < 2; ++plane)
            for (uint8_t o : {uint8_t(255), uint8_t(77)}) {
                RKInterfacePtr<RKDIBSurface> target;
                target.Attach(new RKDIBSurface(nullptr, nullptr));
                if (plane)
                    target->SetAlphaMode(1);
                if (!target->CreateWithDepth(RKRect(0, 0, 8, 6), depth))
                    continue;
                fill->SetOpacity(o);
                brush->FillTransformed(target.Get(), polygon.Get(), 0, nullptr, nullptr, nullptr, nullptr);
                target->Close();
            }
    fill->SetOpacity(opacity);
}

int GraduatedRecord(const uint8_t* data, size_t size)
{
    const uint8_t compact = data[0] & 1;
    RKInterfacePtr<RKGfxFillGraduated> fill;
    fill.Attach(new RKGfxFillGraduated());
    fill->SetCompactForm(compact);
    RKByteCursor in(data + 1, size - 1);
    if (!fill->Read(in)) {
        if (fill->GetStopCount() != 0 || fill->GetShape() != 9 || fill->GetRamp() || fill->GetOpacity() != 255)
            std::abort(); // a damaged record leaves the defaults
        return 0;
    }
    std::vector<uint8_t> out(size_t(fill->GetSize()));
    RKByteCursor writer(out.data(), out.size());
    if (!fill->Write(writer))
        std::abort();
    RKInterfacePtr<RKGfxFillGraduated> again;
    again.Attach(new RKGfxFillGraduated());
    again->SetCompactForm(compact);
    const size_t skip = compact ? 0 : 5; // the owner reads size and kind of a file record
    RKByteCursor back(static_cast<const uint8_t*>(out.data() + skip), out.size() - skip);
    if (!again->Read(back) || again->GetStopCount() != fill->GetStopCount() || again->GetShape() != fill->GetShape())
        std::abort();
    DrawEverywhere(fill.Get());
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
    if ((data[0] >> 4) == 4)
        return GraduatedRecord(data, size);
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

// Fuzz target: any bytes as a packed bitmap (header, colour table, rows)
// attached to a packed bitmap and to a bitmap surface, in place and copied;
// what checks is read pixel by pixel, converted and dithered.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKGfxUtil/RKPalette.h"
#include "rklib2/RKGfxUtil/RKPaletteDitherer.h"

namespace {

void ReadSome(const RKGfxPixelBuffer* b)
{
    int32_t w = b->rect.Width(), h = b->rect.Height();
    int32_t stepX = std::max(1, w / 64), stepY = std::max(1, h / 64);
    for (int32_t y = b->rect.top; y < b->rect.bottom; y += stepY) {
        for (int32_t x = b->rect.left; x < b->rect.right; x += stepX)
            b->GetPixel(x, y);
        b->GetPixel(b->rect.right - 1, y);
    }
    b->GetPixel(b->rect.right - 1, b->rect.bottom - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An aligned copy of exactly the bytes given.
    std::vector<uint8_t> block(data, data + size);
    const void* p = block.empty() ? nullptr : block.data();

    RKPackedDIB dib;
    if (dib.AttachPacked(p, block.size())) {
        int32_t w = dib.GetWidth(), h = std::abs(dib.GetHeight());
        for (int32_t y = 0; y < h; y += std::max(1, h / 32))
            for (int32_t x = 0; x < w; x += std::max(1, w / 32))
                dib.GetPixelColour(x, y);
        dib.GetPixelColour(w - 1, h - 1);
        if (dib.GetTotalSize() > block.size())
            std::abort();
        RKPackedDIB copy;
        if (!copy.CopyPacked(p, block.size()))
            std::abort();
        if (dib.GetBitsSize() <= (1u << 20)) {
            copy.ReplaceNearColours(0x808080, 20);
            copy.MakeBottomUp();
            RKPalette palette(dib.GetBitCount() <= 8 ? dib.GetBitmapInfo() : nullptr);
            RKPalette fallback;
            fallback.SetDefault16();
            RKPalette& use = palette.IsValid() && palette.GetCount() > 0 ? palette : fallback;
            RKPackedDIB target;
            if (target.Create(w, dib.GetHeight(), 4, nullptr) && w * int64_t(h) <= 4096)
                use.GetDitherer()->DitherToPalette(dib.GetBitmapInfo(), target.GetBitmapInfo(), dib.GetBits(),
                                                    target.GetBits());
        }
    }

    for (bool copy : {false, true}) {
        RKInterfacePtr<RKDIBSurface> surface;
        surface.Attach(new RKDIBSurface(nullptr, nullptr));
        if (p && surface->AttachBitmapInfo(static_cast<const RKSysBitmapInfo*>(p), copy, block.size())) {
            if (RKGfxPixelBuffer* b = surface->LockDib(surface->GetRect(), 1)) {
                ReadSome(b);
                surface->UnlockDib();
            }
            surface->GetPalette();
            uint32_t value;
            int32_t depth;
            surface->GetFirstPixel(&value, &depth);
            // Through the device contexts: the borrowed bits stretched onto a
            // small surface, whole and in parts.
            RKInterfacePtr<RKDIBSurface> target;
            target.Attach(new RKDIBSurface(nullptr, nullptr));
            if (target->CreateWithDepth(RKRect(0, 0, 16, 16), 32)) {
                const RKRect& r = surface->GetRect();
                RKRect part(r.left + r.Width() / 3, r.top + r.Height() / 3, r.right, r.bottom);
                surface->BlitThroughDC(target.Get(), r, RKRect(0, 0, 16, 16), RKRect(0, 0, 16, 16));
                surface->BlitThroughDC(target.Get(), part, RKRect(2, 3, 9, 15), RKRect(0, 0, 8, 8));
                if (RKGfxDC* dc = target->GetDC(false)) {
                    surface->DrawToDC(dc, part, RKRect(0, 0, 5, 7));
                    target->ReleaseDC();
                }
            }
            target->Close();
            // A surface shaped like the header, and a copy into it.
            if (uint64_t(surface->GetRect().Width()) * uint64_t(surface->GetRect().Height()) <= (1u << 20)) {
                RKInterfacePtr<IRKGfxSurface> clone;
                surface->Clone(clone);
                if (clone)
                    clone->Close();
            }
        }
        surface->Close();
    }
    return 0;
}

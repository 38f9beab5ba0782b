#include "imagefilters/MetafileRaster.h"

#include <cstring>

#include "imagefilters/FilterParams.h"
#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysMetaFile.h"
#include "platform/RKSysMetaHandleTable.h"
#include "platform/RKSysPalette.h"
#include "platform/RKSysScreenDC.h"

namespace MetafileRasterLocal {

constexpr uint16_t kRealizePalette = 0x0035, kSelectPalette = 0x0234;
constexpr size_t kLogPaletteBytes = 4 + 256 * 4;

// A logical palette of 256 entries made through a zero-filled global block,
// freed once the palette exists. fill writes the entries; null on failure.
template <class Fill>
RKSysPalette* MakePalette(Fill fill)
{
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GHND, kLogPaletteBytes);
    if (!block)
        return nullptr;
    auto* logical = static_cast<RKSysLogPalette*>(RKSysGlobalLock(block));
    RKSysPalette* palette = nullptr;
    if (logical) {
        logical->palVersion = 0x300;
        logical->palNumEntries = 256;
        fill(logical->palPalEntry);
        palette = RKSysPalette::CreatePalette(logical);
        RKSysGlobalUnlock(block);
    }
    RKSysGlobalFree(block);
    return palette;
}

uint16_t RasterBitCount(uint32_t bits)
{
    if (bits <= 1)
        return 1;
    if (bits <= 4)
        return 4;
    if (bits <= 8)
        return 8;
    return 24;
}

} // namespace MetafileRasterLocal

using namespace MetafileRasterLocal;

int MetafilePaletteProc(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size,
                        MetafilePaletteCapture* capture)
{
    uint16_t function = 0;
    if (record && size >= 6)
        std::memcpy(&function, record + 4, 2);
    if (function == kSelectPalette && size >= 8 && table && capture) {
        uint16_t index;
        std::memcpy(&index, record + 6, 2);
        RKSysGdiObject* object = table->Get(index);
        if (object && object->GetKind() == RKSysGdiObject::Kind::Palette)
            capture->selectedLast = static_cast<RKSysPalette*>(object);
    }
    RKSysMetaFile::PlayRecord(dc, table, record, size);
    // With no palette selected before it, a realization captures nothing.
    if (function == kRealizePalette && capture && capture->selectedLast) {
        const RKSysPalette* from = capture->selectedLast;
        RKSysPalette* made = MakePalette([from](RKSysPaletteEntry* entries) { from->GetEntries(0, 256, entries); });
        if (made) {
            RKSysGdiObject::DeleteObject(capture->captured);
            capture->captured = made;
        }
    }
    return 1;
}

uint16_t BitmapToPackedDib(const RKSysBitmap* bitmap, RKSysPalette* palette, RKSysHGLOBAL* result)
{
    if (!result)
        return kFilterBadParams;
    *result = nullptr;
    if (!bitmap)
        return kFilterBadParams;
    RKSysPalette* made = nullptr;
    if (!palette) {
        RKSysDC* screen = RKSysGetScreenDC();
        if (screen && screen->GetDeviceCaps(RKSYS_SIZEPALETTE) == 256) {
            made = MakePalette([screen](RKSysPaletteEntry* entries) {
                RKSysGetSystemPaletteEntries(screen, 0, 256, entries);
            });
            if (!made) {
                RKSysReleaseScreenDC(screen);
                return kFilterNoMemory;
            }
            palette = made;
        } else {
            palette = static_cast<RKSysPalette*>(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_PALETTE));
        }
        RKSysReleaseScreenDC(screen);
    }
    RKSysBitmapDesc desc{};
    bitmap->GetObject(&desc);
    const uint16_t bitCount = RasterBitCount(uint32_t(desc.bmPlanes) * desc.bmBitsPixel);
    const uint32_t colours = bitCount == 24 ? 0 : 1u << bitCount;
    const size_t stride = ((size_t(desc.bmWidth) * bitCount + 31) / 32) * 4;
    RKSysBitmapInfoHeader header{};
    header.biSize = 40;
    header.biWidth = desc.bmWidth;
    header.biHeight = desc.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = RKSYS_BI_RGB;
    header.biSizeImage = static_cast<uint32_t>(stride * size_t(desc.bmHeight));
    header.biClrUsed = colours;
    header.biClrImportant = colours;
    const size_t offset = 40 + 4 * size_t(colours);
    // Every row is written whole below (padding included), so only the
    // header and colour table start zeroed: not the pixels a second time.
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, offset + header.biSizeImage);
    auto* base = block ? static_cast<uint8_t*>(RKSysGlobalLock(block)) : nullptr;
    if (!base) {
        if (block)
            RKSysGlobalFree(block);
        RKSysGdiObject::DeleteObject(made);
        return kFilterNoMemory;
    }
    std::memset(base, 0, offset);
    std::memcpy(base, &header, 40);
    RKSysDC* screen = RKSysGetScreenDC();
    RKSysPalette* old = screen ? screen->SelectPalette(palette, false) : nullptr;
    if (screen)
        screen->RealizePalette();
    int rows = screen ? RKSysGetDIBits(screen, bitmap, 0, uint32_t(desc.bmHeight), base + offset,
                                       reinterpret_cast<RKSysBitmapInfo*>(base), RKSYS_DIB_RGB_COLORS)
                      : 0;
    if (rows == 0) {
        RKSysGlobalUnlock(block);
        RKSysGlobalFree(block);
        if (old)
            screen->SelectPalette(old, false);
        RKSysReleaseScreenDC(screen);
        RKSysGdiObject::DeleteObject(made);
        return kMetafileNoBits;
    }
    std::memcpy(base, &header, 40); // the same values again, whatever the call changed
    RKSysGlobalUnlock(block);
    if (old)
        screen->SelectPalette(old, false);
    RKSysReleaseScreenDC(screen);
    RKSysGdiObject::DeleteObject(made);
    *result = block;
    return kFilterOk;
}

uint16_t MetafileToBitmap(RKSysHMETAFILE metafile, const RKSysRect& frameIn, int32_t width, int32_t height,
                          RKSysHGLOBAL* result)
{
    if (!result)
        return kFilterBadParams;
    *result = nullptr;
    if (width < 1)
        width = 100;
    if (height < 1)
        height = 100;
    RKSysRect frame = frameIn;
    if (frame.right <= frame.left || frame.bottom <= frame.top) {
        frame.right = width;
        frame.bottom = height;
    }
    RKSysDC* screen = RKSysGetScreenDC();
    if (!screen)
        return kFilterNoMemory;
    const bool paletteDevice = (screen->GetDeviceCaps(RKSYS_RASTERCAPS) & RKSYS_RC_PALETTE) != 0;
    RKSysDC* memory = RKSysDC::CreateCompatibleDC(screen);
    const int saved = memory->SaveDC();
    RKSysBitmap* bitmap = RKSysBitmap::CreateCompatibleBitmap(screen, width, height);
    if (!bitmap) {
        memory->RestoreDC(saved);
        RKSysDC::DeleteDC(memory);
        RKSysReleaseScreenDC(screen);
        return kFilterNoMemory;
    }
    RKSysGdiObject* previous = memory->SelectObject(bitmap);
    memory->SetMapMode(RKSYS_MM_TEXT);
    memory->FillRect(RKSysRect{0, 0, width, height},
                     static_cast<RKSysBrush*>(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH)));
    memory->SetMapMode(RKSYS_MM_ANISOTROPIC);
    memory->SetWindowExtEx(frame.right - frame.left, frame.bottom - frame.top, nullptr);
    memory->SetViewportExtEx(width, height, nullptr);
    memory->SetWindowOrgEx(frame.left, frame.top, nullptr);
    MetafilePaletteCapture capture;
    std::shared_ptr<const RKSysMetaFile> records = RKSysGetMetaFile(metafile);
    if (records) {
        records->Play(memory);
        if (paletteDevice)
            records->Enumerate(memory, [&capture](RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record,
                                                  size_t size) {
                return MetafilePaletteProc(dc, table, record, size, &capture) != 0;
            });
    }
    if (previous)
        memory->SelectObject(previous);
    RKSysHGLOBAL dib = nullptr;
    uint16_t code = BitmapToPackedDib(bitmap, capture.captured, &dib);
    memory->RestoreDC(saved);
    RKSysDC::DeleteDC(memory);
    RKSysReleaseScreenDC(screen);
    RKSysGdiObject::DeleteObject(bitmap);
    RKSysGdiObject::DeleteObject(capture.captured);
    if (code != kFilterOk)
        return code;
    *result = dib;
    return kFilterOk;
}

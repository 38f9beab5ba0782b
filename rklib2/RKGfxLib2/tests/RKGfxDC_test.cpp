// The device-context wrapper over a 32-bit store and an 8-bit grey mask plane.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysEnhMetaFile.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysMetaFile.h"
#include "platform/RKSysPalette.h"
#include "platform/tests/MetafileWriter.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDCStateSaver.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace {

constexpr int kDCWidth = 160, kDCHeight = 80;

struct Fixture {
    std::vector<uint32_t> px = std::vector<uint32_t>(kDCWidth * kDCHeight, 0x808080);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), kDCWidth, kDCHeight, kDCWidth * 4);
    RKSysDC* mask = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysBitmap* plane = nullptr;
    RKSysGdiObject* oldPlane = nullptr;
    RKGfxDC* gfx = nullptr;

    explicit Fixture(bool withMask = true)
    {
        std::vector<uint8_t> info(40 + 1024);
        RKSysBitmapInfoHeader h{40, kDCWidth, -kDCHeight, 1, 8, 0, 0, 0, 0, 256, 0};
        std::memcpy(info.data(), &h, 40);
        for (int i = 0; i < 256; ++i) {
            RKSysRGBQuad q{uint8_t(i), uint8_t(i), uint8_t(i), 0};
            std::memcpy(info.data() + 40 + 4 * i, &q, 4);
        }
        plane = RKSysBitmap::CreateDIBSection(reinterpret_cast<RKSysBitmapInfo*>(info.data()), 0, nullptr);
        oldPlane = mask->SelectObject(plane);
        gfx = new RKGfxDC(dc, withMask ? mask : nullptr);
    }
    ~Fixture()
    {
        gfx->Release();
        mask->SelectObject(oldPlane);
        RKSysGdiObject::DeleteObject(plane);
        RKSysDC::DeleteDC(mask);
        RKSysDC::DeleteDC(dc);
    }
    uint32_t at(int x, int y) const { return px[y * kDCWidth + x] & 0xFFFFFF; }
    uint8_t m(int x, int y) const { return plane->Row(y)[x]; }
    int Count(uint32_t v) const
    {
        int n = 0;
        for (uint32_t p : px)
            n += (p & 0xFFFFFF) == v;
        return n;
    }
};

} // namespace

TEST(RKGfxDC, InterfaceAndReferences)
{
    Fixture f;
    void* p = nullptr;
    ASSERT_TRUE(f.gfx->QueryInterface(IID_IRKGfxDC, &p));
    EXPECT_EQ(p, static_cast<IRKGfxDC*>(f.gfx));
    static_cast<IRKGfxDC*>(p)->Release();
    ASSERT_TRUE(f.gfx->QueryInterface(IID_IRKUnknown, &p));
    static_cast<IRKUnknown*>(p)->Release();
    EXPECT_FALSE(f.gfx->QueryInterface(RKMakeGUID("{00000000-0000-0000-0000-000000000001}"), &p));
    EXPECT_EQ(f.gfx->GetDeviceCaps(RKSYS_LOGPIXELSY), 96);
}

TEST(RKGfxDC, OriginMovesShapesButNotArcsOrDrawText)
{
    Fixture f;
    f.gfx->SetOrigin(RKPoint(100, 50));
    f.gfx->SetPenColour(RKSysRGB(255, 0, 0));
    f.gfx->SetBrushColour(RKSysRGB(0, 255, 0));
    f.gfx->Rectangle(RKRect(100, 50, 110, 60));
    EXPECT_EQ(f.at(0, 0), 0xFF0000u);
    EXPECT_EQ(f.at(5, 5), 0x00FF00u);
    EXPECT_EQ(f.at(10, 10), 0x808080u);
    EXPECT_EQ(f.m(5, 5), 255);
    EXPECT_EQ(f.m(10, 10), 0);
    f.gfx->Arc(RKRect(100, 50, 110, 60), RKPoint(110, 55), RKPoint(110, 55));
    EXPECT_EQ(f.at(100, 55), 0xFF0000u); // in context coordinates
    f.gfx->DrawText("Hi", RKRect(100, 20, 160, 50), 0);
    int inked = 0;
    for (int y = 20; y < 50; ++y)
        for (int x = 100; x < 160; ++x)
            inked += f.at(x, y) == 0;
    EXPECT_GT(inked, 5);
}

TEST(RKGfxDC, MaskContextDrawsInWhite)
{
    Fixture f;
    f.gfx->SetPenColour(RKSysRGB(255, 0, 0));
    f.gfx->Line(0, 3, 10, 3);
    EXPECT_EQ(f.at(4, 3), 0xFF0000u);
    EXPECT_EQ(f.m(4, 3), 255);
    EXPECT_EQ(f.m(10, 3), 0);
    f.gfx->SetPixel(RKPoint(20, 20), RKSysRGB(1, 2, 3));
    EXPECT_EQ(f.m(20, 20), 255);
    f.gfx->ClearMaskPixel(RKPoint(20, 20));
    EXPECT_EQ(f.m(20, 20), 0);
    f.gfx->SetMaskRect(RKRect(30, 30, 32, 32));
    EXPECT_EQ(f.m(31, 31), 255);
    f.gfx->ClearMaskRect(RKRect(30, 30, 32, 32));
    EXPECT_EQ(f.m(31, 31), 0);
    // A point list holds the caller's values again after the call.
    f.gfx->SetOrigin(RKPoint(5, 5));
    RKPoint pts[3] = {RKPoint(10, 10), RKPoint(30, 10), RKPoint(20, 30)};
    f.gfx->Polygon(pts, 3);
    EXPECT_EQ(pts[0], RKPoint(10, 10));
    EXPECT_EQ(pts[2], RKPoint(20, 30));
}

TEST(RKGfxDC, FillRectKeepsTheBackgroundAndMarksTheMaskWhite)
{
    Fixture f;
    // Even with a black mask brush and a null mask pen, the fill is opaque.
    f.gfx->SetMaskBrush(false);
    f.gfx->SetMaskPen(false, 1, RKSYS_PS_NULL);
    f.gfx->FillRect(RKRect(2, 2, 6, 6), RKSysRGB(0, 0, 255));
    EXPECT_EQ(f.at(2, 2), 0xFFu);
    EXPECT_EQ(f.at(5, 5), 0xFFu);
    EXPECT_EQ(f.at(6, 6), 0x808080u);
    EXPECT_EQ(f.dc->GetBkColor(), RKSysRGB(0, 0, 255));
    EXPECT_EQ(f.m(2, 2), 255);
    EXPECT_EQ(f.m(5, 5), 255);
    EXPECT_EQ(f.m(6, 6), 0);
}

TEST(RKGfxDC, ClipRectangles)
{
    Fixture f;
    RKRect box;
    f.gfx->GetClipBox(box);
    EXPECT_TRUE(box.IsUnset());
    f.gfx->SetOrigin(RKPoint(10, 0));
    f.gfx->SetClipRect(RKRect(10, 0, 40, 40));
    f.gfx->SetClipRect(RKRect(30, 20, 60, 60));
    f.gfx->GetClipBox(box);
    EXPECT_EQ(box, RKRect(30, 20, 40, 40));
    f.gfx->FillRect(RKRect(0, 0, 160, 80), 0);
    EXPECT_EQ(f.Count(0), 10 * 20);
    // A real rectangle ending at -1 clips; only the unset one removes clipping.
    f.gfx->SetOrigin(RKPoint(0, 0));
    f.gfx->SetClipRect(RKRect(-10, 0, -1, 10));
    f.gfx->FillRect(RKRect(0, 0, 160, 80), RKSysRGB(255, 255, 255));
    EXPECT_EQ(f.Count(0xFFFFFF), 0);
    f.gfx->SetClipRect(RKRect(0, 0, -1, -1));
    f.gfx->GetClipBox(box);
    EXPECT_TRUE(box.IsUnset());
    f.gfx->FillRect(RKRect(0, 0, 160, 80), RKSysRGB(255, 255, 255));
    EXPECT_EQ(f.Count(0xFFFFFF), kDCWidth * kDCHeight);
    // A region moved by the origin.
    f.gfx->SetOrigin(RKPoint(-5, 0));
    RKGfxRegion region(RKRect(0, 0, 4, 4));
    f.gfx->SetClipRegion(region);
    f.gfx->FillRect(RKRect(-100, -100, 200, 200), 0);
    EXPECT_EQ(f.Count(0), 16);
    EXPECT_EQ(f.at(5, 0), 0u);
    f.gfx->GetClipBox(box);
    EXPECT_EQ(box, RKRect(0, 0, 4, 4));
}

TEST(RKGfxDC, StateSaverPutsOriginAndClipBack)
{
    Fixture f;
    {
        RKGfxDCStateSaver saver(f.gfx);
        f.gfx->SetOrigin(RKPoint(3, 3));
        f.gfx->SetClipRect(RKRect(0, 0, 5, 5));
    }
    RKPoint o;
    f.gfx->GetOrigin(o);
    EXPECT_EQ(o, RKPoint(0, 0));
    RKRect box;
    f.gfx->GetClipBox(box);
    EXPECT_TRUE(box.IsUnset());
    f.gfx->SetClipRect(RKRect(1, 1, 9, 9));
    {
        RKGfxDCStateSaver saver(f.gfx);
        f.gfx->ClearClip();
    }
    f.gfx->GetClipBox(box);
    EXPECT_EQ(box, RKRect(1, 1, 9, 9));
}

TEST(RKGfxDC, BltCopiesAndMarksTheDestinationMask)
{
    Fixture src, dst;
    src.gfx->FillRect(RKRect(0, 0, 4, 4), RKSysRGB(255, 0, 0));
    std::fill(dst.plane->Row(0), dst.plane->Row(0) + kDCWidth, 0);
    dst.gfx->FillRect(RKRect(0, 0, 160, 80), 0);
    dst.gfx->ClearMaskRect(RKRect(0, 0, 160, 80));
    src.gfx->Blt(dst.gfx, RKRect(4, 4, 4, 8), RKRect(0, 0, 4, 4)); // empty source: nothing at all
    EXPECT_EQ(dst.m(0, 0), 0);
    src.gfx->Blt(dst.gfx, RKRect(0, 0, 4, 4), RKRect(10, 10, 14, 14));
    EXPECT_EQ(dst.at(10, 10), 0xFF0000u);
    EXPECT_EQ(dst.at(14, 14), 0u);
    EXPECT_EQ(dst.m(13, 13), 255);
    src.gfx->Blt(dst.gfx, RKRect(0, 0, 4, 4), RKRect(20, 20, 28, 28)); // stretched
    EXPECT_EQ(dst.at(27, 27), 0xFF0000u);
    // The mask plane copied into the other mask.
    src.gfx->SetMaskRect(RKRect(0, 0, 2, 2));
    src.gfx->BltMask(dst.gfx, RKRect(0, 0, 4, 4), RKRect(40, 40, 44, 44), RKSYS_SRCCOPY);
    EXPECT_EQ(dst.m(40, 40), 255);
}

TEST(RKGfxDC, TextOutAndInvertedText)
{
    Fixture f;
    RKSysLogFontA lf{};
    lf.lfHeight = -16;
    std::strcpy(lf.lfFaceName, "Arial");
    f.gfx->CreateFont(lf);
    f.gfx->SetBkMode(RKSYS_TRANSPARENT);
    f.gfx->TextOut(0, 0, "XY", 0);
    EXPECT_EQ(f.Count(0x808080), kDCWidth * kDCHeight);
    RKSysSize size{-7, -7};
    f.gfx->TextOutInverted(0, 0, "XY", 0, &size);
    EXPECT_EQ(size.cx, -7);
    EXPECT_EQ(f.Count(0x808080), kDCWidth * kDCHeight);
    // The inverted text turns exactly the glyph pixels into their inverse.
    std::vector<uint32_t> before = f.px;
    f.gfx->TextOutInverted(5, 5, "XY", 2, &size);
    EXPECT_GT(size.cx, 0);
    std::vector<uint32_t> glyphs(kDCWidth * kDCHeight, 0x808080);
    RKSysDC* ref = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(glyphs.data()), kDCWidth, kDCHeight, kDCWidth * 4);
    ref->SelectObject(f.dc->GetFont());
    ref->SetBkMode(RKSYS_TRANSPARENT);
    ref->TextOut(5, 5, "XY", 2);
    int inverted = 0;
    for (int i = 0; i < kDCWidth * kDCHeight; ++i) {
        bool glyph = (glyphs[i] & 0xFFFFFF) == 0;
        uint32_t expect = glyph ? (~before[i] & 0xFFFFFF) : (before[i] & 0xFFFFFF);
        ASSERT_EQ(f.px[i] & 0xFFFFFF, expect) << i;
        inverted += glyph;
    }
    EXPECT_GT(inverted, 20);
    ref->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_SYSTEM_FONT));
    RKSysDC::DeleteDC(ref);
    RKSysTextMetricA tm{};
    f.gfx->GetTextMetrics(tm);
    EXPECT_EQ(size.cy, tm.tmHeight);
    RKRect r(0, 0, 1000, 0);
    f.gfx->MeasureText("one two", r);
    EXPECT_EQ(r.bottom, tm.tmHeight);
    f.gfx->ReleaseFont();
}

TEST(RKGfxDC, RasterModeIsRestoredToTheFirstSaved)
{
    Fixture f;
    f.gfx->SetROP2(RKSYS_R2_XORPEN);
    f.gfx->SetROP2(RKSYS_R2_NOT);
    EXPECT_EQ(f.dc->GetROP2(), RKSYS_R2_NOT);
    f.gfx->RestoreROP2();
    EXPECT_EQ(f.dc->GetROP2(), RKSYS_R2_COPYPEN);
}

TEST(RKGfxDC, PalettesOwnedAndBorrowed)
{
    Fixture f;
    std::vector<uint8_t> buf(4 + 4 * 4);
    auto* lp = reinterpret_cast<RKSysLogPalette*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 4;
    for (int i = 0; i < 4; ++i)
        lp->palPalEntry[i] = {uint8_t(i * 10), 0, 0, RKSysPalette::PC_RESERVED};
    f.gfx->CreatePalette(lp);
    RKSysPaletteEntry e[4] = {};
    RKSysPaletteEntry red{255, 0, 0, 0};
    f.gfx->SetPaletteEntries(1, 1, &red);
    f.gfx->GetPaletteEntries(0, 4, e);
    EXPECT_EQ(e[1].peRed, 255);
    EXPECT_EQ(e[3].peRed, 30);
    f.gfx->AnimatePalette(2, 1, &red);
    f.gfx->GetPaletteEntries(0, 4, e);
    EXPECT_EQ(e[2].peRed, 255);
    RKSysPalette* before = f.dc->GetPalette();
    f.gfx->RealizePalette();
    f.gfx->ReleasePalette();
    EXPECT_NE(f.dc->GetPalette(), before);
    EXPECT_EQ(static_cast<RKSysGdiObject*>(f.dc->GetPalette()), RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_PALETTE));
}

TEST(RKGfxDC, MetafileKeyColourDropsThatBrushOnBothContexts)
{
    auto emfBytes = RKTestMetafile::TwoShapesEmf("gfx_key.emf", 0x0000FF, 0x00FF00);
    auto emf = RKSysEnhMetaFile::Load(emfBytes.data(), emfBytes.size());
    auto wmfBytes = RKTestMetafile::TwoShapesWmf("gfx_key.wmf", 0x0000FF, 0x00FF00);
    auto wmf = RKSysMetaFile::Load(wmfBytes.data(), wmfBytes.size());
    ASSERT_TRUE(emf && wmf);
    for (int kind = 0; kind < 2; ++kind) {
        Fixture f;
        f.gfx->SetOrigin(RKPoint(-20, 0));
        f.gfx->SetMetaFileKeyColour(RKSysRGB(255, 0, 0));
        RKRect r(-20, 0, 80, 100);
        if (kind == 0)
            f.gfx->PlayEnhMetaFile(emf.get(), &r);
        else
            f.gfx->PlayMetaFile(wmf.get(), &r);
        // Played at (0, 0)-(100, 100) of the context. The keyed (red)
        // rectangle is outlined, not filled, here and in the mask.
        EXPECT_EQ(f.at(30, 30), 0x808080u) << kind;
        EXPECT_EQ(f.m(30, 30), 0) << kind;
        EXPECT_EQ(f.at(10, 10), 0u) << kind; // its black outline
        EXPECT_EQ(f.m(10, 10), 255) << kind;
        // The other brush fills, in white on the mask.
        EXPECT_EQ(f.at(75, 75), 0x00FF00u) << kind;
        EXPECT_EQ(f.m(75, 75), 255) << kind;
        // The context comes back as it was.
        EXPECT_EQ(f.dc->GetMapMode(), RKSYS_MM_TEXT);
        f.gfx->ClearMetaFileKeyColour();
        f.gfx->PlayEnhMetaFile(emf.get(), &r);
        EXPECT_EQ(f.at(30, 30), 0xFF0000u);
    }
}

TEST(RKGfxDC, ScrollClearsTheUncoveredMaskStrip)
{
    Fixture f;
    f.gfx->SetMaskRect(RKRect(0, 0, 10, 10));
    f.gfx->FillRect(RKRect(0, 0, 10, 1), 0);
    RKRect update;
    f.gfx->ScrollDC(RKRect(0, 0, 10, 10), RKPoint(0, 2), &update);
    EXPECT_EQ(update, RKRect(0, 0, 10, 2));
    EXPECT_EQ(f.at(0, 2), 0u);
    EXPECT_EQ(f.m(0, 0), 0);
    EXPECT_EQ(f.m(0, 5), 255);
}

TEST(RKGfxDC, AttachLetsGoOfWhatItOwned)
{
    // Run under the leak checker: the pens, brushes, font and clip made for
    // the first pair of contexts are freed when the wrapper moves on.
    Fixture f;
    RKSysLogFontA lf{};
    lf.lfHeight = -12;
    f.gfx->CreateFont(lf);
    f.gfx->SetPen(2, RKSysRGB(1, 2, 3), RKSYS_PS_SOLID);
    f.gfx->SetBrushColour(RKSysRGB(4, 5, 6));
    f.gfx->SetClipRect(RKRect(0, 0, 5, 5));
    f.gfx->Attach(f.dc, nullptr);
    // The old selections are still usable by the contexts that hold them.
    f.dc->Rectangle(0, 0, 10, 10);
    EXPECT_EQ(f.at(3, 3), 0x040506u); // the old clip (0, 0, 5, 5) still holds there
    EXPECT_EQ(f.at(0, 0), 0x010203u);
    f.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    f.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    f.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_SYSTEM_FONT));
    f.mask->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    f.mask->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    f.mask->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_SYSTEM_FONT));
}

TEST(RKGfxDC, DibTransfersThroughTheWrapper)
{
    Fixture f;
    uint32_t bits[4] = {0x000010, 0x000020, 0x000030, 0x000040}; // bottom-up 2x2
    RKSysBitmapInfo info{};
    info.bmiHeader = {40, 2, 2, 1, 32, 0, 0, 0, 0, 0, 0};
    f.gfx->SetOrigin(RKPoint(1, 1));
    f.gfx->StretchDIBits(RKRect(1, 1, 3, 3), RKRect(0, 0, 2, 2), &info, bits, RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY);
    EXPECT_EQ(f.at(0, 0), 0x30u);
    EXPECT_EQ(f.at(1, 1), 0x20u);
    EXPECT_EQ(f.m(1, 1), 255);
    f.gfx->SetDIBitsToDevice(RKRect(11, 1, 13, 3), RKRect(0, 0, 2, 2), &info, bits, RKSYS_DIB_RGB_COLORS);
    EXPECT_EQ(f.at(10, 0), 0x30u);
    f.gfx->PatBlt(21, 1, 2, 2, RKSYS_BLACKNESS);
    EXPECT_EQ(f.at(20, 0), 0u);
    EXPECT_EQ(f.m(21, 1), 255);
}

// A fill clipped to its own rectangle gives the same pixels, mask and clip
// afterwards as setting that clip, filling and clearing it, whatever state
// the contexts are in.
TEST(RKGfxDC, FillClippedToItsRectangleEqualsTheClipFillAndClear)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> prepare;
        bool withMask;
    };
    const std::vector<Case> cases = {
        {"plain", [](Fixture&) {}, true},
        {"no mask", [](Fixture&) {}, false},
        {"wrapper origin", [](Fixture& f) { f.gfx->SetOrigin(RKPoint(7, -3)); }, true},
        {"wrapper clip", [](Fixture& f) { f.gfx->SetClipRect(RKRect(20, 10, 90, 50)); }, true},
        {"window origin", [](Fixture& f) { f.dc->SetWindowOrgEx(5, 2, nullptr); }, true},
        {"viewport origin", [](Fixture& f) { f.dc->SetViewportOrgEx(-4, 6, nullptr); }, true},
        {"scaled",
         [](Fixture& f) {
             f.dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
             f.dc->SetWindowExtEx(2, 2, nullptr);
             f.dc->SetViewportExtEx(3, 3, nullptr);
         },
         true},
        {"context clip", [](Fixture& f) { f.dc->IntersectClipRect(30, 5, 120, 60); }, true},
        {"mask clip", [](Fixture& f) { f.mask->IntersectClipRect(0, 0, 50, 40); }, true},
    };
    const RKRect rects[] = {RKRect(10, 10, 60, 40), RKRect(-20, -5, 30, 30), RKRect(140, 60, 200, 120),
                            RKRect(40, 40, 40, 70), RKRect(50, 20, 30, 10)};
    for (const Case& c : cases)
        for (const RKRect& r : rects) {
            Fixture a(c.withMask), b(c.withMask);
            c.prepare(a);
            c.prepare(b);
            a.gfx->SetClipRect(r);
            a.gfx->FillRect(r, RKSysRGB(10, 200, 30));
            a.gfx->ClearClip();
            b.gfx->FillRectClippedToIt(r, RKSysRGB(10, 200, 30));
            // What is left clipped shows in a fill of everything after.
            for (Fixture* f : {&a, &b})
                f->gfx->FillRect(RKRect(-500, -500, 500, 500), RKSysRGB(1, 2, 3));
            const std::string where = std::string(c.name) + " " + std::to_string(r.left) + "," + std::to_string(r.top);
            EXPECT_EQ(a.px, b.px) << where;
            for (int y = 0; y < kDCHeight; ++y)
                ASSERT_EQ(std::memcmp(a.plane->Row(y), b.plane->Row(y), kDCWidth), 0) << where << " row " << y;
        }
}

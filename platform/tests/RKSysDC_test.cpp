// Device contexts: stores, memory contexts, objects, shapes, blits, clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysPalette.h"
#include "platform/RKSysPen.h"
#include "platform/RKSysPixelFill.h"
#include "platform/RKSysRegion.h"

namespace {

struct Store {
    int w, h;
    std::vector<uint32_t> px;
    std::vector<RKSysRect> changed;
    RKSysDC* dc;
    Store(int width, int height, uint32_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill)
    {
        dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), w, h, w * 4,
                                      [this](const RKSysRect& r) { changed.push_back(r); });
    }
    ~Store() { RKSysDC::DeleteDC(dc); }
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x] & 0xFFFFFF; }
    // Rows as strings: '#' where the pixel equals v.
    std::string Mask(uint32_t v) const
    {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                s += at(x, y) == v ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

RKSysBitmap* MakeDib(int w, int h, int bits, const std::vector<RKSysRGBQuad>& table = {}, bool topDown = true)
{
    std::vector<uint8_t> info(40 + 256 * 4, 0);
    RKSysBitmapInfoHeader hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = topDown ? -h : h;
    hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bits);
    hd.biClrUsed = uint32_t(table.size());
    std::memcpy(info.data(), &hd, 40);
    if (!table.empty())
        std::memcpy(info.data() + 40, table.data(), table.size() * 4);
    void* bitsPtr = nullptr;
    return RKSysBitmap::CreateDIBSection(reinterpret_cast<const RKSysBitmapInfo*>(info.data()), 0, &bitsPtr);
}

} // namespace

TEST(RKSysDCStore, FillRectReportsChangedAreaAndWritesBgrx)
{
    Store s(8, 6);
    RKSysBrush* red = RKSysBrush::CreateSolidBrush(RKSysRGB(255, 0, 0));
    ASSERT_TRUE(s.dc->FillRect({2, 1, 5, 3}, red));
    EXPECT_EQ(s.at(2, 1), 0xFF0000u); // BGRX word: red in bits 16-23
    EXPECT_EQ(s.at(4, 2), 0xFF0000u);
    EXPECT_EQ(s.at(5, 2), 0u);   // right edge exclusive
    EXPECT_EQ(s.at(4, 3), 0u);   // bottom edge exclusive
    ASSERT_EQ(s.changed.size(), 1u);
    EXPECT_EQ(s.changed[0], (RKSysRect{2, 1, 5, 3}));
    RKSysGdiObject::DeleteObject(red);
}

TEST(RKSysDCStore, DeviceOriginAndVisibleRegionPlaceAChildWindow)
{
    Store s(10, 10);
    s.dc->SetDeviceOrigin(3, 4);
    RKSysRegion visible(3, 4, 6, 6);
    s.dc->SetVisibleRegion(&visible);
    RKSysBrush* b = RKSysBrush::CreateSolidBrush(RKSysRGB(0, 0, 255));
    s.dc->FillRect({0, 0, 10, 10}, b);
    EXPECT_EQ(s.Mask(0xFF),
              "..........\n..........\n..........\n..........\n...###....\n...###....\n"
              "..........\n..........\n..........\n..........\n");
    ASSERT_EQ(s.changed.size(), 1u);
    EXPECT_EQ(s.changed[0], (RKSysRect{3, 4, 6, 6}));
    RKSysRect box;
    s.dc->GetClipBox(&box);
    EXPECT_EQ(box, (RKSysRect{0, 0, 3, 2}));
    RKSysGdiObject::DeleteObject(b);
}

TEST(RKSysDCMemory, StockMonoBitmapUntilADibIsSelected)
{
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    EXPECT_EQ(dc->GetDeviceCaps(RKSYS_BITSPIXEL), 1);
    EXPECT_EQ(dc->GetDeviceCaps(RKSYS_LOGPIXELSX), 96);
    RKSysBitmap* dib = MakeDib(4, 4, 32);
    ASSERT_NE(dib, nullptr);
    RKSysGdiObject* old = dc->SelectObject(dib);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(dc->GetDeviceCaps(RKSYS_BITSPIXEL), 32);
    EXPECT_EQ(dc->SetPixel(1, 1, RKSysRGB(1, 2, 3)), RKSysRGB(1, 2, 3));
    EXPECT_EQ(dc->GetPixel(1, 1), RKSysRGB(1, 2, 3));
    EXPECT_EQ(dc->GetPixel(4, 1), RKSYS_CLR_INVALID);
    // Deleting a selected bitmap keeps it until the context lets go.
    EXPECT_TRUE(RKSysGdiObject::DeleteObject(dib));
    EXPECT_EQ(dc->GetPixel(1, 1), RKSysRGB(1, 2, 3));
    dc->SelectObject(old);
    RKSysDC::DeleteDC(dc);
}

TEST(RKSysDCMemory, StockObjectsSurviveDeletion)
{
    RKSysGdiObject* pen = RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN);
    EXPECT_TRUE(RKSysGdiObject::DeleteObject(pen));
    EXPECT_EQ(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN), pen);
    EXPECT_EQ(static_cast<RKSysPen*>(pen)->GetColour(), 0u);
}

namespace {

// A one-pixel 32-bit DIB context.
struct Pixel1 {
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysBitmap* bm = MakeDib(1, 1, 32);
    RKSysGdiObject* old = dc->SelectObject(bm);
    ~Pixel1()
    {
        dc->SelectObject(old);
        RKSysGdiObject::DeleteObject(bm);
        RKSysDC::DeleteDC(dc);
    }
};

} // namespace

TEST(RKSysDCRop, AllRop3CodesFollowTheirTruthTables)
{
    // With P = 0xF0, S = 0xCC and D = 0xAA in every channel the result is
    // the operation's index itself.
    Pixel1 src, dst;
    src.dc->SetPixel(0, 0, RKSysRGB(0xCC, 0xCC, 0xCC));
    RKSysBrush* pattern = RKSysBrush::CreateSolidBrush(RKSysRGB(0xF0, 0xF0, 0xF0));
    dst.dc->SelectObject(pattern);
    for (uint32_t index = 0; index < 256; ++index) {
        dst.dc->SetPixel(0, 0, RKSysRGB(0xAA, 0xAA, 0xAA));
        ASSERT_TRUE(dst.dc->BitBlt(0, 0, 1, 1, src.dc, 0, 0, index << 16)) << index;
        uint8_t v = uint8_t(index);
        EXPECT_EQ(dst.dc->GetPixel(0, 0), RKSysRGB(v, v, v)) << "rop index " << index;
    }
    // The same through StretchBlt and, for source-free codes, PatBlt.
    for (uint32_t index : {0x00u, 0x05u, 0x0Fu, 0x50u, 0x55u, 0x5Au, 0xA0u, 0xAFu, 0xF0u, 0xF5u, 0xFAu, 0xFFu}) {
        dst.dc->SetPixel(0, 0, RKSysRGB(0xAA, 0xAA, 0xAA));
        dst.dc->PatBlt(0, 0, 1, 1, index << 16);
        uint8_t v = uint8_t(index);
        EXPECT_EQ(dst.dc->GetPixel(0, 0), RKSysRGB(v, v, v)) << "patblt " << index;
    }
    dst.dc->SetPixel(0, 0, RKSysRGB(0xAA, 0xAA, 0xAA));
    dst.dc->StretchBlt(0, 0, 1, 1, src.dc, 0, 0, 1, 1, 0x00E20746);
    EXPECT_EQ(dst.dc->GetPixel(0, 0), RKSysRGB(0xE2, 0xE2, 0xE2));
    dst.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    RKSysGdiObject::DeleteObject(pattern);
}

TEST(RKSysDCRop, SixteenRop2ModesOnLines)
{
    Store s(4, 1);
    RKSysPen* pen = RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, RKSysRGB(0xCC, 0xCC, 0xCC));
    s.dc->SelectObject(pen);
    for (int mode = RKSYS_R2_BLACK; mode <= RKSYS_R2_WHITE; ++mode) {
        s.px[0] = 0xAAAAAA;
        s.dc->SetROP2(mode);
        s.dc->MoveToEx(0, 0, nullptr);
        s.dc->LineTo(1, 0); // one pixel: the end point is left out
        uint32_t expect = 0;
        for (int bit = 0; bit < 8; ++bit) {
            int p = (0xCC >> bit) & 1, d = (0xAA >> bit) & 1;
            expect |= uint32_t(((mode - 1) >> ((p << 1) | d)) & 1) << bit;
        }
        EXPECT_EQ(s.at(0, 0), expect * 0x010101u) << "mode " << mode;
        EXPECT_EQ(s.at(1, 0), 0u);
    }
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    RKSysGdiObject::DeleteObject(pen);
}

TEST(RKSysDCShapes, RectanglePixelRules)
{
    struct Case {
        const char* name;
        int penStyle; // -1: null pen
        int width;
        const char* frame; // '#' pen, 'o' brush
    } cases[] = {
        {"one-pixel pen", RKSYS_PS_SOLID, 1,
         "......\n.####.\n.#oo#.\n.####.\n......\n"},
        {"null pen loses right and bottom", -1, 1,
         "......\n.ooo..\n.ooo..\n......\n......\n"},
        {"inside frame", RKSYS_PS_INSIDEFRAME, 2,
         "......\n.####.\n.####.\n.####.\n......\n"},
    };
    for (const Case& c : cases) {
        Store s(6, 5, 0x808080);
        RKSysPen* pen = c.penStyle < 0 ? nullptr : RKSysPen::CreatePen(uint32_t(c.penStyle), c.width, RKSysRGB(0, 0, 0));
        s.dc->SelectObject(pen ? static_cast<RKSysGdiObject*>(pen) : RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
        s.dc->Rectangle(1, 1, 5, 4);
        std::string got;
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x)
                got += s.at(x, y) == 0 ? '#' : s.at(x, y) == 0xFFFFFF ? 'o' : '.';
            got += '\n';
        }
        EXPECT_EQ(got, c.frame) << c.name;
        s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
        RKSysGdiObject::DeleteObject(pen);
    }
}

TEST(RKSysDCShapes, LinesLeaveOutTheirEndPointAndPolylinesJoin)
{
    Store s(6, 6);
    RKSysPen* pen = RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, RKSysRGB(255, 255, 255));
    s.dc->SelectObject(pen);
    s.dc->MoveToEx(0, 0, nullptr);
    s.dc->LineTo(4, 0);
    s.dc->LineTo(4, 3);
    RKSysPoint cp;
    s.dc->GetCurrentPositionEx(&cp);
    EXPECT_EQ(cp.x, 4);
    EXPECT_EQ(cp.y, 3);
    EXPECT_EQ(s.Mask(0xFFFFFF), "#####.\n....#.\n....#.\n......\n......\n......\n");
    Store d(5, 5);
    d.dc->SelectObject(pen);
    d.dc->MoveToEx(0, 0, nullptr);
    d.dc->LineTo(4, 4);
    EXPECT_EQ(d.Mask(0xFFFFFF), "#....\n.#...\n..#..\n...#.\n.....\n");
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    d.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    RKSysGdiObject::DeleteObject(pen);
}

TEST(RKSysDCShapes, EllipseIsSymmetricAndInsideItsBox)
{
    Store s(9, 7, 0x808080);
    s.dc->Ellipse(0, 0, 9, 7);
    std::string m = s.Mask(0x808080); // '#' = untouched
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(s.at(x, y), s.at(8 - x, y)) << x << "," << y;
            EXPECT_EQ(s.at(x, y), s.at(x, 6 - y)) << x << "," << y;
        }
    EXPECT_EQ(s.at(4, 3), 0xFFFFFFu); // brush inside
    EXPECT_EQ(s.at(4, 0), 0u);        // outline touches every edge of the box
    EXPECT_EQ(s.at(0, 3), 0u);
    EXPECT_EQ(s.at(0, 0), 0x808080u); // corners stay
    // The null-pen ellipse stays inside (0,0)-(8,6).
    Store n(10, 8, 0x808080);
    n.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
    n.dc->Ellipse(0, 0, 9, 7);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(n.at(8, y), 0x808080u);
        EXPECT_EQ(n.at(9, y), 0x808080u);
    }
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(n.at(x, 6), 0x808080u);
}

TEST(RKSysDCShapes, PolygonFillModes)
{
    // A pentagram: its centre is outside under ALTERNATE, inside under WINDING.
    RKSysPoint star[5] = {{20, 2}, {32, 38}, {2, 15}, {38, 15}, {8, 38}};
    for (int mode : {RKSYS_ALTERNATE, RKSYS_WINDING}) {
        Store s(41, 41, 0x808080);
        s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
        s.dc->SetPolyFillMode(mode);
        RKSysPoint copy[5];
        std::memcpy(copy, star, sizeof star);
        s.dc->Polygon(copy, 5);
        EXPECT_EQ(std::memcmp(copy, star, sizeof star), 0);
        EXPECT_EQ(s.at(20, 20), mode == RKSYS_WINDING ? 0xFFFFFFu : 0x808080u);
        EXPECT_EQ(s.at(20, 8), 0xFFFFFFu); // a point
    }
    // A square polygon fills up to, not including, its right and bottom edges.
    Store q(6, 6, 0x808080);
    q.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
    RKSysPoint sq[4] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    q.dc->Polygon(sq, 4);
    EXPECT_EQ(q.Mask(0xFFFFFF), "......\n.###..\n.###..\n.###..\n......\n......\n");
}

TEST(RKSysDCShapes, ArcsRunCounterClockwise)
{
    Store s(21, 21, 0x808080);
    RKSysPen* pen = RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, 0);
    s.dc->SelectObject(pen);
    // From the right (3 o'clock) to the top (12 o'clock): the upper right quarter.
    s.dc->Arc(0, 0, 21, 21, 30, 10, 10, -10);
    int upperRight = 0, others = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (s.at(x, y) == 0)
                (x >= 10 && y <= 10 ? upperRight : others)++;
    EXPECT_GT(upperRight, 10);
    EXPECT_EQ(others, 0);
    // A pie fills the wedge in the brush.
    Store p(21, 21, 0x808080);
    p.dc->Pie(0, 0, 21, 21, 30, 10, 10, -10);
    EXPECT_EQ(p.at(14, 6), 0xFFFFFFu);
    EXPECT_EQ(p.at(6, 14), 0x808080u);
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    RKSysGdiObject::DeleteObject(pen);
}

TEST(RKSysDCShapes, FloodFillStopsAtTheBorder)
{
    Store s(8, 8, 0xFFFFFF);
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_BRUSH));
    s.dc->Rectangle(1, 1, 6, 6); // black frame
    RKSysBrush* red = RKSysBrush::CreateSolidBrush(RKSysRGB(255, 0, 0));
    s.dc->SelectObject(red);
    EXPECT_TRUE(s.dc->FloodFill(3, 3, 0));
    EXPECT_EQ(s.Mask(0xFF0000), "........\n........\n..###...\n..###...\n..###...\n........\n........\n........\n");
    EXPECT_TRUE(s.dc->ExtFloodFill(0, 0, RKSysRGB(255, 255, 255), RKSYS_FLOODFILLSURFACE));
    EXPECT_EQ(s.at(7, 7), 0xFF0000u);
    EXPECT_EQ(s.at(1, 1), 0u);
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    RKSysGdiObject::DeleteObject(red);
}

TEST(RKSysDCShapes, HatchBrushesUseTheBackgroundMode)
{
    Store s(8, 8, 0x808080);
    RKSysBrush* hatch = RKSysBrush::CreateHatchBrush(RKSYS_HS_HORIZONTAL, 0);
    s.dc->SelectObject(hatch);
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
    s.dc->SetBkMode(RKSYS_TRANSPARENT);
    s.dc->Rectangle(0, 0, 9, 9);
    EXPECT_EQ(s.Mask(0), "........\n........\n........\n........\n########\n........\n........\n........\n");
    EXPECT_EQ(s.at(0, 0), 0x808080u);
    s.dc->SetBkMode(RKSYS_OPAQUE);
    s.dc->SetBkColor(RKSysRGB(0, 0, 255));
    s.dc->Rectangle(0, 0, 9, 9);
    EXPECT_EQ(s.at(0, 0), 0xFFu);
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    RKSysGdiObject::DeleteObject(hatch);
}

TEST(RKSysDCBlit, MonochromeSourcesTakeTextAndBackgroundColours)
{
    // One-bit device bitmap: bit 0 is drawn in the text colour, 1 in the background.
    const uint8_t bits[2] = {0xA0, 0}; // 1 0 1 0
    RKSysBitmap* mono = RKSysBitmap::CreateBitmap(4, 1, 1, 1, bits);
    ASSERT_TRUE(mono->IsMonoDDB());
    RKSysDC* mdc = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysGdiObject* old = mdc->SelectObject(mono);
    Store s(4, 1);
    s.dc->SetTextColor(RKSysRGB(255, 0, 0));
    s.dc->SetBkColor(RKSysRGB(0, 0, 255));
    s.dc->BitBlt(0, 0, 4, 1, mdc, 0, 0, RKSYS_SRCCOPY);
    EXPECT_EQ(s.at(0, 0), 0xFFu);
    EXPECT_EQ(s.at(1, 0), 0xFF0000u);
    // Colour to monochrome: the source's background colour becomes white.
    s.dc->SetBkColor(RKSysRGB(255, 0, 0));
    mdc->BitBlt(0, 0, 4, 1, s.dc, 0, 0, RKSYS_SRCCOPY);
    EXPECT_EQ(mdc->GetPixel(0, 0), 0u);
    EXPECT_EQ(mdc->GetPixel(1, 0), 0xFFFFFFu);
    mdc->SelectObject(old);
    RKSysGdiObject::DeleteObject(mono);
    RKSysDC::DeleteDC(mdc);
}

TEST(RKSysDCBlit, StretchIsNearestAndNegativeExtentsMirror)
{
    Store src(2, 1);
    src.px = {0x111111, 0x222222};
    Store dst(4, 2);
    dst.dc->StretchBlt(0, 0, 4, 2, src.dc, 0, 0, 2, 1, RKSYS_SRCCOPY);
    EXPECT_EQ(dst.px, (std::vector<uint32_t>{0x111111, 0x111111, 0x222222, 0x222222, 0x111111, 0x111111, 0x222222,
                                             0x222222}));
    dst.dc->StretchBlt(3, 0, -4, 1, src.dc, 0, 0, 2, 1, RKSYS_SRCCOPY);
    // Covers x + width .. x, exclusive of x itself.
    EXPECT_EQ(dst.at(0, 0), 0x222222u);
    EXPECT_EQ(dst.at(2, 0), 0x111111u);
    EXPECT_EQ(dst.at(3, 0), 0x222222u);
    // A negative source extent starts at its first pixel: the last column
    // back to the first mirrors the whole source.
    Store wide(3, 1);
    wide.px = {0x010101, 0x020202, 0x030303};
    Store flipped(3, 1);
    flipped.dc->StretchBlt(0, 0, 3, 1, wide.dc, 2, 0, -3, 1, RKSYS_SRCCOPY);
    EXPECT_EQ(flipped.px, (std::vector<uint32_t>{0x030303, 0x020202, 0x010101}));
}

TEST(RKSysDCBlit, OverlappingSelfBlitDoesNotSmear)
{
    Store s(6, 1);
    s.px = {1, 2, 3, 4, 5, 6};
    s.dc->BitBlt(1, 0, 5, 1, s.dc, 0, 0, RKSYS_SRCCOPY);
    EXPECT_EQ(s.px, (std::vector<uint32_t>{1, 1, 2, 3, 4, 5}));
    s.dc->BitBlt(0, 0, 5, 1, s.dc, 1, 0, RKSYS_NOTSRCCOPY);
    EXPECT_EQ(s.at(0, 0), 0xFFFFFEu);
}

TEST(RKSysDCBlit, DibTransfersMeasureBottomUpRowsFromTheBottom)
{
    // A bottom-up 2x4 DIB: stored first row is the bottom; row values 0..3 from the bottom.
    uint32_t bits[8];
    for (int r = 0; r < 4; ++r)
        bits[2 * r] = bits[2 * r + 1] = 0x10u * uint32_t(r + 1);
    RKSysBitmapInfo info{};
    info.bmiHeader = {40, 2, 4, 1, 32, RKSYS_BI_RGB, 0, 0, 0, 0, 0};
    Store s(2, 4);
    // Source rows 0-1 from the bottom: the two stored first rows.
    EXPECT_EQ(s.dc->StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, bits, &info, RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY), 4);
    EXPECT_EQ(s.at(0, 0), 0x20u); // upright: the higher of the two on top
    EXPECT_EQ(s.at(0, 1), 0x10u);
    EXPECT_EQ(s.at(0, 2), 0u);
    // SetDIBitsToDevice with a band of scan lines.
    Store t(2, 4);
    EXPECT_EQ(t.dc->SetDIBitsToDevice(0, 0, 2, 4, 0, 0, 0, 4, bits, &info, RKSYS_DIB_RGB_COLORS), 4);
    EXPECT_EQ(t.at(0, 0), 0x40u);
    EXPECT_EQ(t.at(0, 3), 0x10u);
    // Short buffers and bad headers fail without drawing.
    Store u(2, 4);
    EXPECT_EQ(u.dc->SetDIBitsToDevice(0, 0, 2, 4, 0, 0, 0, 4, bits, &info, RKSYS_DIB_RGB_COLORS, 16), 0);
    RKSysBitmapInfo bad = info;
    bad.bmiHeader.biBitCount = 7;
    EXPECT_EQ(u.dc->StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, bits, &bad, RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY), 0);
    EXPECT_EQ(u.at(0, 0), 0u);
}

TEST(RKSysDCBitmaps, EveryDepthRoundTripsItsColours)
{
    std::vector<RKSysRGBQuad> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    struct Case {
        int bits;
        std::vector<RKSysRGBQuad> table;
        RKSysColorRef in, out;
    } cases[] = {
        {1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, RKSysRGB(250, 250, 250), RKSysRGB(255, 255, 255)},
        {4, std::vector<RKSysRGBQuad>(grey.begin(), grey.begin() + 16), RKSysRGB(9, 9, 9), RKSysRGB(9, 9, 9)},
        {8, grey, RKSysRGB(255, 255, 255), RKSysRGB(255, 255, 255)},
        {8, grey, RKSysRGB(100, 102, 104), RKSysRGB(102, 102, 102)},
        {16, {}, RKSysRGB(255, 0, 0), RKSysRGB(255, 0, 0)},
        {16, {}, RKSysRGB(8, 16, 24), RKSysRGB(8, 16, 24)},
        {24, {}, RKSysRGB(1, 2, 3), RKSysRGB(1, 2, 3)},
        {32, {}, RKSysRGB(1, 2, 3), RKSysRGB(1, 2, 3)},
    };
    for (const Case& c : cases) {
        for (bool topDown : {true, false}) {
            RKSysBitmap* b = MakeDib(5, 3, c.bits, c.table, topDown);
            ASSERT_NE(b, nullptr) << c.bits;
            RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
            RKSysGdiObject* old = dc->SelectObject(b);
            dc->SetPixel(3, 2, c.in);
            EXPECT_EQ(dc->GetPixel(3, 2), c.out) << c.bits << " bits";
            EXPECT_EQ(dc->GetPixel(2, 2), dc->GetPixel(0, 0));
            // The bottom row is at the start of a bottom-up DIB's memory.
            RKSysDibSection ds;
            ASSERT_TRUE(b->GetObject(&ds));
            EXPECT_EQ(ds.dsBmih.biHeight, topDown ? -3 : 3);
            const uint8_t* mem = static_cast<const uint8_t*>(ds.dsBm.bmBits);
            const uint8_t* row2 = mem + (topDown ? 2 : 0) * ds.dsBm.bmWidthBytes;
            EXPECT_EQ(b->Row(2), row2);
            dc->SelectObject(old);
            RKSysGdiObject::DeleteObject(b);
            RKSysDC::DeleteDC(dc);
        }
    }
    // A white fill on a grey plane is index 255.
    RKSysBitmap* plane = MakeDib(4, 1, 8, grey);
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysGdiObject* old = dc->SelectObject(plane);
    RKSysRect all{0, 0, 4, 1};
    dc->FillRect(all, static_cast<RKSysBrush*>(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH)));
    EXPECT_EQ(plane->Row(0)[3], 255);
    dc->SelectObject(old);
    RKSysGdiObject::DeleteObject(plane);
    RKSysDC::DeleteDC(dc);
}

TEST(RKSysDCBitmaps, BitmapInfoChecks)
{
    struct Case {
        const char* name;
        int32_t w, h;
        uint16_t planes, bits;
        uint32_t comp, used;
    } bad[] = {
        {"zero width", 0, 4, 1, 32, 0, 0},      {"zero height", 4, 0, 1, 32, 0, 0},
        {"odd depth", 4, 4, 1, 12, 0, 0},       {"two planes", 4, 4, 2, 32, 0, 0},
        {"bit fields at 24", 4, 4, 1, 24, 3, 0}, {"rle", 4, 4, 1, 8, 1, 0},
        {"too wide", 40000, 4, 1, 32, 0, 0},    {"too big", 32768, 32768, 1, 32, 0, 0},
        {"int min height", 4, INT32_MIN, 1, 32, 0, 0},
    };
    for (const Case& c : bad) {
        std::vector<uint8_t> info(40 + 1024, 0);
        RKSysBitmapInfoHeader h{40, c.w, c.h, c.planes, c.bits, c.comp, 0, 0, 0, c.used, 0};
        std::memcpy(info.data(), &h, 40);
        if (c.comp == 3) {
            uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
            std::memcpy(info.data() + 40, masks, 12);
        }
        RKSysDibFormat f;
        EXPECT_FALSE(RKSysBitmap::ParseBitmapInfo(info.data(), info.size(), 0, &f)) << c.name;
    }
    // A colour table that runs past the given bytes.
    RKSysBitmapInfoHeader h{40, 4, 4, 1, 8, 0, 0, 0, 0, 256, 0};
    std::vector<uint8_t> shortInfo(40 + 100, 0);
    std::memcpy(shortInfo.data(), &h, 40);
    RKSysDibFormat f;
    EXPECT_FALSE(RKSysBitmap::ParseBitmapInfo(shortInfo.data(), shortInfo.size(), 0, &f));
    h.biClrUsed = 25;
    std::memcpy(shortInfo.data(), &h, 40);
    ASSERT_TRUE(RKSysBitmap::ParseBitmapInfo(shortInfo.data(), shortInfo.size(), 0, &f));
    EXPECT_EQ(f.colours.size(), 25u);
    EXPECT_EQ(f.headerBytes, 140u);
    EXPECT_EQ(f.stride, 4u);
}

TEST(RKSysDCClip, ClipRegionsAndRectangles)
{
    Store s(10, 4);
    RKSysRegion a(0, 0, 4, 4), b(6, 0, 10, 2), both;
    both.Combine(a, b, RKSysRegion::RGN_OR);
    EXPECT_EQ(s.dc->SelectClipRgn(&both), RKSysRegion::COMPLEXREGION);
    s.dc->ExcludeClipRect(1, 1, 3, 3);
    s.dc->IntersectClipRect(0, 0, 9, 4);
    RKSysBrush* w = static_cast<RKSysBrush*>(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    s.dc->FillRect({0, 0, 10, 4}, w);
    EXPECT_EQ(s.Mask(0xFFFFFF), "####..###.\n#..#..###.\n#..#......\n####......\n");
    RKSysRect box;
    s.dc->GetClipBox(&box);
    EXPECT_EQ(box, (RKSysRect{0, 0, 9, 4}));
    // SaveDC/RestoreDC bring the clip back; null removes it.
    int level = s.dc->SaveDC();
    s.dc->SelectClipRgn(nullptr);
    s.dc->GetClipBox(&box);
    EXPECT_EQ(box, (RKSysRect{0, 0, 10, 4}));
    EXPECT_TRUE(s.dc->RestoreDC(level));
    s.dc->GetClipBox(&box);
    EXPECT_EQ(box, (RKSysRect{0, 0, 9, 4}));
    EXPECT_FALSE(s.dc->RestoreDC(5));
}

TEST(RKSysDCClip, ScrollMovesPixelsAndReportsTheUncoveredStrip)
{
    Store s(4, 4);
    for (int i = 0; i < 16; ++i)
        s.px[i] = uint32_t(i);
    RKSysRect r{0, 0, 4, 4}, update;
    RKSysRegion rgn;
    ASSERT_TRUE(s.dc->ScrollDC(0, -1, &r, &r, &rgn, &update));
    EXPECT_EQ(s.at(0, 0), 4u);
    EXPECT_EQ(s.at(3, 2), 15u);
    EXPECT_EQ(update, (RKSysRect{0, 3, 4, 4}));
}

TEST(RKSysDCMapping, AnisotropicScalesShapes)
{
    Store s(8, 8);
    s.dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
    s.dc->SetWindowExtEx(100, 100, nullptr);
    s.dc->SetViewportExtEx(8, 8, nullptr);
    s.dc->SetViewportOrgEx(0, 0, nullptr);
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
    s.dc->Rectangle(0, 0, 51, 51); // to device (0,0)-(4,4), less the pen-free edge
    EXPECT_EQ(s.at(2, 2), 0xFFFFFFu);
    EXPECT_EQ(s.at(3, 3), 0u);
    RKSysPoint p{50, 100};
    s.dc->LPtoDP(&p, 1);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 8);
}

TEST(RKSysDCShapes, RoundRectChordBezierAndDashes)
{
    // A round rectangle loses its corners but keeps its edge middles.
    Store r(20, 12, 0x808080);
    r.dc->RoundRect(0, 0, 20, 12, 8, 8);
    EXPECT_EQ(r.at(0, 0), 0x808080u);
    EXPECT_EQ(r.at(19, 11), 0x808080u);
    EXPECT_EQ(r.at(10, 0), 0u);
    EXPECT_EQ(r.at(0, 6), 0u);
    EXPECT_EQ(r.at(10, 6), 0xFFFFFFu);
    // A chord from 3 o'clock to 9 o'clock fills the upper half only.
    Store c(21, 21, 0x808080);
    c.dc->Chord(0, 0, 21, 21, 30, 10, -10, 10);
    EXPECT_EQ(c.at(10, 4), 0xFFFFFFu);
    EXPECT_EQ(c.at(10, 16), 0x808080u);
    // A Bezier passes through both ends, including the last.
    Store b(30, 30);
    RKSysPen* white = RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, RKSysRGB(255, 255, 255));
    b.dc->SelectObject(white);
    RKSysPoint bz[4] = {{1, 1}, {28, 1}, {1, 28}, {28, 28}};
    EXPECT_TRUE(b.dc->PolyBezier(bz, 4));
    EXPECT_EQ(b.at(1, 1), 0xFFFFFFu);
    EXPECT_EQ(b.at(28, 28), 0xFFFFFFu);
    EXPECT_FALSE(b.dc->PolyBezier(bz, 3));
    b.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    RKSysGdiObject::DeleteObject(white);
    // Dotted pens: three on, three off; the gaps in the background colour when opaque.
    Store d(12, 1, 0x808080);
    RKSysPen* dot = RKSysPen::CreatePen(RKSYS_PS_DOT, 1, 0);
    d.dc->SelectObject(dot);
    d.dc->SetBkMode(RKSYS_TRANSPARENT);
    d.dc->MoveToEx(0, 0, nullptr);
    d.dc->LineTo(12, 0);
    EXPECT_EQ(d.Mask(0), "###...###...\n");
    d.dc->SetBkMode(RKSYS_OPAQUE);
    d.dc->SetBkColor(RKSysRGB(0, 0, 255));
    d.dc->MoveToEx(0, 0, nullptr);
    d.dc->LineTo(12, 0);
    EXPECT_EQ(d.Mask(0xFF), "...###...###\n");
    d.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    RKSysGdiObject::DeleteObject(dot);
}

TEST(RKSysDCBitmaps, CompatibleBitmapsFollowTheContext)
{
    RKSysDC* mem = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysBitmap* mono = RKSysBitmap::CreateCompatibleBitmap(mem, 8, 8); // stock 1x1 monochrome selected
    EXPECT_TRUE(mono->IsMonoDDB());
    std::vector<RKSysRGBQuad> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    RKSysBitmap* plane = MakeDib(4, 4, 8, grey);
    RKSysGdiObject* old = mem->SelectObject(plane);
    RKSysBitmap* like = RKSysBitmap::CreateCompatibleBitmap(mem, 3, 3);
    EXPECT_EQ(like->GetBitCount(), 8);
    EXPECT_EQ(like->GetColourTable()[200].rgbRed, 200);
    RKSysBitmap* screen = RKSysBitmap::CreateCompatibleBitmap(nullptr, 3, 3);
    EXPECT_EQ(screen->GetBitCount(), 32);
    mem->SelectObject(old);
    for (RKSysBitmap* b : {mono, plane, like, screen})
        RKSysGdiObject::DeleteObject(b);
    RKSysDC::DeleteDC(mem);
}

TEST(RKSysDCMemory, BitmapSelectionRules)
{
    RKSysBitmap* b = MakeDib(2, 2, 32);
    RKSysDC* one = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysDC* two = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysGdiObject* old = one->SelectObject(b);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(two->SelectObject(b), nullptr); // one context at a time
    Store s(2, 2);
    EXPECT_EQ(s.dc->SelectObject(b), nullptr); // a store keeps its pixels
    one->SelectObject(old);
    EXPECT_NE(two->SelectObject(b), nullptr);
    two->SelectObject(old);
    RKSysGdiObject::DeleteObject(b);
    RKSysDC::DeleteDC(one);
    RKSysDC::DeleteDC(two);
}

TEST(RKSysDCMemory, PaletteIndexColoursAndAnimation)
{
    std::vector<uint8_t> buf(4 + 3 * 4);
    auto* lp = reinterpret_cast<RKSysLogPalette*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    lp->palPalEntry[0] = {10, 20, 30, 0};
    lp->palPalEntry[1] = {40, 50, 60, RKSysPalette::PC_RESERVED};
    lp->palPalEntry[2] = {70, 80, 90, 0};
    RKSysPalette* pal = RKSysPalette::CreatePalette(lp);
    ASSERT_NE(pal, nullptr);
    Store s(2, 1);
    RKSysPalette* old = s.dc->SelectPalette(pal, false);
    EXPECT_EQ(s.dc->RealizePalette(), 3);
    s.dc->SetPixel(0, 0, RKSysPaletteIndex(1));
    EXPECT_EQ(s.dc->GetPixel(0, 0), RKSysRGB(40, 50, 60));
    RKSysPaletteEntry e[2] = {{1, 1, 1, 0}, {2, 2, 2, 0}};
    EXPECT_TRUE(pal->Animate(1, 2, e));
    RKSysPaletteEntry got[3];
    pal->GetEntries(0, 3, got);
    EXPECT_EQ(got[1].peRed, 1);  // reserved: animated
    EXPECT_EQ(got[2].peRed, 70); // not reserved: kept
    EXPECT_EQ(pal->GetNearestPaletteIndex(RKSysRGB(69, 80, 91)), 2u);
    lp->palVersion = 0x200;
    EXPECT_EQ(RKSysPalette::CreatePalette(lp), nullptr);
    s.dc->SelectPalette(old, false);
    RKSysGdiObject::DeleteObject(pal);
}

namespace {

// A 24-bit top-down picture in a buffer of exactly its size, so a read past
// its last pixel is seen by the sanitizer.
struct Picture24 {
    int w, h;
    std::vector<uint8_t> bytes;
    RKSysBitmapInfo info{};
    Picture24(int width, int height, uint32_t seed) : w(width), h(height)
    {
        const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
        bytes.resize(stride * size_t(h));
        for (auto& b : bytes)
            b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        info.bmiHeader = {40, w, -h, 1, 24, RKSYS_BI_RGB, 0, 0, 0, 0, 0};
    }
    uint32_t At(int x, int y) const
    {
        const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
        const uint8_t* p = &bytes[size_t(y) * stride + size_t(x) * 3];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
};

// Nearest sampling at pixel centres, written out plainly: destination
// column i of width dw takes source column ((2i + 1) sw) / (2 dw), counted
// from the far end when the two extents' signs differ.
int64_t NearestColumn(int64_t i, int64_t dw, int64_t sw)
{
    const int64_t c = ((2 * i + 1) * std::abs(sw)) / (2 * std::abs(dw));
    return (dw < 0) != (sw < 0) ? std::abs(sw) - 1 - c : c;
}

TEST(RKSysDCBlit, StretchedPictureRowsMatchNearestSampling)
{
    struct Case {
        int x, y, dw, dh, sx, sy, sw, sh;
    };
    // Enlarged and reduced, mirrored either way, partly outside the target,
    // and one after another so no column map is reused wrongly.
    const Case cases[] = {
        {0, 0, 64, 40, 0, 0, 19, 13},   {-7, 3, 70, 30, 2, 1, 17, 9},   {5, -4, 33, 50, 0, 0, 19, 13},
        {60, 0, -61, 40, 0, 0, 19, 13}, {0, 39, 64, -40, 3, 2, 16, 11}, {2, 2, 9, 7, 0, 0, 19, 13},
        {0, 0, 64, 40, 18, 0, -19, 13}, {10, 5, 40, 1, 0, 12, 19, 1},   {10, 6, 40, 1, 0, 11, 19, 1},
        // Reductions whose stepped remainder lands exactly on a carry, and
        // two rows that differ only in where the source starts.
        {1, 1, 3, 2, 0, 0, 4, 3},       {0, 0, 12, 8, 0, 0, 16, 12},    {10, 5, 40, 1, 0, 12, 16, 1},
        {10, 6, 40, 1, 3, 11, 16, 1},   {0, 9, 40, 1, -2, 4, 30, 1},    {0, 10, 40, 1, -5, 4, 30, 1},
        // Runs of one to four and of many columns, ending at the row's end.
        {0, 0, 64, 40, 0, 0, 5, 4},     {3, 0, 61, 40, 1, 0, 7, 13},    {0, 0, 38, 13, 0, 0, 19, 13},
        {0, 0, 57, 26, 0, 0, 19, 13},   {1, 0, 63, 40, 0, 0, 1, 13},
    };
    const Picture24 picture(19, 13, 7);
    for (const Case& c : cases) {
        Store s(64, 40, 0x123456);
        ASSERT_GT(s.dc->StretchDIBits(c.x, c.y, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, picture.bytes.data(), &picture.info,
                                      RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY, picture.bytes.size()),
                  0);
        const int left = c.dw < 0 ? c.x + c.dw : c.x, top = c.dh < 0 ? c.y + c.dh : c.y;
        int wrong = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                uint32_t want = 0x123456;
                const int i = x - left, j = y - top;
                if (i >= 0 && i < std::abs(c.dw) && j >= 0 && j < std::abs(c.dh)) {
                    const int64_t col = c.sw < 0 ? c.sx + c.sw + 1 + NearestColumn(i, c.dw, c.sw)
                                                 : c.sx + NearestColumn(i, c.dw, c.sw);
                    const int64_t row = c.sh < 0 ? c.sy + c.sh + 1 + NearestColumn(j, c.dh, c.sh)
                                                 : c.sy + NearestColumn(j, c.dh, c.sh);
                    if (col >= 0 && col < picture.w && row >= 0 && row < picture.h)
                        want = picture.At(int(col), int(row));
                }
                wrong += s.at(x, y) != want;
            }
        EXPECT_EQ(wrong, 0) << c.x << " " << c.y << " " << c.dw << " " << c.dh << " " << c.sx << " " << c.sy << " "
                            << c.sw << " " << c.sh;
    }
}

} // namespace

// Square-cornered rectangles are painted as blocks: every size, pen and
// brush, under a clip of two rectangles, gives the pixels of the GDI rule
// (a pen-free rectangle loses its right column and bottom row; a one-pixel
// pen takes the boundary; an inside-frame pen a band of its width).
TEST(RKSysDCShapes, RectanglesUnderAClipFollowTheFrameRule)
{
    struct Case {
        int penStyle, width;
        bool brush;
    } pens[] = {{-1, 1, true}, {RKSYS_PS_SOLID, 1, true}, {RKSYS_PS_SOLID, 1, false},
                {RKSYS_PS_INSIDEFRAME, 2, true}, {RKSYS_PS_INSIDEFRAME, 3, false}};
    const RKSysRect boxes[] = {{3, 3, 4, 4}, {3, 3, 5, 5}, {2, 1, 4, 9}, {1, 2, 9, 6}, {0, 0, 12, 10}, {-3, -2, 7, 14}};
    RKSysRegion a(0, 0, 12, 4), b(2, 5, 10, 10), clip;
    clip.Combine(a, b, RKSysRegion::RGN_OR);
    for (const Case& c : pens)
        for (const RKSysRect& box : boxes) {
            SCOPED_TRACE(std::to_string(c.penStyle) + " " + std::to_string(box.left) + "," + std::to_string(box.top) +
                         "," + std::to_string(box.right) + "," + std::to_string(box.bottom));
            Store s(12, 10, 0x808080);
            RKSysPen* pen =
                c.penStyle < 0 ? nullptr : RKSysPen::CreatePen(uint32_t(c.penStyle), c.width, RKSysRGB(0, 0, 0));
            s.dc->SelectObject(pen ? static_cast<RKSysGdiObject*>(pen) : RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
            s.dc->SelectObject(RKSysGdiObject::GetStockObject(c.brush ? RKSYS_WHITE_BRUSH : RKSYS_NULL_BRUSH));
            s.dc->SelectClipRgn(&clip);
            s.dc->Rectangle(box.left, box.top, box.right, box.bottom);
            std::string got, want;
            for (int y = 0; y < s.h; ++y) {
                for (int x = 0; x < s.w; ++x) {
                    got += s.at(x, y) == 0 ? '#' : s.at(x, y) == 0xFFFFFF ? 'o' : '.';
                    const int r = c.penStyle < 0 ? box.right - 1 : box.right, bt = c.penStyle < 0 ? box.bottom - 1
                                                                                                 : box.bottom;
                    const bool inside = x >= box.left && x < r && y >= box.top && y < bt;
                    const int edge = std::min(std::min(x - box.left, r - 1 - x), std::min(y - box.top, bt - 1 - y));
                    char p = '.';
                    if (inside && clip.PtInRegion(x, y))
                        p = c.penStyle >= 0 && edge < c.width ? '#' : c.brush ? 'o' : '.';
                    want += p;
                }
                got += '\n';
                want += '\n';
            }
            EXPECT_EQ(got, want);
            s.dc->SelectClipRgn(nullptr);
            s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
            s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
            RKSysGdiObject::DeleteObject(pen);
        }
}

// A pen and brush of the same colour fill the whole box, the frame included,
// under the clip; a different brush keeps the frame in the pen's colour.
TEST(RKSysDCShapes, ARectangleOfOneColourFillsItsBox)
{
    const struct {
        RKSysColorRef brush;
        const char* green;
    } cases[] = {
        {RKSysRGB(0, 255, 0), "........\n.######.\n.######.\n.######.\n.######.\n........\n........\n"},
        {RKSysRGB(0, 0, 255), "........\n.######.\n.#......\n.#......\n.######.\n........\n........\n"},
    };
    RKSysRegion clip(0, 0, 7, 6);
    for (const auto& c : cases) {
        Store s(8, 7, 0x808080);
        RKSysPen* pen = RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, RKSysRGB(0, 255, 0));
        RKSysBrush* brush = RKSysBrush::CreateSolidBrush(c.brush);
        s.dc->SelectObject(pen);
        s.dc->SelectObject(brush);
        s.dc->SelectClipRgn(&clip);
        s.dc->Rectangle(1, 1, 8, 5);
        EXPECT_EQ(s.Mask(0x00FF00), c.green);
        s.dc->SelectClipRgn(nullptr);
        s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
        s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
        RKSysGdiObject::DeleteObject(pen);
        RKSysGdiObject::DeleteObject(brush);
    }
}

// Solid rectangles are stored a block at a time at 32 and 8 bits: the bytes
// equal those the per-pixel path writes when the inverted colour is drawn
// inverted (R2_NOTCOPYPEN), for random boxes, pens and clips.
TEST(RKSysDCShapes, SolidBlocksEqualThePerPixelPath)
{
    std::vector<RKSysRGBQuad> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    uint32_t seed = 64;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int bits : {32, 8})
        for (int trial = 0; trial < 40; ++trial) {
            const int w = 29 + next(12), h = 23;
            RKSysRegion clip(next(6), next(6), w - next(6), h - next(6));
            if (trial % 3 == 1) {
                RKSysRegion second(next(w), 10, w, 19), both;
                both.Combine(clip, second, RKSysRegion::RGN_OR);
                clip.Combine(both, both, RKSysRegion::RGN_COPY);
            }
            struct Shape {
                RKSysRect box;
                int penWidth; // 0: no pen
                uint8_t pen, brush;
            } shapes[6];
            for (Shape& s : shapes) {
                const int l = next(w + 6) - 3, t = next(h + 6) - 3;
                s = {{l, t, l + next(24), t + next(20)}, next(4), uint8_t(next(256)), uint8_t(next(256))};
                if (trial % 4 == 0)
                    s.brush = s.pen; // one colour: the box as one block
            }
            std::vector<std::vector<uint8_t>> out;
            for (bool inverted : {false, true}) {
                RKSysBitmap* b = MakeDib(w, h, bits, bits == 8 ? grey : std::vector<RKSysRGBQuad>{});
                ASSERT_NE(b, nullptr);
                RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
                RKSysGdiObject* old = dc->SelectObject(b);
                dc->SelectClipRgn(&clip);
                dc->SetROP2(inverted ? RKSYS_R2_NOTCOPYPEN : RKSYS_R2_COPYPEN);
                for (const Shape& s : shapes) {
                    auto colour = [&](uint8_t v) {
                        const uint8_t c = inverted ? uint8_t(255 - v) : v;
                        return bits == 8 ? RKSysRGB(c, c, c) : RKSysRGB(c, uint8_t(c ^ 0x5A), uint8_t(255 - c));
                    };
                    RKSysPen* pen = s.penWidth ? RKSysPen::CreatePen(RKSYS_PS_SOLID, s.penWidth, colour(s.pen)) : nullptr;
                    RKSysBrush* brush = RKSysBrush::CreateSolidBrush(colour(s.brush));
                    dc->SelectObject(pen ? static_cast<RKSysGdiObject*>(pen)
                                         : RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
                    dc->SelectObject(brush);
                    dc->Rectangle(s.box.left, s.box.top, s.box.right, s.box.bottom);
                    dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
                    dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
                    RKSysGdiObject::DeleteObject(pen);
                    RKSysGdiObject::DeleteObject(brush);
                }
                std::vector<uint8_t> bytes;
                for (int y = 0; y < h; ++y)
                    bytes.insert(bytes.end(), b->Row(y), b->Row(y) + w * bits / 8);
                if (bits == 32)
                    for (size_t i = 3; i < bytes.size(); i += 4)
                        bytes[i] = 0; // the padding byte is no colour
                out.push_back(bytes);
                dc->SelectClipRgn(nullptr);
                dc->SelectObject(old);
                RKSysGdiObject::DeleteObject(b);
                RKSysDC::DeleteDC(dc);
            }
            ASSERT_EQ(out[0], out[1]) << bits << " bits, trial " << trial;
        }
}

// Rectangles drawn together under one pen and brush give the pixels and
// the change reports of the same rectangles drawn one by one: seeded boxes
// (turned round, empty, off the store) under every kind of pen and brush,
// the mixing rules, a scaling map and clips.
TEST(RKSysDCShapes, RectanglesTogetherDrawAsEachAlone)
{
    uint32_t seed = 97;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int trial = 0; trial < 120; ++trial) {
        const int w = 37, h = 29;
        std::vector<RKSysRect> boxes(size_t(1 + next(9)));
        for (RKSysRect& b : boxes) {
            const int l = next(w + 10) - 5, t = next(h + 10) - 5;
            b = {l, t, l + next(20) - 3, t + next(16) - 3};
        }
        const int penKind = trial % 5, brushKind = (trial / 5) % 3;
        const uint32_t penColour = RKSysRGB(uint8_t(next(256)), 40, 200), brushColour = RKSysRGB(9, uint8_t(next(256)), 77);
        RKSysRegion clip(next(5), next(5), w - next(5), h - next(5));
        std::vector<std::string> pictures;
        std::vector<std::vector<RKSysRect>> reports;
        for (bool together : {false, true}) {
            Store s(w, h, 0x00102030);
            RKSysPen* pen = penKind == 1   ? RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, penColour)
                            : penKind == 2 ? RKSysPen::CreatePen(RKSYS_PS_SOLID, 3, penColour)
                            : penKind == 3 ? RKSysPen::CreatePen(RKSYS_PS_DASH, 1, penColour)
                            : penKind == 4 ? RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, brushColour)
                                           : nullptr;
            RKSysBrush* brush = brushKind == 1 ? RKSysBrush::CreateSolidBrush(brushColour)
                                : brushKind == 2 ? RKSysBrush::CreateHatchBrush(RKSYS_HS_DIAGCROSS, brushColour)
                                                 : nullptr;
            s.dc->SelectObject(pen ? static_cast<RKSysGdiObject*>(pen) : RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
            s.dc->SelectObject(brush ? static_cast<RKSysGdiObject*>(brush)
                                     : RKSysGdiObject::GetStockObject(RKSYS_NULL_BRUSH));
            if (trial % 4 == 1)
                s.dc->SetROP2(RKSYS_R2_XORPEN);
            if (trial % 6 == 2) {
                s.dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
                s.dc->SetWindowExtEx(10, 10, nullptr);
                s.dc->SetViewportExtEx(13, 7, nullptr);
            }
            if (trial % 3 == 0)
                s.dc->SelectClipRgn(&clip);
            s.changed.clear();
            if (together) {
                s.dc->Rectangles(boxes.data(), boxes.size());
            } else {
                for (const RKSysRect& b : boxes)
                    s.dc->Rectangle(b.left, b.top, b.right, b.bottom);
            }
            std::string picture;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    picture += std::to_string(s.at(x, y)) + ",";
            pictures.push_back(picture);
            reports.push_back(s.changed);
            s.dc->SelectClipRgn(nullptr);
            s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
            s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
            RKSysGdiObject::DeleteObject(pen);
            RKSysGdiObject::DeleteObject(brush);
        }
        ASSERT_EQ(pictures[0], pictures[1]) << "trial " << trial;
        ASSERT_EQ(reports[0].size(), reports[1].size()) << "trial " << trial;
        for (size_t i = 0; i < reports[0].size(); ++i) {
            const RKSysRect &a = reports[0][i], &b = reports[1][i];
            ASSERT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
                << "trial " << trial << " report " << i;
        }
    }
}

// A solid fill of an 8-bit plane is one byte fill a row: the same bytes and
// change reports as a pattern brush of that one colour, painted a pixel at a
// time; seeded boxes (turned round, empty, off the plane) under clips and a
// scaling map.
TEST(RKSysDCBitmaps, SolidFillsOfAPlaneEqualAOneColourPattern)
{
    std::vector<RKSysRGBQuad> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    uint32_t seed = 197;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    const int w = 41, h = 23;
    for (int trial = 0; trial < 60; ++trial) {
        const uint8_t level = uint8_t(next(256));
        const RKSysColorRef colour = RKSysRGB(level, level, level);
        std::vector<RKSysRect> boxes(size_t(1 + next(6)));
        for (RKSysRect& b : boxes) {
            const int l = next(w + 10) - 5, t = next(h + 10) - 5;
            b = {l, t, l + next(30) - 3, t + next(20) - 3};
        }
        RKSysRegion a(next(8), next(8), w - next(8), h - next(8)), b(next(w), next(h), w, h), clip;
        clip.Combine(a, b, RKSysRegion::RGN_OR);
        std::vector<std::vector<uint8_t>> planes;
        std::vector<std::vector<RKSysRect>> reports;
        for (bool pattern : {false, true}) {
            RKSysBitmap* plane = MakeDib(w, h, 8, grey);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    plane->Row(y)[x] = uint8_t(x * 7 + y * 3);
            RKSysBitmap* tile = MakeDib(8, 8, 32);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    std::memcpy(tile->Row(y) + 4 * x, &grey[level], 4);
            RKSysBrush* brush = pattern ? RKSysBrush::CreatePatternBrush(tile) : RKSysBrush::CreateSolidBrush(colour);
            std::vector<RKSysRect> changed;
            RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
            RKSysGdiObject* old = dc->SelectObject(plane);
            dc->SetChangedHook([&changed](const RKSysRect& r) { changed.push_back(r); });
            if (trial % 3 == 1)
                dc->SelectClipRgn(&clip);
            if (trial % 4 == 2) {
                dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
                dc->SetWindowExtEx(10, 10, nullptr);
                dc->SetViewportExtEx(13, 7, nullptr);
            }
            for (const RKSysRect& r : boxes)
                dc->FillRect(r, brush);
            std::vector<uint8_t> bytes;
            for (int y = 0; y < h; ++y)
                bytes.insert(bytes.end(), plane->Row(y), plane->Row(y) + w);
            planes.push_back(bytes);
            reports.push_back(changed);
            dc->SelectObject(old);
            RKSysDC::DeleteDC(dc);
            RKSysGdiObject::DeleteObject(brush);
            RKSysGdiObject::DeleteObject(tile);
            RKSysGdiObject::DeleteObject(plane);
        }
        ASSERT_EQ(planes[0], planes[1]) << "trial " << trial;
        EXPECT_EQ(reports[0], reports[1]) << "trial " << trial;
    }
}

// Every run length up to a few wide steps, from every word offset in a
// 32-byte block, and runs starting off a word boundary: the words of the run
// and nothing around it, as one store a word writes them.
TEST(RKSysDCBitmaps, WordFillsWriteTheRunAndNothingElse)
{
    uint32_t seed = 4242;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 4;
    };
    constexpr size_t kGuard = 40;
    for (size_t start = 0; start < 8; ++start) {
        for (size_t count = 0; count < 150; ++count) {
            const uint32_t value = next();
            std::vector<uint32_t> fast(kGuard * 2 + 160), plain;
            for (uint32_t& w : fast)
                w = next();
            plain = fast;
            RKSysFillWords(fast.data() + kGuard + start, count, value);
            RKSysFillWordsPlain(plain.data() + kGuard + start, count, value);
            ASSERT_EQ(fast, plain) << "start " << start << " count " << count;
        }
    }
    // Rows down and up a buffer (bottom-up pictures step back), runs of every
    // width from every offset: each row as the plain form fills it.
    for (ptrdiff_t sign : {1, -1}) {
        for (size_t count = 0; count < 70; count += 3) {
            const size_t pitch = 96, rows = 7, start = count % 9;
            std::vector<uint32_t> fast(pitch * (rows + 2)), plain;
            for (uint32_t& w : fast)
                w = next();
            plain = fast;
            const uint32_t value = next();
            const size_t firstRow = sign > 0 ? 1 : rows;
            const ptrdiff_t step = sign * ptrdiff_t(pitch * 4);
            RKSysFillWordRows(reinterpret_cast<uint8_t*>(fast.data() + firstRow * pitch + start), step, int32_t(rows),
                              count, value);
            for (size_t r = 0; r < rows; ++r)
                RKSysFillWordsPlain(plain.data() + (sign > 0 ? firstRow + r : firstRow - r) * pitch + start, count,
                                    value);
            ASSERT_EQ(fast, plain) << "step " << step << " count " << count;
        }
    }
    // Off a word boundary the bytes are those of the same words stored there.
    std::vector<uint8_t> bytes(600, 0xEE), expected;
    expected = bytes;
    const uint32_t value = 0x11223344;
    RKSysFillWords(reinterpret_cast<uint32_t*>(bytes.data() + 5), 100, value);
    for (size_t i = 0; i < 100; ++i)
        std::memcpy(expected.data() + 5 + 4 * i, &value, 4);
    EXPECT_EQ(bytes, expected);
}

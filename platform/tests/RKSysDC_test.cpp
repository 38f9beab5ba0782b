// Device contexts: stores, memory contexts, objects, shapes, blits, clipping.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysPen.h"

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

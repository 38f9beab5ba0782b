// Raised and sunken edges in the button colours, and the checkerboard
// pattern brush inverted over a rectangle and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysColors.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDrawEdge.h"

namespace {

struct EdgeStore {
    int w, h;
    std::vector<uint32_t> px;
    RKSysDC* dc;
    EdgeStore(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(width) * height, fill)
    {
        dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), w, h, w * 4);
    }
    ~EdgeStore() { RKSysDC::DeleteDC(dc); }
    // Rows as letters: L light, H highlight, S shadow, D dark, F face, . other.
    std::string Picture() const
    {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t v = px[size_t(y) * w + x] & 0xFFFFFF;
                // The store is 0x00RRGGBB; the system colours here are grey.
                s += v == 0xE3E3E3 ? 'L' : v == 0xFFFFFF ? 'H' : v == 0xA0A0A0 ? 'S' : v == 0x696969 ? 'D'
                   : v == 0xF0F0F0 ? 'F' : '.';
            }
            s += '\n';
        }
        return s;
    }
};

TEST(RKSysDrawEdge, RingsOnTheChosenSidesAroundTheFace)
{
    const struct {
        uint32_t edge, flags;
        const char* picture;
    } cases[] = {
        // A vertical splitter: left, right and middle only.
        {RK_EDGE_RAISED, RK_BF_LEFT | RK_BF_RIGHT | RK_BF_MIDDLE, "LHFFSD\nLHFFSD\nLHFFSD\nLHFFSD\n"},
        {RK_EDGE_RAISED, RK_BF_TOP | RK_BF_BOTTOM | RK_BF_MIDDLE, "LLLLLL\nHHHHHH\nSSSSSS\nDDDDDD\n"},
        // The bottom-right colour is drawn last and owns the corners it meets.
        {RK_EDGE_RAISED, RK_BF_RECT, "LLLLLD\nLHHHSD\nLSSSSD\nDDDDDD\n"},
        {RK_EDGE_SUNKEN, RK_BF_RECT | RK_BF_MIDDLE, "SSSSSH\nSDDDLH\nSLLLLH\nHHHHHH\n"},
        {RK_EDGE_ETCHED, RK_BF_LEFT | RK_BF_RIGHT, "SH..SH\nSH..SH\nSH..SH\nSH..SH\n"},
    };
    for (const auto& c : cases) {
        EdgeStore s(6, 4, 0x123456);
        RKSysRect r{0, 0, 6, 4};
        ASSERT_TRUE(RKSysDrawEdge(s.dc, &r, c.edge, c.flags));
        EXPECT_EQ(s.Picture(), c.picture) << c.edge << " " << c.flags;
        EXPECT_EQ(r.left, 0); // unchanged without RK_BF_ADJUST
    }
    EdgeStore s(6, 6, 0);
    RKSysRect r{0, 0, 6, 6};
    RKSysDrawEdge(s.dc, &r, RK_EDGE_RAISED, RK_BF_RECT | RK_BF_ADJUST);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_FALSE(RKSysDrawEdge(nullptr, &r, RK_EDGE_RAISED, RK_BF_RECT));
    EXPECT_FALSE(RKSysDrawEdge(s.dc, nullptr, RK_EDGE_RAISED, RK_BF_RECT));
}

TEST(RKSysDrawEdge, ACheckerboardPatternInvertedTwiceLeavesNoTrace)
{
    // Rows alternate 0x5555 and 0xAAAA, one word a row.
    uint16_t rows[8];
    for (int i = 0; i < 8; ++i)
        rows[i] = (i & 1) ? 0xAAAA : 0x5555;
    RKSysBitmap* bits = RKSysBitmap::CreateBitmap(8, 8, 1, 1, rows);
    ASSERT_NE(bits, nullptr);
    RKSysBrush* brush = RKSysBrush::CreatePatternBrush(bits);
    ASSERT_NE(brush, nullptr);
    EdgeStore s(10, 4, 0x00336699);
    s.dc->SetTextColor(0x00000000);
    s.dc->SetBkColor(0x00FFFFFF);
    s.dc->SetBkMode(RKSYS_TRANSPARENT);
    s.dc->SelectObject(brush);
    ASSERT_TRUE(s.dc->PatBlt(2, 0, 4, 4, RKSYS_PATINVERT));
    // Outside the rectangle nothing changed; inside, neighbours differ and
    // every pixel is the original either inverted or kept.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(s.px[size_t(y) * 10 + 1] & 0xFFFFFF, 0x336699u);
        EXPECT_EQ(s.px[size_t(y) * 10 + 6] & 0xFFFFFF, 0x336699u);
        for (int x = 2; x < 6; ++x) {
            const uint32_t v = s.px[size_t(y) * 10 + x] & 0xFFFFFF;
            EXPECT_TRUE(v == 0x336699u || v == (0x336699u ^ 0xFFFFFFu)) << x << "," << y;
            if (x > 2)
                EXPECT_NE(v, s.px[size_t(y) * 10 + x - 1] & 0xFFFFFF) << x << "," << y;
            if (y > 0)
                EXPECT_NE(v, s.px[size_t(y - 1) * 10 + x] & 0xFFFFFF) << x << "," << y;
        }
    }
    s.dc->PatBlt(2, 0, 4, 4, RKSYS_PATINVERT);
    for (uint32_t v : s.px)
        EXPECT_EQ(v & 0xFFFFFF, 0x336699u);
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    RKSysGdiObject::DeleteObject(brush);
    RKSysGdiObject::DeleteObject(bits);
    EXPECT_EQ(RKSysGetSysColor(RK_COLOR_APPWORKSPACE), 0x00ABABABu);
}

} // namespace

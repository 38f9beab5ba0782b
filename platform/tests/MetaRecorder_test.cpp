// The recording metafile context: the records its calls make, enumerated by
// function number, the object table's slots, and playback drawing what the
// same calls draw directly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysMetaFile.h"
#include "platform/RKSysMetaFileHandle.h"
#include "platform/RKSysMetaHandleTable.h"
#include "platform/RKSysMetaRecorder.h"
#include "platform/RKSysPen.h"

namespace MetaRecorderTest {

struct Objects {
    RKSysPen* pen = RKSysPen::CreatePen(RKSYS_PS_SOLID, 3, RKSysRGB(200, 0, 0));
    RKSysBrush* hatched = RKSysBrush::CreateBrushIndirect({RKSYS_BS_HATCHED, RKSysRGB(0, 0, 255), 2});
    RKSysBrush* solid = RKSysBrush::CreateBrushIndirect({RKSYS_BS_SOLID, RKSysRGB(0, 160, 0), 0});
    RKSysFont* font = nullptr;
    Objects()
    {
        RKSysLogFontA lf{};
        lf.lfHeight = -20;
        lf.lfWeight = 700;
        std::strcpy(lf.lfFaceName, "Arial");
        font = RKSysFont::CreateFontIndirect(lf);
    }
};

// The drawing both contexts get.
void Draw(RKSysDC* dc, const Objects& o, bool text = true)
{
    dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
    dc->SetWindowOrgEx(-10, -20, nullptr);
    dc->SetWindowExtEx(400, 300, nullptr);
    dc->SetViewportOrgEx(0, 0, nullptr);
    dc->SetViewportExtEx(200, 150, nullptr);
    dc->SaveDC();
    dc->IntersectClipRect(-10, -20, 380, 270);
    dc->SetBkMode(RKSYS_TRANSPARENT);
    dc->SetTextAlign(0);
    dc->SetTextCharacterExtra(2);
    dc->SelectObject(o.pen);
    dc->SelectObject(o.solid);
    dc->SelectObject(o.font);
    const RKSysPoint line[3] = {{0, 0}, {100, 40}, {200, 0}};
    dc->Polyline(line, 3);
    const RKSysPoint triangle[3] = {{20, 100}, {120, 100}, {70, 180}};
    dc->Polygon(triangle, 3);
    const RKSysPoint two[7] = {{200, 100}, {260, 100}, {230, 150}, {280, 160}, {340, 160}, {340, 220}, {280, 220}};
    const int counts[2] = {3, 4};
    dc->PolyPolygon(two, counts, 2);
    dc->SelectObject(o.hatched);
    dc->Rectangle(10, 200, 90, 260);
    dc->Ellipse(100, 200, 180, 260);
    dc->Arc(190, 200, 260, 260, 260, 230, 190, 230);
    dc->Pie(270, 200, 340, 260, 340, 230, 270, 230);
    dc->Chord(300, 20, 380, 90, 380, 55, 300, 55);
    if (text)
        dc->TextOut(30, 60, "Ab c", 4);
    dc->RestoreDC(-1);
}

std::vector<uint16_t> Functions(RKSysHMETAFILE handle, std::vector<std::vector<uint16_t>>* params = nullptr)
{
    std::vector<uint16_t> functions;
    auto metafile = RKSysGetMetaFile(handle);
    if (!metafile)
        return functions;
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    metafile->Enumerate(dc, [&](RKSysDC*, RKSysMetaHandleTable*, const uint8_t* record, size_t size) {
        uint16_t function;
        std::memcpy(&function, record + 4, 2);
        functions.push_back(function);
        if (params) {
            std::vector<uint16_t> p((size - 6) / 2);
            if (!p.empty())
                std::memcpy(p.data(), record + 6, p.size() * 2);
            params->push_back(p);
        }
        return true;
    });
    RKSysDC::DeleteDC(dc);
    return functions;
}

TEST(MetaRecorder, TheRecordsOfEachCallInOrder)
{
    Objects o;
    RKSysDC* dc = RKSysCreateMetaFile(nullptr);
    ASSERT_NE(dc, nullptr);
    Draw(dc, o);
    // A selected object deleted: its slot goes with a record; a new object
    // takes the first free slot.
    dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    RKSysGdiObject::DeleteObject(o.pen);
    RKSysPen* second = RKSysPen::CreatePen(RKSYS_PS_DASH, 1, RKSysRGB(1, 2, 3));
    dc->SelectObject(second);
    RKSysHMETAFILE handle = RKSysCloseMetaFile(dc);
    ASSERT_NE(handle, nullptr);
    std::vector<std::vector<uint16_t>> params;
    std::vector<uint16_t> got = Functions(handle, &params);
    const std::vector<uint16_t> want{
        0x0103, 0x020B, 0x020C, 0x020D, 0x020E, 0x001E, 0x0416, 0x0102, 0x012E, 0x0108,
        0x02FA, 0x012D,         // pen: created in slot 0, selected
        0x02FC, 0x012D,         // solid brush: slot 1
        0x02FB, 0x012D,         // font: slot 2
        0x0325, 0x0324, 0x0538,
        0x02FC, 0x012D,         // hatched brush: slot 3
        0x041B, 0x0418, 0x0817, 0x081A, 0x0830, 0x0521, 0x0127,
        0x02FA, 0x012D,         // the stock pen, as every pen: created in slot 4
        0x01F0,                 // the first pen deleted
        0x02FA, 0x012D,         // the second pen in slot 0
        0x0000};
    ASSERT_EQ(got, want);
    EXPECT_EQ(params[1], (std::vector<uint16_t>{uint16_t(-20), uint16_t(-10)})); // window origin y, x
    EXPECT_EQ(params[6], (std::vector<uint16_t>{270, 380, uint16_t(-20), uint16_t(-10)}));
    EXPECT_EQ(params[10], (std::vector<uint16_t>{RKSYS_PS_SOLID, 3, 0, 200, 0}));
    EXPECT_EQ(params[11], (std::vector<uint16_t>{0}));
    EXPECT_EQ(params[19], (std::vector<uint16_t>{RKSYS_BS_HATCHED, 0, 255, 2}));
    EXPECT_EQ(params[20], (std::vector<uint16_t>{3}));
    EXPECT_EQ(params[21], (std::vector<uint16_t>{260, 90, 200, 10}));
    EXPECT_EQ(params[26], (std::vector<uint16_t>{4, 'A' | 'b' << 8, ' ' | 'c' << 8, 60, 30}));
    EXPECT_EQ(params[29], (std::vector<uint16_t>{4}));
    EXPECT_EQ(params[30], (std::vector<uint16_t>{0}));
    EXPECT_EQ(params[32], (std::vector<uint16_t>{0}));
    // The font record: height, width, escapement, orientation, weight, the
    // eight flag bytes, then the face.
    EXPECT_EQ(params[14][0], uint16_t(-20));
    EXPECT_EQ(params[14][4], 700);
    EXPECT_EQ(std::memcmp(params[14].data() + 9, "Arial", 6), 0);
    auto metafile = RKSysGetMetaFile(handle);
    EXPECT_EQ(metafile->GetObjectCount(), 5);
    RKSysDeleteMetaFile(handle);
    RKSysGdiObject::DeleteObject(second);
    RKSysGdiObject::DeleteObject(o.solid);
    RKSysGdiObject::DeleteObject(o.hatched);
    RKSysGdiObject::DeleteObject(o.font);
}

TEST(MetaRecorder, PlaybackDrawsWhatTheCallsDraw)
{
    Objects o;
    // Text is left out: a played font's height goes through the mapping,
    // a directly selected one's does not.
    RKSysDC* recording = RKSysCreateMetaFile(nullptr);
    Draw(recording, o, false);
    RKSysHMETAFILE handle = RKSysCloseMetaFile(recording);
    ASSERT_NE(handle, nullptr);
    auto picture = [](RKSysDC*& dc) {
        dc = RKSysDC::CreateCompatibleDC(nullptr);
        RKSysBitmap* bitmap = RKSysBitmap::CreateDeviceBitmap(200, 150, 32);
        dc->SelectObject(bitmap);
        RKSysGdiObject::DeleteObject(bitmap);
        dc->FillRect(RKSysRect{0, 0, 200, 150},
                     static_cast<RKSysBrush*>(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH)));
        return dc->GetBitmap();
    };
    RKSysDC* direct = nullptr;
    RKSysDC* played = nullptr;
    RKSysBitmap* a = picture(direct);
    RKSysBitmap* b = picture(played);
    Draw(direct, o, false);
    ASSERT_TRUE(RKSysGetMetaFile(handle)->Play(played));
    int differences = 0, drawn = 0;
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            differences += a->GetRaw(x, y) != b->GetRaw(x, y);
            drawn += (a->GetRaw(x, y) & 0xFFFFFF) != 0xFFFFFF;
        }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(drawn, 3000);
    RKSysDC::DeleteDC(direct);
    RKSysDC::DeleteDC(played);
    RKSysDeleteMetaFile(handle);
    for (RKSysGdiObject* object : {static_cast<RKSysGdiObject*>(o.pen), static_cast<RKSysGdiObject*>(o.solid),
                                   static_cast<RKSysGdiObject*>(o.hatched), static_cast<RKSysGdiObject*>(o.font)})
        RKSysGdiObject::DeleteObject(object);
    // A context that does not record closes to nothing.
    RKSysDC* plain = RKSysDC::CreateCompatibleDC(nullptr);
    EXPECT_EQ(RKSysCloseMetaFile(plain), nullptr);
    RKSysDC::DeleteDC(plain);
}

} // namespace MetaRecorderTest

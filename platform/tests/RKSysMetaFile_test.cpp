// Metafiles written by libuemf, loaded, played and enumerated; damaged ones refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysEnhMetaFile.h"
#include "platform/RKSysMetaFile.h"
#include "platform/RKSysMetaHandleTable.h"
#include "platform/tests/MetafileWriter.h"

namespace {

struct Canvas {
    std::vector<uint32_t> px = std::vector<uint32_t>(100 * 100, 0x808080);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), 100, 100, 400);
    ~Canvas() { RKSysDC::DeleteDC(dc); }
    uint32_t at(int x, int y) const { return px[y * 100 + x] & 0xFFFFFF; }
};

} // namespace

TEST(RKSysMetaFile, EnhancedMetafilePlaysItsShapes)
{
    auto bytes = RKTestMetafile::TwoShapesEmf("emf_play.emf", 0x0000FF, 0x00FF00);
    std::string error;
    auto emf = RKSysEnhMetaFile::Load(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(emf) << error;
    EXPECT_EQ(emf->GetRecordCount(), 10u);
    Canvas c;
    ASSERT_TRUE(emf->Play(c.dc, nullptr));
    EXPECT_EQ(c.at(10, 10), 0u);          // the pen
    EXPECT_EQ(c.at(30, 30), 0xFF0000u);   // red fill (BGRX)
    EXPECT_EQ(c.at(75, 75), 0x00FF00u);
    EXPECT_EQ(c.at(55, 55), 0x808080u);
    // Onto half the size.
    Canvas h;
    RKSysRect half{0, 0, 50, 50};
    emf->Play(h.dc, &half);
    EXPECT_EQ(h.at(15, 15), 0xFF0000u);
    EXPECT_EQ(h.at(37, 37), 0x00FF00u);
    EXPECT_EQ(h.at(60, 60), 0x808080u);
    // The context's own state is put back afterwards.
    EXPECT_EQ(static_cast<RKSysGdiObject*>(h.dc->GetBrush()), RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
}

TEST(RKSysMetaFile, EnumerationSeesEveryRecordAndMayChangeThem)
{
    auto bytes = RKTestMetafile::TwoShapesEmf("emf_enum.emf", 0x0000FF, 0x00FF00);
    auto emf = RKSysEnhMetaFile::Load(bytes.data(), bytes.size());
    ASSERT_TRUE(emf);
    Canvas c;
    std::vector<uint32_t> types;
    emf->Enumerate(c.dc, nullptr, [&](RKSysDC* dc, RKSysMetaHandleTable* t, const uint8_t* rec, size_t n) {
        uint32_t type;
        std::memcpy(&type, rec, 4);
        types.push_back(type);
        if (type == RKSysEnhMetaFile::EMR_CREATEBRUSHINDIRECT) {
            std::vector<uint8_t> copy(rec, rec + n);
            uint32_t blue = 0xFF0000; // COLORREF blue
            std::memcpy(copy.data() + 16, &blue, 4);
            return RKSysEnhMetaFile::PlayRecord(dc, t, copy.data(), n), true;
        }
        RKSysEnhMetaFile::PlayRecord(dc, t, rec, n);
        return true;
    });
    EXPECT_EQ(types.front(), RKSysEnhMetaFile::EMR_HEADER);
    EXPECT_EQ(types.back(), RKSysEnhMetaFile::EMR_EOF);
    EXPECT_EQ(c.at(30, 30), 0x0000FFu);
    EXPECT_EQ(c.at(75, 75), 0x0000FFu);
}

TEST(RKSysMetaFile, WindowsMetafilePlaysInTheContextMapping)
{
    auto bytes = RKTestMetafile::TwoShapesWmf("wmf_play.wmf", 0x0000FF, 0x00FF00);
    std::string error;
    auto wmf = RKSysMetaFile::Load(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(wmf) << error;
    Canvas c;
    c.dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
    c.dc->SetViewportExtEx(100, 100, nullptr);
    ASSERT_TRUE(wmf->Play(c.dc));
    EXPECT_EQ(c.at(30, 30), 0xFF0000u);
    EXPECT_EQ(c.at(75, 75), 0x00FF00u);
    EXPECT_EQ(c.at(55, 55), 0x808080u);
}

TEST(RKSysMetaFile, DamagedMetafilesAreRefused)
{
    auto emf = RKTestMetafile::TwoShapesEmf("emf_bad.emf", 1, 2);
    auto wmf = RKTestMetafile::TwoShapesWmf("wmf_bad.wmf", 1, 2);
    std::string error;
    // Truncated: no end record.
    EXPECT_FALSE(RKSysEnhMetaFile::Load(emf.data(), emf.size() - 20, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(RKSysMetaFile::Load(wmf.data(), wmf.size() - 6, &error));
    // A record claiming more than there is.
    auto bad = emf;
    uint32_t huge = 0x7FFFFFF0;
    std::memcpy(bad.data() + 108 + 4, &huge, 4);
    EXPECT_FALSE(RKSysEnhMetaFile::Load(bad.data(), bad.size(), &error));
    auto badw = wmf;
    std::memcpy(badw.data() + 18, &huge, 4);
    EXPECT_FALSE(RKSysMetaFile::Load(badw.data(), badw.size(), &error));
    EXPECT_FALSE(RKSysEnhMetaFile::Load("nonsense", 8, &error));
    EXPECT_FALSE(RKSysMetaFile::LoadFile("/nonexistent/file.wmf", &error));
    // A poly record whose count runs past the record plays nothing.
    Canvas c;
    RKSysMetaHandleTable table;
    uint8_t rec[32] = {};
    uint32_t type = 86, size = 32, count = 1000000;
    std::memcpy(rec, &type, 4);
    std::memcpy(rec + 4, &size, 4);
    std::memcpy(rec + 24, &count, 4);
    EXPECT_FALSE(RKSysEnhMetaFile::PlayRecord(c.dc, &table, rec, sizeof rec));
}

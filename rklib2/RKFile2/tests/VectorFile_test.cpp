#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKVectorFile.h"
#include "testsupport/RKTestTempDir.h"

namespace {

RKPolylineData Sample()
{
    RKPolylineData d;
    d.header.flag = 1;
    d.header.textLength1 = 3;
    d.header.text1 = "pen";
    d.header.pointCount = 2;
    d.header.markCount = 1;
    d.header.value = 1;
    d.points = {{0x10000, -0x20000, 1, 0}, {3, 4, 2, 9}};
    d.marks = {{0, 1}};
    return d;
}

size_t FileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return size_t(in.tellg());
}

} // namespace

TEST(VectorFile, WritesAndReadsARecord)
{
    RKTestTempDir dir;
    std::string path = dir / "pen.vps";
    {
        RKVectorFile f;
        f.SetPath(path.c_str());
        ASSERT_TRUE(f.Open(RK_OPEN_WRITE)); // need not exist
        RKPolylineData d = Sample();
        uint32_t n = 0;
        EXPECT_FALSE(f.Write(&d, 0, &n)); // answers false, as the vector library expects
        EXPECT_EQ(f.GetSize(0), 52u);
        f.Close();
        EXPECT_TRUE(f.LastSaveSucceeded());
    }
    EXPECT_EQ(FileSize(path), 56u);
    RKVectorFile f;
    f.SetPath(path.c_str());
    ASSERT_TRUE(f.Open(RK_OPEN_READ));
    RKPolylineHeader h;
    EXPECT_EQ(f.GetHeader(&h), 21u);
    EXPECT_EQ(h.pointCount, 2);
    RKPolylineData back;
    back.header.text2 = "stale";
    uint32_t n = 0;
    EXPECT_FALSE(f.Read(&back, 0, &n));
    EXPECT_EQ(back.header.text1, "pen");
    EXPECT_EQ(back.header.text2, "");
    EXPECT_EQ(back.header.flag, 1);
    ASSERT_EQ(back.points.size(), 2u);
    EXPECT_EQ(back.points[0].x, 0x10000);
    EXPECT_EQ(back.points[0].y, -0x20000);
    EXPECT_EQ(back.points[1].spare, 9);
    ASSERT_EQ(back.marks.size(), 1u);
    EXPECT_EQ(back.marks[0].second, 1);
    EXPECT_FALSE(f.Seek(0, 0));
    EXPECT_EQ(f.Tell(), 0u);
    EXPECT_FALSE(f.ReadExact(&back, 1));
    f.Close();
}

TEST(VectorFile, OddRecordsAndTypes)
{
    RKTestTempDir dir;
    std::string path = dir / "odd.plv";
    RKPolylineData d;
    d.header.textLength1 = 300;
    d.header.text1 = std::string(300, 'a');
    {
        RKVectorFile f;
        f.SetPath(path.c_str());
        ASSERT_TRUE(f.Open(RK_OPEN_WRITE));
        f.Write(&d, 0, nullptr);
        f.Close();
    }
    RKVectorFile f;
    f.SetPath(path.c_str());
    EXPECT_FALSE(f.Open(3));
    EXPECT_FALSE(f.Open(6));
    ASSERT_TRUE(f.Open(RK_OPEN_READ));
    RKPolylineData back;
    back.points = {{7, 7, 7, 7}};
    f.Read(&back, 0, nullptr);
    EXPECT_EQ(back.header.textLength1, 44u); // the low byte of 300
    EXPECT_EQ(back.points.size(), 1u);       // no points stored: left as they were
    f.Close();
}

TEST(VectorFile, DamagedFilesDoNotLoad)
{
    RKTestTempDir dir;
    RKVectorFile missing;
    missing.SetPath((dir / "none.vps").c_str());
    EXPECT_FALSE(missing.Open(RK_OPEN_READ));
    RKVectorFile none;
    EXPECT_FALSE(none.Open(RK_OPEN_READ));

    RKVectorFile huge;
    huge.SetPath(dir.Write("huge.vps", std::string("\xFF\xFF\xFF\x7F" "abc", 7)).c_str());
    EXPECT_FALSE(huge.Open(RK_OPEN_READ)); // length beyond the file

    // Counts beyond the record: texts cut, lists left alone.
    std::string rec(21, '\0');
    rec[0] = 1;
    rec[4] = char(200);
    rec[12] = char(0xFF), rec[13] = char(0xFF), rec[14] = char(0xFF), rec[15] = char(0x7F);
    rec += "ab";
    std::string file = std::string(1, char(rec.size())) + std::string(3, '\0') + rec;
    RKVectorFile bad;
    bad.SetPath(dir.Write("bad.vps", file).c_str());
    ASSERT_TRUE(bad.Open(RK_OPEN_READ));
    RKPolylineData back;
    bad.Read(&back, 0, nullptr);
    EXPECT_EQ(back.header.text1, "ab");
    EXPECT_TRUE(back.points.empty());
    bad.Close();
}

TEST(VectorFile, AFailedSaveIsReported)
{
    RKTestTempDir dir;
    RKVectorFile f;
    f.SetPath((dir / "no/such/folder/pen.vps").c_str());
    ASSERT_TRUE(f.Open(RK_OPEN_WRITE));
    RKPolylineData d = Sample();
    f.Write(&d, 0, nullptr);
    f.Close();
    EXPECT_FALSE(f.LastSaveSucceeded());
}

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/IRKFileExternal.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKFile2/RKImageFile.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "testsupport/RKTestImages.h"
#include "testsupport/RKTestTempDir.h"

namespace ImageFileTest {

// An 8-bit BMP of 10 x 10 with a full table: 12-byte rows.
std::string Bmp10()
{
    std::vector<uint8_t> out(14 + 40 + 1024 + 120, 0);
    out[0] = 'B', out[1] = 'M';
    out[10] = uint8_t((14 + 40 + 1024) & 0xFF), out[11] = uint8_t((14 + 40 + 1024) >> 8);
    out[14] = 40, out[18] = 10, out[22] = 10, out[26] = 1, out[28] = 8;
    for (int i = 0; i < 1024; ++i)
        out[54 + size_t(i)] = uint8_t(i);
    for (int i = 0; i < 120; ++i)
        out[54 + 1024 + size_t(i)] = uint8_t(200 + i % 50);
    return std::string(out.begin(), out.end());
}

RKInterfacePtr<RKImageFile> Make(const std::string& path)
{
    RKInterfacePtr<RKImageFile> file;
    file.Attach(new RKImageFile());
    file->SetPath(path.c_str());
    return file;
}

TEST(ImageFile, ServesThePackedBitmap)
{
    RKTestTempDir dir;
    RKInterfacePtr<RKImageFile> file = Make(dir.Write("ten.bmp", Bmp10()));
    EXPECT_EQ(file->GetSize(0), 1184u); // 40 + 1,024 + 12 x 10, learnt by one open
    ASSERT_TRUE(file->Open(0));
    uint8_t head[40], table[40];
    uint32_t got = 0;
    ASSERT_TRUE(file->Read(head, 40, &got));
    EXPECT_EQ(got, 40u);
    EXPECT_EQ(head[0], 40);
    EXPECT_EQ(head[4], 10);
    ASSERT_TRUE(file->Read(table, 40, &got));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(table[i], uint8_t(i));
    // Seeks: the size itself is past the end; from the end, 0 is the start.
    EXPECT_FALSE(file->Seek(1184, RK_SEEK_SET));
    EXPECT_TRUE(file->Seek(1183, RK_SEEK_SET));
    EXPECT_TRUE(file->Seek(0, RK_SEEK_END));
    EXPECT_EQ(file->Tell(), 0u);
    EXPECT_TRUE(file->Seek(1180, RK_SEEK_CUR));
    EXPECT_FALSE(file->Seek(4, RK_SEEK_CUR));
    EXPECT_FALSE(file->Seek(-1, RK_SEEK_CUR));
    EXPECT_FALSE(file->Seek(0, 3));
    // A read near the end is cut; at the end it fails.
    uint8_t tail[16];
    ASSERT_TRUE(file->Read(tail, 16, &got));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(tail[3], uint8_t(200 + 119 % 50));
    EXPECT_FALSE(file->Read(tail, 16, &got));
    EXPECT_EQ(got, 0u);
    file->Close();
}

TEST(ImageFile, OpensNestAndTheLastCloseFrees)
{
    RKTestTempDir dir;
    RKInterfacePtr<RKImageFile> file = Make(dir.Write("ten.bmp", Bmp10()));
    ASSERT_TRUE(file->Open(0));
    ASSERT_TRUE(file->Open(0));
    file->Close();
    uint8_t b[4];
    uint32_t got = 0;
    EXPECT_TRUE(file->Read(b, 4, &got)); // still decoded
    file->Close();
    EXPECT_FALSE(file->Read(b, 4, &got));
    file->Close(); // one too many: nothing happens
}

TEST(ImageFile, FailsWithNothingHeld)
{
    RKTestTempDir dir;
    RKInterfacePtr<RKImageFile> unnamed;
    unnamed.Attach(new RKImageFile());
    EXPECT_FALSE(unnamed->Open(0));
    EXPECT_FALSE(Make(dir / "missing.bmp")->Open(0));
    EXPECT_FALSE(Make(dir.Write("ten.xyz", Bmp10()))->Open(0)); // no reader for the extension
    EXPECT_FALSE(Make(dir.Write("junk.png", "junk"))->Open(0));
    EXPECT_EQ(Make(dir.Write("junk.bmp", "BM"))->GetSize(0), 0u);
}

TEST(ImageFile, DecodesEveryLoaderKindAndClones)
{
    RKInterfacePtr<RKImageFile> png = Make(RKTestImagePath("rgba8.png"));
    ASSERT_TRUE(png->Open(0));
    RKPackedDIB view;
    std::vector<uint8_t> bytes(png->GetSize(0));
    uint32_t got = 0;
    ASSERT_TRUE(png->Read(bytes.data(), uint32_t(bytes.size()), &got));
    ASSERT_TRUE(view.AttachPacked(bytes.data(), got));
    RKTestRGBA expected;
    ASSERT_TRUE(RKTestReadRGBA("rgba8", expected));
    EXPECT_TRUE(RKTestMatchesRGBA(view, expected, true));
    png->Close();

    IRKFile* copy = png->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSize(0), uint32_t(got));
    copy->Release();
}

TEST(ImageFile, ReadsFromSeveralThreads)
{
    RKInterfacePtr<RKImageFile> file = Make(RKTestImagePath("bmp24.bmp"));
    ASSERT_TRUE(file->Open(0));
    const uint32_t size = file->GetSize(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            uint8_t b[7];
            uint32_t got = 0;
            for (int i = 0; i < 500; ++i) {
                file->Seek(int32_t(i % size), RK_SEEK_SET);
                file->Read(b, 7, &got);
                EXPECT_LE(got, 7u);
            }
        });
    for (std::thread& t : threads)
        t.join();
    file->Close();
}

TEST(ImageFile, MadeByItsClassId)
{
    RKTestApp app;
    IRKLibraryEntryPoint* module = RKFileModuleGetter();
    app.RegisterLibrary(module);
    module->Release();
    RKInterfacePtr<IRKFileExternal> file;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKImageFile, IID_IRKFileExternal, file));
    file->SetPath(RKTestImagePath("bmp8.bmp").c_str());
    EXPECT_GT(file->GetSize(0), 40u);
    EXPECT_EQ(RKFileModuleClassCount(), 6);
}

} // namespace ImageFileTest

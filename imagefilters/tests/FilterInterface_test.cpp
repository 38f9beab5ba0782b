#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "imagefilters/FilterResults.h"
#include "imagefilters/ImageFilters.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"
#include "testsupport/RKTestTempDir.h"

using namespace ImageFilterTest;

namespace FilterInterfaceTest {

FilterParams Block()
{
    FilterParams params;
    std::memset(&params, 0, sizeof params);
    params.signature = kFilterSignature;
    return params;
}

} // namespace FilterInterfaceTest

using namespace FilterInterfaceTest;

TEST(FilterResultList, StoresOneBitmapAndRefusesBadArguments)
{
    NothingLeft left;
    FilterParams params = Block();
    EXPECT_EQ(FilterStoreResult(&params, nullptr), kFilterBadParams);
    EXPECT_EQ(params.resultTable, nullptr);
    left.Check();

    RKSysHGLOBAL bitmap = RKSysGlobalAlloc(RK_GHND, 64);
    EXPECT_EQ(FilterStoreResult(nullptr, bitmap), kFilterBadParams);
    FilterParams wrong = Block();
    wrong.signature = 4158;
    EXPECT_EQ(FilterStoreResult(&wrong, bitmap), kFilterBadParams);
    EXPECT_EQ(FilterAllocResults(&wrong, 1), kFilterBadParams);
    EXPECT_EQ(FilterSetResult(&params, 0, bitmap), kFilterBadParams); // no list yet

    ASSERT_EQ(FilterStoreResult(&params, bitmap), kFilterOk);
    EXPECT_EQ(params.resultCount, 1);
    ASSERT_NE(params.resultTable, nullptr);
    EXPECT_EQ(RKSysGlobalSize(params.resultTable), sizeof(FilterResult));
    auto* entries = static_cast<FilterResult*>(RKSysGlobalLock(params.resultTable));
    EXPECT_EQ(entries[0].bitmap, bitmap);
    RKSysGlobalUnlock(params.resultTable);
    FilterFreeResults(&params);
    EXPECT_EQ(params.resultTable, nullptr);
    EXPECT_EQ(RKSysGlobalSize(bitmap), 64u); // the list never owns its bitmaps
    RKSysGlobalFree(bitmap);
    left.Check();
}

TEST(FilterResultList, ListsOfSeveralEntriesAreSetOneByOne)
{
    NothingLeft left;
    FilterParams params = Block();
    ASSERT_EQ(FilterAllocResults(&params, 3), kFilterOk);
    EXPECT_EQ(params.resultCount, 3);
    RKSysHGLOBAL a = RKSysGlobalAlloc(RK_GHND, 1), b = RKSysGlobalAlloc(RK_GHND, 1);
    EXPECT_EQ(FilterSetResult(&params, 2, a), kFilterOk);
    EXPECT_EQ(FilterSetResult(&params, 0, b), kFilterOk);
    EXPECT_EQ(FilterSetResult(&params, 1, nullptr), kFilterBadParams);
    EXPECT_EQ(FilterSetResult(&params, 3, a), kFilterBadParams); // past the list
    auto* entries = static_cast<FilterResult*>(RKSysGlobalLock(params.resultTable));
    EXPECT_EQ(entries[0].bitmap, b);
    EXPECT_EQ(entries[1].bitmap, nullptr);
    EXPECT_EQ(entries[2].bitmap, a);
    RKSysGlobalUnlock(params.resultTable);
    FilterFreeResults(&params);
    RKSysGlobalFree(a);
    RKSysGlobalFree(b);
    left.Check();
}

TEST(FilterEntryPoints, RefuseBadArgumentsAndLeaveTheHandleOnFailure)
{
    RKTestTempDir dir;
    NothingLeft left;
    auto* const sentinel = reinterpret_cast<RKSysHGLOBAL>(uintptr_t(0x1234));
    RKSysHGLOBAL dib = sentinel;

    EXPECT_EQ(FilterImportJpeg(nullptr, 0, (dir / "missing.jpg").c_str(), &dib), kFilterCannotOpen);
    EXPECT_EQ(dib, sentinel);
    EXPECT_EQ(FilterImportJpeg(nullptr, 0, "", &dib), kFilterBadParams);
    EXPECT_EQ(FilterImportJpeg(nullptr, 0, nullptr, &dib), kFilterBadParams);
    EXPECT_EQ(FilterImportJpeg(nullptr, 0, Fixture("colour.jpg").c_str(), nullptr), kFilterBadParams);
    EXPECT_EQ(dib, sentinel);

    // 511 characters fit the block with their terminator; 512 do not.
    // Folders of 100 characters keep each name inside the file system's limit.
    std::string name = dir.Path();
    while (name.size() + 101 < 511 - 8) {
        name += "/" + std::string(100, 'd');
        ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    }
    name += "/" + std::string(511 - name.size() - 5, 'a') + ".jpg";
    ASSERT_EQ(name.size(), 511u);
    WriteFile(name, ReadFile(Fixture("colour.jpg")));
    ASSERT_FALSE(ReadFile(name).empty());
    ASSERT_EQ(FilterImportJpeg(nullptr, 0, name.c_str(), &dib), kFilterOk);
    ASSERT_NE(dib, sentinel);
    ASSERT_NE(dib, nullptr);
    left.Check(1); // the bitmap alone; the result list is already freed
    RKSysGlobalFree(dib);
    dib = sentinel;
    std::string longer = name + "x";
    EXPECT_EQ(FilterImportJpeg(nullptr, 0, longer.c_str(), &dib), kFilterBadParams);
    EXPECT_EQ(dib, sentinel);
    left.Check();
}

TEST(FilterEntryPoints, TheImageLimitBoundsWhatAHeaderMayAskFor)
{
    struct Restore {
        uint64_t old = FilterMaxImageBytes();
        ~Restore() { FilterSetMaxImageBytes(old); }
    } restore;
    NothingLeft left;
    RKSysHGLOBAL dib = nullptr;
    FilterSetMaxImageBytes(4000);
    EXPECT_EQ(FilterImportJpeg(nullptr, 0, Fixture("colour.jpg").c_str(), &dib), kFilterNoMemory);
    EXPECT_EQ(FilterImportPcx(nullptr, 0, Fixture("true24.pcx").c_str(), &dib), kFilterNoMemory);
    EXPECT_EQ(FilterImportTga(nullptr, 0, Fixture("type2.tga").c_str(), &dib, nullptr), kFilterNoMemory);
    // The bitmap (48,040 bytes) fits; the library's whole-picture buffers
    // of a progressive stream do not.
    FilterSetMaxImageBytes(48100);
    EXPECT_EQ(FilterImportJpeg(nullptr, 0, Fixture("tallprogressive.jpg").c_str(), &dib), 309);
    EXPECT_EQ(dib, nullptr);
    left.Check();
}

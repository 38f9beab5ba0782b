#include <gtest/gtest.h>

#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

namespace {

TEST(GfxLibrary, TableHoldsTwentyOneRowsInStoredOrder)
{
    const RKClassTableEntry* table = RKGetGfxLibraryClassTable();
    int32_t rows = 0;
    while (table[rows].classId && table[rows].creator)
        ++rows;
    EXPECT_EQ(rows, 21);
    EXPECT_EQ(*table[0].classId, CLSID_RKGfxSession);
    EXPECT_EQ(*table[2].classId, CLSID_RKDIBAlphaSurface);
    EXPECT_EQ(*table[3].classId, CLSID_RKDIBSurface);
    EXPECT_EQ(*table[17].classId, CLSID_RKGfxFillTexture);
    EXPECT_EQ(*table[20].classId, CLSID_RKGfxDC);

    IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
    auto* concrete = dynamic_cast<RKLibraryEntryPoint*>(entry);
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(concrete->GetPairCount(), 21);
    entry->Release();
}

TEST(GfxLibrary, UnknownIdMatchesNoRow)
{
    IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
    IRKUnknown* out = nullptr;
    const RKGUID other = RKMakeGUID("{00000000-1111-2222-3333-444455556666}");
    EXPECT_FALSE(entry->CreateObject(other, &out, nullptr));
    EXPECT_EQ(out, nullptr);
    entry->Release();
}

} // namespace

#include "platform/RKSysDC.h"
#include "rklib2/RKGfxLib2/IRKGfxDC.h"

namespace {

TEST(GfxLibrary, DeviceContextWrapperByClassId)
{
    IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
    void* out = nullptr;
    ASSERT_TRUE(entry->CreateInstance(CLSID_RKGfxDC, IID_IRKGfxDC, &out, nullptr));
    auto* empty = static_cast<IRKGfxDC*>(out);
    EXPECT_EQ(empty->GetHDC(), nullptr);
    EXPECT_EQ(empty->AddRef(), 2); // one reference for the caller
    empty->Release();
    empty->Release();
    RKSysDC* handle = RKSysDC::CreateCompatibleDC(nullptr);
    ASSERT_TRUE(entry->CreateInstance(CLSID_RKGfxDC, IID_IRKGfxDC, &out, &handle));
    auto* wrapper = static_cast<IRKGfxDC*>(out);
    EXPECT_EQ(wrapper->GetHDC(), handle);
    wrapper->Release();
    RKSysDC::DeleteDC(handle);
    entry->Release();
}

} // namespace

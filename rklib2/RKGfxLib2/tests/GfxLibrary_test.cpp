#include <gtest/gtest.h>

#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKGradientSpans.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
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

TEST(GfxLibrary, ModuleGetterFillsTheSpanTables)
{
    IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
    entry->Release();
    // Gradient routines by slot, texture routines of the selected row.
    EXPECT_EQ(RKGfxSpanSelectors::SelectGradient(32, 2, 0, 0),
              RKGradientSpans::Routine(0, 2, 0, RK_GRADIENT_GROUP_LIVE, 32));
    EXPECT_EQ(RKGfxSpanSelectors::SelectGradient(15, 8, 1, 1),
              RKGradientSpans::Routine(1, 8, 1, RK_GRADIENT_GROUP_LIVE, 15));
    EXPECT_EQ(RKGfxSpanSelectors::SelectTexture(24, 0, 0, 0, 0, 1, 0, 0),
              RKTextureSpans::Routine(RKGfxSpanSelectors::TextureRow(false), RK_TEXTURE_COPY, 0, 24));
    EXPECT_NE(RKGfxSpanSelectors::SelectTexture(24, 0, 0, 0, 0, 1, 0, 0), nullptr);
}

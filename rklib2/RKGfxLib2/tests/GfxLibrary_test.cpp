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

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"

namespace {

TEST(GfxLibrary, FillAndBrushRowsMakeOneReferencedObjectEach)
{
    RKTestApp app;
    IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
    app.RegisterLibrary(entry);
    // Rows 7 to 20 as the module's table lists them: mappers, brushes, fills.
    struct Row {
        const char* id;
        int kind; // 0 mapper, 1 brush, 2 fill
    } rows[] = {{"{A61CA31D-7BB0-48C7-BF63-4FFA55752CA4}", 0}, {"{5DE1E463-6420-4146-8AE7-215E1D6FB914}", 0},
                {"{13F6B19D-7823-458D-B1DE-B5441623BFB4}", 1}, {"{E8E7B811-577E-40F4-86E5-659423B03D98}", 1},
                {"{B623B15A-1769-42C5-8BD7-0CA9B12E75AF}", 1}, {"{2887CCEB-9B6A-4672-9028-B132241A15EF}", 1},
                {"{E06385A3-80E9-4CDE-BA2F-D0CE5B85BFBF}", 1}, {"{0413B6F3-308A-4ECE-9085-1B56DBF8AC03}", 1},
                {"{56BBAFEF-6A4C-4CCD-937B-2073BEAF0A46}", 2}, {"{26CA9DAD-D29D-4BF9-A191-E812A1E9AE49}", 2},
                {"{0949F16D-B3FE-46CF-9204-AF3498636D95}", 2}, {"{4D0AE694-6901-42E1-891F-609BED8F5455}", 2},
                {"{A8DDF503-C043-41B6-96CC-6CA275FB4B3E}", 2}, {"{04B3F51B-231B-4E51-A07E-C2FDCC2FC9F0}", 2}};
    const RKClassTableEntry* table = RKGetGfxLibraryClassTable();
    for (int i = 0; i < 14; ++i) {
        const RKGUID id = RKMakeGUID(rows[i].id);
        EXPECT_EQ(*table[6 + i].classId, id) << "row " << 7 + i;
        IRKUnknown* made = nullptr;
        ASSERT_TRUE(entry->CreateObject(id, &made, nullptr)) << "row " << 7 + i;
        ASSERT_NE(made, nullptr);
        void* side = nullptr;
        if (rows[i].kind == 1) {
            EXPECT_TRUE(made->QueryInterface(IID_IRKGfxBrush, &side)) << "row " << 7 + i;
        } else if (rows[i].kind == 2) {
            EXPECT_TRUE(made->QueryInterface(IID_IRKGfxFill, &side)) << "row " << 7 + i;
        }
        if (side)
            static_cast<IRKUnknown*>(made)->Release(); // the query's reference
        // The creation's own reference is the only other one.
        EXPECT_EQ(made->AddRef(), 2u) << "row " << 7 + i;
        made->Release();
        made->Release();
    }
    entry->Release();
}

} // namespace

// The text module's class table and its small shared types.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "rklib2/RKGfxLib2/IRKGfxDCOwner.h"
#include "rklib2/RKText/RKDrawSessionScope.h"
#include "rklib2/RKText/RKInvalidRect.h"
#include "rklib2/RKText/RKReferencedData.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

TEST(TextModule, ClassTableInStoredOrder)
{
    const RKGUID* ids[] = {&CLSID_RKTextFontMan,     &CLSID_RKPaginatedText,    &CLSID_RKReferencedData,
                           &CLSID_RKTextItem2,       &CLSID_RKTextToMovieConverter, &CLSID_RKLetterRenderItem,
                           &CLSID_RKTextStyle2,      &CLSID_RKTextKern};
    const RKClassTableEntry* table = RKTextModule::GetClassTable();
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(table[i].classId, nullptr) << i;
        EXPECT_TRUE(IsEqualGUID(*table[i].classId, *ids[i])) << i;
        EXPECT_NE(table[i].creator, nullptr) << i;
    }
    EXPECT_EQ(table[8].classId, nullptr);
    EXPECT_EQ(table[8].creator, nullptr);
}

TEST(TextModule, EntryPointIsMadeOnceAndCounted)
{
    IRKLibraryEntryPoint* a = RKTextModule::GetEntryPoint();
    IRKLibraryEntryPoint* b = RKTextModule::GetEntryPoint();
    IRKLibraryEntryPoint* c = RKTextModule::GetEntryPoint();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    auto* entry = dynamic_cast<RKLibraryEntryPoint*>(a);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetPairCount(), 8);
    int32_t before = entry->GetReferenceCount();
    IRKLibraryEntryPoint* d = RKTextModule::GetEntryPoint();
    EXPECT_EQ(entry->GetReferenceCount(), before + 1);
    d->Release();
    c->Release();
    b->Release();
    // The first reference stays with the module slot holder's caller: a.
    (void)a;

    // Row 3 through the entry point: one reference for the caller.
    RKInterfacePtr<IRKReferencedData> data;
    ASSERT_TRUE(entry->CreateInstance(CLSID_RKReferencedData, IID_IRKReferencedData, data.GetVoidAddressOf(), nullptr));
    EXPECT_EQ(dynamic_cast<RKReferencedData*>(data.Get())->GetReferenceCount(), 1);
    EXPECT_EQ(data->GetData(), nullptr);
    EXPECT_EQ(data->GetSize(), 0);
    RKInterfacePtr<IRKUnknown> unknown;
    EXPECT_TRUE(data->QueryInterface(IID_IRKUnknown, unknown.GetVoidAddressOf()));
    void* none = &unknown;
    EXPECT_FALSE(data->QueryInterface(CLSID_RKTextKern, &none));
    EXPECT_EQ(none, nullptr);
}

TEST(TextModule, ReferencedDataFreesOnlyTheLastBlock)
{
    auto* first = static_cast<uint8_t*>(std::malloc(4));
    auto* second = static_cast<uint8_t*>(std::malloc(8));
    std::memcpy(first, "abcd", 4);
    {
        RKInterfacePtr<IRKUnknown> made;
        made.Attach(RKReferencedData::Create(nullptr));
        RKInterfacePtr<IRKReferencedData> data;
        ASSERT_TRUE(made.QueryInto(IID_IRKReferencedData, data));
        data->SetData(first, 4);
        EXPECT_EQ(data->GetData(), first);
        data->SetData(second, 8);
        EXPECT_EQ(data->GetSize(), 8);
    }
    // The first block is still the caller's (the sanitizer build sees a
    // double free or a use after free here).
    EXPECT_EQ(std::memcmp(first, "abcd", 4), 0);
    std::free(first);
}

TEST(TextModule, InvalidRectReplacesWhenCleanAndGrowsWhenDirty)
{
    RKInvalidRect r;
    RKFloatRect out(9, 9, 9, 9);
    EXPECT_FALSE(r.GetDirtyRect(out));
    EXPECT_EQ(out, RKFloatRect(0, 0, 0, 0));
    r.AddDirtyRect(RKFloatRect(0, 0, 100, 100));
    r.ClearDirty();
    EXPECT_FALSE(r.GetDirtyRect(out));
    EXPECT_EQ(out, RKFloatRect(0, 0, 100, 100)); // the old values stay
    r.AddDirtyRect(RKFloatRect(10, 20, 30, 40)); // clean: replaced, though smaller
    EXPECT_TRUE(r.GetDirtyRect(out));
    EXPECT_EQ(out, RKFloatRect(10, 20, 30, 40));
    r.AddDirtyRect(RKFloatRect(5, 25, 20, 50)); // dirty: only grows
    EXPECT_TRUE(r.GetDirtyRect(out));
    EXPECT_EQ(out, RKFloatRect(5, 20, 30, 50));
}

namespace {

class TextModuleDCOwner : public RKUnknown, public virtual IRKGfxDCOwner {
public:
    RKGfxDC* GetDC(bool withAlpha) override
    {
        ++gets;
        alpha = withAlpha;
        return reinterpret_cast<RKGfxDC*>(&gets);
    }
    void ReleaseDC() override { ++releases; }
    int gets = 0;
    int releases = 0;
    bool alpha = false;
};

} // namespace

TEST(TextModule, DrawSessionScopeLendsAndReturnsTheContext)
{
    {
        RKDrawSessionScope none(nullptr, 1);
        EXPECT_EQ(none.Get(), nullptr);
    }
    RKInterfacePtr<TextModuleDCOwner> owner;
    owner.Attach(new TextModuleDCOwner);
    try {
        RKDrawSessionScope scope(owner.Get(), 1);
        EXPECT_EQ(scope.Get(), reinterpret_cast<RKGfxDC*>(&owner->gets));
        EXPECT_TRUE(owner->alpha);
        EXPECT_EQ(owner->GetReferenceCount(), 2);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(owner->gets, 1);
    EXPECT_EQ(owner->releases, 1);
    EXPECT_EQ(owner->GetReferenceCount(), 1);
}

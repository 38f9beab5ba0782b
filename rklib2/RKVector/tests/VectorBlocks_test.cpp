#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKVectorPenItem.h"
#include "rklib2/RKVector/RKVectorPenStyle.h"
#include "rklib2/RKVector/RKVectorProperties.h"
#include "rklib2/RKVector/tests/RKVectorTestFixture.h"

// Damaged blocks: every reader stays inside its data and what it read
// writes again with an exact size.
namespace RKVectorBlocksTest {

struct App : RKVectorTestFixture::TestApp {
    App() : TestApp({RKGetUtil2LibraryEntryPoint, RKGetGfxLibraryEntryPoint, RKGetVectorLibraryEntryPoint}) {}
};

std::vector<uint8_t> Write(IRKFileBuffer* b)
{
    std::vector<uint8_t> out(size_t(b->GetSize()));
    RKByteCursor c(out.data(), out.size());
    EXPECT_TRUE(b->Write(c));
    return out;
}

RKInterfacePtr<IRKVectorPenItem> Item()
{
    auto* item = new RKVectorPenItemPolygon();
    RKInterfacePtr<IRKVectorPenItem> out;
    out.Attach(static_cast<IRKVectorPenItem*>(item));
    for (float s : {1.0f, 4.0f}) {
        RKInterfacePtr<IRKPolygon> p;
        p.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
        const RKFloatRect box(-s, -s, s, 2 * s);
        p->AddRectangle(&box, false);
        item->AddPolygon(p);
    }
    return out;
}

RKInterfacePtr<IRKVectorPenStyle> Style()
{
    auto* style = new RKVectorPenStyle();
    RKInterfacePtr<IRKVectorPenStyle> s;
    s.Attach(style);
    uint32_t kind = 8, flags = 3, extra = 8;
    style->SetKind(kind);
    const float dashes[] = {2.0f, -1.0f, 0.5f};
    float offset = 0.25f;
    style->SetDashes(dashes, 3, offset, 1);
    auto a = Item(), b = Item(), c = Item();
    style->SetStampItem(a);
    style->SetDecorationFlags(flags);
    style->SetDecorationItem(b);
    style->SetExtraItemKind(extra);
    style->SetExtraItem(c);
    return s;
}

// Reads every mutation of the block (from its byte after the kind, or
// from its start when whole) with fresh objects from make.
template <class Make>
void Mutate(const std::vector<uint8_t>& block, size_t skip, Make make, bool legacy)
{
    RKSRand(1234);
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> data = block;
        const int changes = 1 + RKRand() % 6;
        for (int k = 0; k < changes && !data.empty(); ++k) {
            const size_t at = size_t(RKRand()) % data.size();
            switch (RKRand() % 3) {
            case 0:
                data[at] = uint8_t(RKRand());
                break;
            case 1:
                data[at] ^= uint8_t(1 << (RKRand() % 8));
                break;
            default:
                data.resize(at);
                break;
            }
        }
        RKInterfacePtr<IRKFileBuffer> object = make(legacy);
        RKByteCursor c(static_cast<const uint8_t*>(data.data()), data.size());
        c.Skip(std::min(skip, data.size()));
        const bool ok = object->Read(c);
        ASSERT_LE(c.GetPosition(), data.data() + data.size());
        if (!ok)
            continue;
        const int32_t size = object->GetSize();
        std::vector<uint8_t> out(static_cast<size_t>(size));
        RKByteCursor w(out.data(), out.size());
        ASSERT_TRUE(object->Write(w)) << round;
        ASSERT_EQ(w.GetRemaining(), 0u) << round;
    }
}

TEST(VectorBlocks, DamagedPenBlocks)
{
    App app;
    auto* pen = new RKVectorPenProperties2();
    RKInterfacePtr<IRKVectorPenProperties2> p;
    p.Attach(pen);
    RKInterfacePtr<IRKGfxFill> fill;
    ASSERT_TRUE(app.app.CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFill, fill));
    pen->SetFill(fill);
    auto style = Style();
    pen->SetStyle(style);
    const auto block = Write(pen);
    Mutate(block, 5, [](bool legacy) {
        auto* fresh = new RKVectorPenProperties2();
        fresh->SetLegacyFormat(legacy);
        RKInterfacePtr<IRKFileBuffer> b;
        b.Attach(static_cast<IRKFileBuffer*>(fresh));
        return b;
    }, false);
    // The legacy reader over the same bytes.
    Mutate(block, 0, [](bool legacy) {
        auto* fresh = new RKVectorPenProperties2();
        fresh->SetLegacyFormat(legacy);
        RKInterfacePtr<IRKFileBuffer> b;
        b.Attach(static_cast<IRKFileBuffer*>(fresh));
        return b;
    }, true);
}

TEST(VectorBlocks, DamagedStyleAndItemBlocks)
{
    App app;
    auto style = Style();
    const auto block = Write(style.Get());
    auto makeStyle = [](bool legacy) {
        auto* fresh = new RKVectorPenStyle();
        fresh->SetLegacyFormat(legacy);
        RKInterfacePtr<IRKFileBuffer> b;
        b.Attach(static_cast<IRKFileBuffer*>(fresh));
        return b;
    };
    Mutate(block, 5, makeStyle, false);
    Mutate(block, 0, makeStyle, true);
    auto item = Item();
    Mutate(Write(item.Get()), 5, [](bool) {
        RKInterfacePtr<IRKFileBuffer> b;
        b.Attach(static_cast<IRKFileBuffer*>(new RKVectorPenItemPolygon()));
        return b;
    }, false);
}

} // namespace RKVectorBlocksTest

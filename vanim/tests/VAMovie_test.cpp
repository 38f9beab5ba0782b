// Movie objects, cells and commands, draw lists and the frame movie.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "testsupport/RKTestTempDir.h"
#include "vanim/RKVACell.h"
#include "vanim/RKVAControlCommand.h"
#include "vanim/RKVADrawList.h"
#include "vanim/RKVAMovie.h"
#include "vanim/tests/VATestObjects.h"

namespace {

class RecordingMorph : public RKUnknown, public virtual IRKVAMorphBase {
public:
    explicit RecordingMorph(int id) : m_id(id) {}
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKVAMorphBase))
            return Answer(static_cast<IRKVAMorphBase*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    bool Attach(const RKInterfacePtr<IRKVADrawObject>&) override { return true; }
    void Apply(const float*) override {}
    int m_id;
};

RKInterfacePtr<IRKGfxDisplayData> AlphaData(float offset)
{
    auto d = VANew<RKGfxDisplayData>();
    d->AppendProperty(1, 0, offset);
    return RKInterfacePtr<IRKGfxDisplayData>(static_cast<IRKGfxDisplayData*>(d.Get()));
}

} // namespace

TEST(VAObject, DefaultsChildrenMorphsAndOwnerValues)
{
    auto o = VANew<VATestObject>();
    EXPECT_EQ(o->GetIndex(), -1);
    EXPECT_EQ(o->GetPosition()->x, 0.0f);
    EXPECT_EQ(o->GetLayer(), 0);
    EXPECT_EQ(*o->GetBounds(), RKFloatRect());

    // Children are drawn with ratio 0 whatever the parent's ratio.
    auto child = VANew<VATestObject>();
    o->AddChild(RKInterfacePtr<IRKVAObject>(static_cast<IRKVAObject*>(child.Get())));
    RKGfxPolygonDrawData data{RKGfxDrawRequest()};
    o->Draw(nullptr, nullptr, nullptr, 0.75f, &data);
    ASSERT_EQ(child->draws.size(), 1u);
    EXPECT_EQ(child->draws[0].ratio, 0.0f);
    EXPECT_EQ(o->draws[0].ratio, 0.75f);

    auto m1 = VANew<RecordingMorph>(1), m2 = VANew<RecordingMorph>(2);
    o->AddMorph(m1.Get());
    o->AddMorph(m2.Get());
    ASSERT_EQ(o->GetMorphs().size(), 2u);
    EXPECT_EQ(o->GetMorphs().front().Get(), static_cast<IRKVAMorphBase*>(m2.Get()));

    o->SetAttribute(RKInterfacePtr<IRKUnknown>(static_cast<IRKVAMorphBase*>(m1.Get())));
    EXPECT_TRUE(o->GetAttribute()->IsValid());
    o->SetAttribute(RKInterfacePtr<IRKUnknown>());
    EXPECT_FALSE(o->GetAttribute()->IsValid());
    EXPECT_EQ(o->GetAttributeState(), nullptr);

    // Pointer-sized owner values come back whole.
    const intptr_t a = intptr_t(&data);
    o->SetOwnerValues(intptr_t(0x123456789), a);
    intptr_t back = 0;
    EXPECT_EQ(o->GetOwnerValues(&back), intptr_t(0x123456789));
    EXPECT_EQ(back, a);
}

TEST(VAMovie, NewMovieCellsObjectsAndIteration)
{
    auto m = VANew<RKVAMovie>();
    EXPECT_EQ(m->GetCellCount(), 0);
    EXPECT_EQ(m->GetObjectCount(), 0);
    EXPECT_EQ(m->GetFrameRate(), 25);
    EXPECT_EQ(m->GetLayerCount(), 1);
    EXPECT_EQ(*m->GetBounds(), RKFloatRect());
    EXPECT_EQ(m->GetFirstObjectPosition(), 0);
    m->SetFrameRate(0);
    m->SetFrameRate(-5);
    EXPECT_EQ(m->GetFrameRate(), 25); // refused

    m->AddCell();
    m->AddCell();
    IRKVACell* c4 = m->GetCellAt(4);
    EXPECT_EQ(m->GetCellCount(), 5);
    EXPECT_EQ(m->GetCellAt(4), c4);

    auto a = VANew<VATestObject>(), b = VANew<VATestObject>(), c = VANew<VATestObject>();
    EXPECT_EQ(m->AddObject(a.Get()), 0);
    EXPECT_EQ(m->AddObject(a.Get()), 0);
    EXPECT_EQ(m->AddObject(b.Get()), 1);
    EXPECT_EQ(m->AddObject(c.Get()), 2);
    EXPECT_EQ(m->GetObjectCount(), 3);
    // An object keeps the index another movie gave it.
    auto other = VANew<RKVAMovie>();
    EXPECT_EQ(other->AddObject(c.Get()), 2);
    EXPECT_EQ(other->GetObjectCount(), 0);

    RKVAPosition p = m->GetFirstObjectPosition();
    std::vector<IRKVAObject*> seen;
    while (p)
        seen.push_back(m->GetNextObject(p).Get());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], static_cast<IRKVAObject*>(c.Get()));
    EXPECT_FALSE(m->GetObject(3));
    m->Dispose();
}

TEST(VAMovie, MoviesHoldingEachOtherGoAfterDispose)
{
    // A holds B, B holds A and an object of its own, each in its object
    // table. Disposing A lets everything go once the last references are.
    struct Movie : RKVAMovie {
        explicit Movie(bool* gone) : m_gone(gone) {}
        ~Movie() override { *m_gone = true; }
        bool* m_gone;
    };
    for (bool disposeNested : {false, true}) {
        SCOPED_TRACE(disposeNested);
        bool aGone = false, bGone = false;
        auto a = VANew<Movie>(&aGone), b = VANew<Movie>(&bGone);
        auto object = VANew<VATestObject>();
        a->AddObject(b.Get());
        b->AddObject(a.Get());
        b->AddObject(object.Get());
        ASSERT_EQ(a->GetObjectCount(), 1);
        ASSERT_EQ(b->GetObjectCount(), 2);
        (disposeNested ? b : a)->Dispose();
        EXPECT_EQ(a->GetObjectCount(), 0);
        EXPECT_EQ(b->GetObjectCount(), 0);
        // The object can be registered again elsewhere.
        EXPECT_EQ(object->GetIndex(), -1);
        b = nullptr;
        EXPECT_TRUE(bGone);
        EXPECT_FALSE(aGone);
        a = nullptr;
        EXPECT_TRUE(aGone);
    }
}

TEST(VAMovie, BoundsFromCells)
{
    struct Case {
        std::vector<RKFloatRect> areas;
        RKFloatRect want;
    } cases[] = {
        {{{10, 10, 20, 20}, {30, 5, 40, 15}}, {10, 5, 40, 20}},
        {{{0, 0, 0, 0}, {30, 5, 40, 15}}, {30, 5, 40, 15}},
        // An all-zero cell after a non-empty one takes in the origin.
        {{{10, 10, 20, 20}, {0, 0, 0, 0}}, {0, 0, 20, 20}},
    };
    for (const Case& k : cases) {
        auto m = VANew<RKVAMovie>();
        for (const RKFloatRect& r : k.areas) {
            IRKVACell* cell = m->AddCell().Get();
            if (r != RKFloatRect()) {
                auto o = VANew<VATestObject>(r);
                EXPECT_NE(cell->AddShowSimple(o.Get(), nullptr, 255), nullptr);
            }
        }
        EXPECT_EQ(*m->GetBounds(), k.want);
        m->SetBounds(RKFloatRect(1, 2, 3, 4));
        m->AddCell();
        EXPECT_EQ(*m->GetBounds(), RKFloatRect(1, 2, 3, 4));
        m->Dispose();
    }
}

TEST(VACell, RowsLayersControlsAndIteration)
{
    auto m = VANew<RKVAMovie>();
    m->SetLayerCount(3);
    auto cell = m->AddCell();
    auto* rk = dynamic_cast<RKVACell*>(cell.Get());
    ASSERT_EQ(rk->GetRowCount(), 3);
    auto o0 = VANew<VATestObject>(), o1 = VANew<VATestObject>(), o2 = VANew<VATestObject>();
    o1->SetLayer(1);
    o2->SetLayer(2);
    cell->AddShowSimple(o2.Get(), nullptr, 255);
    cell->AddShowSimple(o1.Get(), nullptr, 255);
    cell->AddStop(o2.Get()); // row 0 whatever the target's layer
    cell->AddShowSimple(o0.Get(), nullptr, 255);
    EXPECT_EQ(rk->GetRowUsed(0), 2);
    EXPECT_EQ(rk->GetRowUsed(1), 1);
    EXPECT_EQ(rk->GetRowUsed(2), 1);

    int32_t p = cell->GetFirstPosition();
    std::vector<IRKVACommand*> order;
    while (p)
        order.push_back(cell->GetNext(p));
    ASSERT_EQ(order.size(), 4u);
    EXPECT_TRUE(order[0]->IsControl());
    EXPECT_EQ(dynamic_cast<RKVAShowCommand*>(order[1])->GetObjectIndex(), o0->GetIndex());
    EXPECT_EQ(dynamic_cast<RKVAShowCommand*>(order[2])->GetLayer(), 1);
    EXPECT_EQ(dynamic_cast<RKVAShowCommand*>(order[3])->GetLayer(), 2);

    // Only row 2 filled: iteration starts there and ends with position 0.
    auto only = m->AddCell();
    only->AddShowSimple(o2.Get(), nullptr, 255);
    only->AddShowSimple(o2.Get(), nullptr, 255);
    p = only->GetFirstPosition();
    EXPECT_EQ(p, 1);
    EXPECT_NE(only->GetNext(p), nullptr);
    EXPECT_EQ(p, 2);
    EXPECT_NE(only->GetNext(p), nullptr);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(m->AddCell()->GetFirstPosition(), 0);

    // A layer beyond the rows goes to the last row; no rows at all is one row.
    o0->SetLayer(7);
    cell->AddShowSimple(o0.Get(), nullptr, 255);
    EXPECT_EQ(rk->GetRowUsed(2), 2);
    m->SetLayerCount(0);
    EXPECT_EQ(dynamic_cast<RKVACell*>(m->AddCell().Get())->GetRowCount(), 1);
    m->SetLayerCount(0x7FFFFFFF);
    EXPECT_EQ(dynamic_cast<RKVACell*>(m->AddCell().Get())->GetRowCount(), RKVACell::kMaxRows);
    m->Dispose();
}

TEST(VACell, RowGrowsInBlocksOf500)
{
    auto m = VANew<RKVAMovie>();
    auto cell = m->AddCell();
    auto* rk = dynamic_cast<RKVACell*>(cell.Get());
    auto o = VANew<VATestObject>();
    for (int i = 0; i < 500; ++i)
        cell->AddShowSimple(o.Get(), nullptr, 255);
    EXPECT_EQ(rk->GetRowReallocations(0), 0);
    EXPECT_EQ(rk->GetRowFree(0), 0);
    cell->AddShowSimple(o.Get(), nullptr, 255);
    EXPECT_EQ(rk->GetRowReallocations(0), 1);
    EXPECT_EQ(rk->GetRowUsed(0) + rk->GetRowFree(0), 1000);
    for (int i = 0; i < 500; ++i)
        cell->AddShowSimple(o.Get(), nullptr, 255);
    EXPECT_EQ(rk->GetRowReallocations(0), 2);
    EXPECT_EQ(m->GetCommandCount(), 1001);
    m->Dispose();
}

TEST(VACell, ShowOpacityAndRefusals)
{
    auto m = VANew<RKVAMovie>();
    auto cell = m->AddCell();
    auto o = VANew<VATestObject>();
    struct Case {
        float alphaOffset; // added to 255 by the display data
        int32_t base;
        int32_t want; // -1: not placed
    } cases[] = {{0.0f, 200, 200}, {-127.0f, 200, 100}, {0.0f, 0, -1}, {-255.0f, 200, -1}, {-127.0f, 255, 127}};
    for (const Case& k : cases) {
        auto data = AlphaData(k.alphaOffset);
        IRKVAShowCommand* c = cell->AddShowSimple(o.Get(), data.Get(), k.base);
        if (k.want < 0) {
            EXPECT_EQ(c, nullptr);
            continue;
        }
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(dynamic_cast<RKVAShowCommand*>(c)->GetOpacity(), k.want);
    }
    // A zero-width area is not placed, but the command stays in the movie.
    const int32_t before = m->GetCommandCount();
    auto flat = VANew<VATestObject>(RKFloatRect(5, 0, 5, 10));
    EXPECT_EQ(cell->AddShowSimple(flat.Get(), nullptr, 255), nullptr);
    EXPECT_EQ(m->GetCommandCount(), before + 1);

    // The position translates after the display data.
    auto moved = VANew<VATestObject>();
    IRKVAShowCommand* c = cell->AddShow(moved.Get(), 0.0f, nullptr, nullptr, 0.0f, RKFloatPoint(100, 50), 255);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRect()->GetRect(), RKFloatRect(100, 50, 110, 60));
    m->Dispose();
}

TEST(VADrawList, ChangedAreaFromFirstDifference)
{
    auto m = VANew<RKVAMovie>();
    auto cell = m->AddCell();
    std::vector<RKInterfacePtr<VATestObject>> objects;
    std::vector<RKVAShowCommand*> shows;
    for (int i = 0; i < 4; ++i) {
        objects.push_back(VANew<VATestObject>(RKFloatRect(i * 20.0f, 0, i * 20.0f + 10, 10)));
        shows.push_back(dynamic_cast<RKVAShowCommand*>(cell->AddShowSimple(objects.back().Get(), nullptr, 255)));
    }
    auto list = [&](std::initializer_list<int> which) {
        auto l = VANew<RKVADrawList>();
        for (int i : which)
            l->Add(RKInterfacePtr<RKVAShowCommand>(shows[size_t(i)]));
        return l;
    };
    RKGfxRegion r;
    list({0, 1, 2})->AddChangedArea(r, list({0, 1, 2}).Get());
    EXPECT_TRUE(r.IsEmpty());

    // 3 inserted before 2: from that place on, both frames are marked.
    list({0, 1, 3, 2})->AddChangedArea(r, list({0, 1, 2}).Get());
    EXPECT_EQ(r.GetBounds(), RKRect(40, 0, 70, 10));

    RKGfxRegion all;
    list({0, 1})->AddChangedArea(all, nullptr);
    EXPECT_EQ(all.GetBounds(), RKRect(0, 0, 30, 10));

    // Equal commands (same object, layer, opacity, ratio and transform) count as one.
    auto again = dynamic_cast<RKVAShowCommand*>(cell->AddShowSimple(objects[1].Get(), nullptr, 255));
    EXPECT_TRUE(again->IsEqual(shows[1]));
    EXPECT_FALSE(again->IsEqual(shows[2]));
    m->Dispose();
}

TEST(VAMovie, SaveAndLoadAnEmptyContainer)
{
    RKTestApp app;
    IRKLibraryEntryPoint* files = RKFileModuleGetter();
    app.RegisterLibrary(files);
    files->Release();
    RKTestTempDir scratch;
    const std::string name = (scratch / "movie.ivm");
    auto m = VANew<RKVAMovie>();
    m->AddCell();
    ASSERT_TRUE(m->SaveToFile(name.c_str()));
    std::FILE* f = std::fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char head[24] = {};
    ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
    std::fclose(f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 16), 4), "IV,M");
    EXPECT_TRUE(m->LoadFromFile(name.c_str()));
    EXPECT_EQ(m->GetCellCount(), 1);
    // A missing file and a file of another kind fail.
    EXPECT_FALSE(m->LoadFromFile((scratch / "missing.ivm").c_str()));
    const std::string junk = (scratch / "junk.ivm");
    scratch.Write("junk.ivm", "not a container at all, not at all");
    EXPECT_FALSE(m->LoadFromFile(junk.c_str()));
    m->Dispose();
}

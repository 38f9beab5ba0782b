#include <gtest/gtest.h>

#include <vector>

#include "rklib2/RKUtil2/RKDrawObject.h"
#include "rklib2/RKUtil2/RKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace {

// A drawing style of one colour: equal when the colours are.
class ColourStyle : public RKDrawObject {
public:
    ColourStyle(int16_t id, uint32_t colour, int* alive) : m_colour(colour), m_alive(alive)
    {
        SetId(id);
        ++*m_alive;
    }
    ~ColourStyle() override { --*m_alive; }
    bool IsEqual(IRKDrawObject* other) override
    {
        auto* o = dynamic_cast<ColourStyle*>(other);
        return o && o->m_colour == m_colour;
    }
    IRKDrawObject* Select() override
    {
        ++selected;
        return this;
    }
    int selected = 0;

private:
    uint32_t m_colour;
    int* m_alive;
};

struct ManagerFixture : ::testing::Test {
    int alive = 0;
    RKDrawObjectMan* man = new RKDrawObjectMan;
    ~ManagerFixture() override
    {
        if (man)
            man->Release();
        EXPECT_EQ(alive, 0) << "every object released";
    }
    ColourStyle* Make(int16_t id, uint32_t colour) { return new ColourStyle(id, colour, &alive); }
};

TEST_F(ManagerFixture, EqualObjectsAreStoredOnce)
{
    ColourStyle* red = Make(1, 0xFF);
    ColourStyle* red2 = Make(2, 0xFF);
    EXPECT_EQ(man->Add(red), red);
    EXPECT_EQ(red->selected, 1);
    EXPECT_EQ(man->GetCurrentId(), 1);
    EXPECT_EQ(man->Add(red2), red) << "the stored equal object is selected";
    EXPECT_EQ(red->selected, 2);
    EXPECT_EQ(man->GetCount(), 1);
    EXPECT_EQ(red2->Release(), 0) << "the manager took no reference to the duplicate";
    red->Release();
    EXPECT_EQ(alive, 1);
}

TEST_F(ManagerFixture, FindEqualMakesTheDefaultObjectACache)
{
    ColourStyle* older = Make(7, 0x10);
    ColourStyle* newer = Make(7, 0x20); // the same id, another colour
    man->Insert(older);
    man->Insert(newer);
    RKInterfacePtr<IRKDrawObject> found;
    found.Attach(man->GetObject(7));
    EXPECT_EQ(found.Get(), newer) << "the head of the list first";
    ColourStyle* probe = Make(-1, 0x10);
    EXPECT_EQ(man->FindEqual(probe), 7);
    found.Attach(man->GetObject(7));
    EXPECT_EQ(found.Get(), older) << "answered from the default object without walking the list";
    EXPECT_EQ(man->FindEqual(nullptr), -1);
    ColourStyle* none = Make(3, 0x99);
    EXPECT_EQ(man->FindEqual(none), -1);
    found.Release();
    for (ColourStyle* s : {older, newer, probe, none})
        s->Release();
}

TEST_F(ManagerFixture, SelectCurrentAndRemove)
{
    EXPECT_EQ(man->SelectCurrent(-1), nullptr) << "no current object: looks up -1";
    EXPECT_EQ(man->GetCurrent(), nullptr);
    EXPECT_EQ(man->GetCurrentId(), -1);

    ColourStyle* a = Make(1, 1);
    ColourStyle* b = Make(2, 2);
    man->Insert(a);
    man->Insert(b);
    EXPECT_EQ(man->SelectCurrent(2), b);
    EXPECT_EQ(man->SelectCurrent(-1), b) << "-1 selects the current one again";
    EXPECT_EQ(b->selected, 2);
    EXPECT_EQ(man->SelectCurrent(9), nullptr) << "an unknown id leaves no current object";
    EXPECT_EQ(man->GetCurrentId(), -1);
    EXPECT_EQ(man->SelectCurrent(-5), nullptr);

    man->SelectCurrent(1);
    EXPECT_EQ(man->GetCurrentId(), 1);
    EXPECT_TRUE(man->Remove(1));
    EXPECT_EQ(man->GetCurrent(), nullptr) << "removing the current object's id clears it";
    EXPECT_FALSE(man->Remove(1));
    a->Release();
    EXPECT_EQ(alive, 1) << "a is gone: the manager's references went with it";
    b->Release();
}

TEST_F(ManagerFixture, WalkNewestFirstAndReleaseEverything)
{
    std::vector<ColourStyle*> made;
    for (int16_t i = 0; i < 4; ++i) {
        made.push_back(Make(i, 100 + i));
        man->Add(made.back());
        made.back()->Release(); // the manager holds them now
    }
    std::vector<int16_t> ids;
    RKDrawObjectPosition pos = nullptr;
    for (IRKDrawObject* o = man->GetFirst(pos); o; o = man->GetNext(pos)) {
        ids.push_back(o->GetId());
        o->Release();
    }
    EXPECT_EQ(ids, (std::vector<int16_t>{3, 2, 1, 0}));
    RKDrawObjectMan empty;
    RKDrawObjectPosition p2 = nullptr;
    EXPECT_EQ(empty.GetFirst(p2), nullptr);

    EXPECT_EQ(alive, 4);
    man->RemoveAll();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(man->GetCount(), 0);
    EXPECT_EQ(man->GetCurrent(), nullptr);
}

TEST_F(ManagerFixture, Interfaces)
{
    RKInterfacePtr<IRKDrawObjectMan> asMan;
    EXPECT_TRUE(man->QueryInterface(IID_IRKDrawObjectMan, asMan.GetVoidAddressOf()));
    ColourStyle* s = Make(1, 1);
    RKInterfacePtr<IRKDrawObject> asObject;
    EXPECT_TRUE(s->QueryInterface(IID_IRKDrawObject, asObject.GetVoidAddressOf()));
    EXPECT_FALSE(s->QueryInterface(IID_IRKDrawObjectMan, asMan.GetVoidAddressOf()));
    EXPECT_TRUE(s->IsUnmodified() == false);
    s->ClearModified();
    EXPECT_TRUE(s->IsUnmodified());
    s->SetModified();
    EXPECT_FALSE(s->IsUnmodified());
    asObject.Release();
    s->Release();
}

} // namespace

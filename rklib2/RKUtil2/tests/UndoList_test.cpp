#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUndoList.h"

namespace {

// A real action: records what happened to it in a shared journal.
class JournalAction : public RKUnknown, public virtual IRKUndoAction {
public:
    JournalAction(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {}
    ~JournalAction() override { m_journal.push_back("~" + m_name); }
    void Undo() override { m_journal.push_back("undo " + m_name); }
    void Redo() override { m_journal.push_back("redo " + m_name); }
    void GetName(RKString& name) override { name = m_name.c_str(); }

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

struct UndoFixture : ::testing::Test {
    std::vector<std::string> journal;
    RKInterfacePtr<IRKUndoList> list;

    UndoFixture()
    {
        RKInterfacePtr<IRKUnknown> unknown;
        unknown.Attach(RKCreateUndoList(nullptr));
        unknown.QueryInto(IID_IRKUndoList, list);
    }
    void Add(const char* name)
    {
        auto* a = new JournalAction(name, journal);
        list->Add(a);
        a->Release(); // the list keeps its own reference
    }
    std::vector<std::string> UndoNames()
    {
        std::vector<std::string> names;
        for (RKUndoPosition p = list->GetUndoPosition(); p;)
            names.push_back(list->GetPreviousName(p).GetText());
        return names;
    }
    std::vector<std::string> RedoNames()
    {
        std::vector<std::string> names;
        for (RKUndoPosition p = list->GetRedoPosition(); p;)
            names.push_back(list->GetNextName(p).GetText());
        return names;
    }
    using V = std::vector<std::string>;
};

TEST_F(UndoFixture, AddingAfterUndoDropsWhatCouldBeRedone)
{
    Add("A");
    Add("B");
    Add("C");
    list->Undo();
    list->Undo();
    EXPECT_EQ(journal, (V{"undo C", "undo B"}));
    EXPECT_TRUE(list->CanRedo());
    EXPECT_EQ(UndoNames(), V{"A"});
    EXPECT_EQ(RedoNames(), (V{"B", "C"}));
    RKString name;
    list->GetRedoName(name);
    EXPECT_STREQ(name.GetText(), "B");

    journal.clear();
    Add("D");
    EXPECT_EQ(journal, (V{"~B", "~C"})) << "B and C released";
    EXPECT_FALSE(list->CanRedo());
    EXPECT_EQ(UndoNames(), (V{"D", "A"}));

    list->Undo();
    list->Redo();
    EXPECT_EQ(journal, (V{"~B", "~C", "undo D", "redo D"}));
}

TEST_F(UndoFixture, LimitDropsTheOldestOnePerAdd)
{
    list->SetLimit(2);
    Add("A");
    Add("B");
    Add("C");
    EXPECT_EQ(journal, V{"~A"});
    EXPECT_EQ(UndoNames(), (V{"C", "B"}));

    list->SetLimit(5);
    Add("D");
    Add("E");
    Add("F");
    EXPECT_EQ(dynamic_cast<RKUndoList*>(list.Get())->GetCount(), 5);
    list->SetLimit(2);
    EXPECT_EQ(dynamic_cast<RKUndoList*>(list.Get())->GetCount(), 5) << "not trimmed at once";
    Add("G");
    EXPECT_EQ(dynamic_cast<RKUndoList*>(list.Get())->GetCount(), 5) << "one removed, one added";
    EXPECT_EQ(UndoNames(), (V{"G", "F", "E", "D", "C"}));

    list->SetLimit(0);
    Add("H");
    EXPECT_EQ(dynamic_cast<RKUndoList*>(list.Get())->GetCount(), 5);
}

TEST_F(UndoFixture, NothingToUndoOrRedo)
{
    list->Undo();
    list->Redo();
    EXPECT_FALSE(list->CanUndo());
    EXPECT_FALSE(list->CanRedo());
    RKString name("untouched");
    list->GetUndoName(name);
    list->GetRedoName(name);
    EXPECT_STREQ(name.GetText(), "untouched");
    RKUndoPosition p = nullptr;
    EXPECT_STREQ(list->GetPreviousName(p).GetText(), "");

    Add("A");
    list->Undo();
    list->Undo(); // past the oldest
    list->Redo();
    list->Redo(); // nothing more to redo
    EXPECT_EQ(journal, (V{"undo A", "redo A"}));
    list->Add(nullptr);
    EXPECT_EQ(UndoNames(), V{"A"});
}

TEST_F(UndoFixture, DestroyingTheListReleasesEveryAction)
{
    Add("A");
    Add("B");
    list->Undo();
    list.Release();
    EXPECT_EQ(journal, (V{"undo B", "~A", "~B"}));
}

} // namespace

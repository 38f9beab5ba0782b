// The player's database manager: statements built from action templates
// with every value bound, and the eleven operations run against SQLite
// through unixODBC, their variables and tables checked afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "PLXCommon/Actions/PLXDatabaseAction.h"
#include "PLXCommon/Database/PLXDatabaseManager.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "rklib2/RKDatabase/RKDatabaseSession.h"
#include "rklib2/RKDatabase/RKRecordSet.h"
#include "script/RKScriptValue.h"

namespace DatabaseManagerTest {

std::string Text(PLXScriptGlobalObject& scope, const char* name)
{
    RKScriptValue v;
    scope.GetVariable(name, v);
    RKString t;
    v.ToString(t);
    return t.GetText();
}

std::string Rendered(const RKString& text, const RKDatabaseValueArray& values)
{
    return RKDatabaseRenderStatement(text, values).GetText();
}

TEST(DatabaseTemplates, QueryInsertAndUpdateTextsBindEveryValue)
{
    PLXScriptGlobalObject scope;
    scope.DefineVariable("Item", RKScriptValue("O'Neil"));
    scope.DefineVariable("Min", RKScriptValue(2.5));
    RKDatabaseValueArray values;
    RKString query = PLXDatabaseManager::BuildQueryText("SELECT * FROM Stock\nWHERE Name = <Item>'\nORDER BY Name\n",
                                                        &scope, values);
    EXPECT_STREQ(query, "SELECT * FROM Stock\nWHERE Name = ?\nORDER BY Name\n");
    EXPECT_EQ(Rendered(query, values), "SELECT * FROM Stock\nWHERE Name = 'O''Neil'\nORDER BY Name\n");

    struct Case {
        const char* line;
        const char* rendered;
    } cases[] = {
        {"WHERE Name = <Gone>'\n", "WHERE Name = ''\n"},
        {"WHERE Qty > <Min>\n", "WHERE Qty > 2.5\n"},
        {"WHERE Qty > <Gone>\n", "WHERE Qty > 0\n"},
        {"WHERE a <> 1\n", "WHERE a <> 1\n"},
        {"WHERE Code LIKE 'A<Min>%'\n", "WHERE Code LIKE 'A2.5%'\n"}, // a number inside a literal stays text
        {"dropped", ""},
    };
    for (const Case& c : cases) {
        RKDatabaseValueArray v;
        RKString built = PLXDatabaseManager::BuildQueryText(c.line, &scope, v);
        EXPECT_EQ(Rendered(built, v), c.rendered) << c.line;
    }

    scope.DefineVariable("User", RKScriptValue("Ann"));
    scope.DefineVariable("Count", RKScriptValue(3.0));
    values.RemoveAll();
    RKString insert = PLXDatabaseManager::BuildInsertText("INSERT INTO Log (Who, Hits)\nVALUES (<User>', <Count>)",
                                                          &scope, values);
    EXPECT_STREQ(insert, "INSERT INTO Log (Who, Hits)\nVALUES (?, ?)");
    EXPECT_EQ(Rendered(insert, values), "INSERT INTO Log (Who, Hits)\nVALUES ('Ann', 3)");

    scope.DefineVariable("Qty", RKScriptValue(5.0));
    scope.DefineVariable("Item", RKScriptValue("Bolt"));
    values.RemoveAll();
    RKString update = PLXDatabaseManager::BuildUpdateText("UPDATE Stock SET\nQty=<Qty>,\nName=<Item>'\n", &scope, values);
    EXPECT_EQ(Rendered(update, values), "UPDATE Stock SET\nQty=5,\nName='Bolt'");
    EXPECT_STREQ(PLXDatabaseManager::BuildUpdateText("no line feed", &scope, values), "");
}

TEST(DatabaseTemplates, IdentifiersAreQuotedAndConverted)
{
    EXPECT_STREQ(PLXDatabaseManager::QuoteIdentifier("Id", '"'), "\"Id\"");
    EXPECT_STREQ(PLXDatabaseManager::QuoteIdentifier("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_STREQ(PLXDatabaseManager::QuoteIdentifier("x`y", 0), "`x``y`");
    RKString text("SELECT `a` FROM `t` WHERE b = 'it`s'");
    PLXDatabaseManager::ConvertIdentifierQuotes(text, '"');
    EXPECT_STREQ(text, "SELECT \"a\" FROM \"t\" WHERE b = 'it`s'");
    EXPECT_STREQ(PLXDatabaseManager::EscapeQuotes("O'Neil"), "O''Neil");
}

// A copy of the fixture's shop database per test.
class DatabaseManagerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("RK_DB_FIXTURES");
        ASSERT_NE(dir, nullptr);
        m_db = std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db";
        std::ifstream in(std::string(dir) + "/shop.db", std::ios::binary);
        std::ofstream out(m_db, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.close();
        m_manager.AddConnectString("DSN=Shop;", ("DRIVER={SQLite3};Database=" + m_db + ";").c_str());
        for (const char* name : {"DATABASE_ERROR_MESSAGE", "vName", "vQty", "vStamp", "n"})
            m_scope.DefineVariable(name, RKScriptValue("unset"));
    }

    PLXDatabaseAction Action(int32_t operation, const char* query = "", bool readOnly = true)
    {
        PLXDatabaseAction a;
        a.Set(operation, "DSN=Shop;UID=x;PWD=y;", query, "rs", readOnly, "n");
        a.AddBinding("Name", "", "vName");
        a.AddBinding("Qty", "Stock", "vQty");
        a.AddBinding("Stamp", "", "vStamp");
        a.AddKeyColumn("Id");
        return a;
    }

    void Run(int32_t operation, const char* query = "", bool readOnly = true)
    {
        m_manager.RunAction(Action(operation, query, readOnly), &m_scope);
    }

    // What an independent reader of the database file sees.
    std::string Rows()
    {
        RKDatabaseSession check(("DRIVER={SQLite3};Database=" + m_db + ";").c_str(), nullptr, true);
        EXPECT_TRUE(check.Connect(0, "", ""));
        RKRecordSet* set = nullptr;
        RKString error;
        EXPECT_TRUE(check.Execute("SELECT Id, Name, Qty FROM Stock ORDER BY Id", set, error));
        std::unique_ptr<RKRecordSet> owned(set);
        std::string out;
        for (bool more = set != nullptr; more; more = set->MoveNext()) {
            out += std::to_string(set->GetColumn(0)->integerValue) + ":" + set->GetColumn(1)->GetText() + ":" +
                   (set->GetColumn(2)->IsNull() ? "-" : std::to_string(set->GetColumn(2)->integerValue)) + " ";
            if (set->GetRecordCount() == 0)
                break;
        }
        return out;
    }

    std::string m_db;
    PLXDatabaseManager m_manager;
    PLXScriptGlobalObject m_scope;
};

TEST_F(DatabaseManagerRun, OpenMoveCountAndClose)
{
    Run(PLXDatabaseManager::Open, "SELECT Id, Name, Qty, Stamp FROM Stock\nORDER BY Id\n");
    EXPECT_EQ(Text(m_scope, "DATABASE_ERROR_MESSAGE"), "");
    EXPECT_EQ(Text(m_scope, "vName"), "Bolt");
    EXPECT_EQ(Text(m_scope, "vQty"), "5");
    EXPECT_EQ(Text(m_scope, "vStamp"), "2004-05-03 14:30:00");
    Run(PLXDatabaseManager::Next);
    EXPECT_EQ(Text(m_scope, "vName"), "O'Neil");
    Run(PLXDatabaseManager::Last);
    EXPECT_EQ(Text(m_scope, "vName"), "Caf\xe9");
    Run(PLXDatabaseManager::Next); // at the end: the variables stay
    EXPECT_EQ(Text(m_scope, "vName"), "Caf\xe9");
    Run(PLXDatabaseManager::Count);
    EXPECT_EQ(Text(m_scope, "n"), "3");
    Run(1310);
    Run(PLXDatabaseManager::Close);
    Run(PLXDatabaseManager::Next);
    EXPECT_EQ(Text(m_scope, "vName"), "Caf\xe9");
    ASSERT_EQ(m_manager.GetConnections().size(), 1u);
    EXPECT_TRUE(m_manager.GetConnections()[0]->entries.empty());
}

TEST_F(DatabaseManagerRun, FirstOnAnEmptyResultEmptiesTheVariables)
{
    m_scope.DefineVariable("want", RKScriptValue("nobody"));
    Run(PLXDatabaseManager::Open, "SELECT Id, Name, Qty, Stamp FROM Stock\nWHERE Name = <want>'\n");
    EXPECT_EQ(Text(m_scope, "DATABASE_ERROR_MESSAGE"), "");
    m_scope.SetVariable("vName", RKScriptValue("kept"));
    Run(PLXDatabaseManager::Next);
    EXPECT_EQ(Text(m_scope, "vName"), "kept");
    Run(PLXDatabaseManager::First);
    EXPECT_EQ(Text(m_scope, "vName"), "");
}

TEST_F(DatabaseManagerRun, UpdateDeleteAndInsertByKey)
{
    Run(PLXDatabaseManager::Open, "SELECT Id, Name, Qty, Stamp FROM Stock\nORDER BY Id\n");
    Run(PLXDatabaseManager::Next);
    m_scope.DefineVariable("Qty", RKScriptValue(42.0));
    m_scope.DefineVariable("Item", RKScriptValue("x' WHERE 1=1 --"));
    Run(PLXDatabaseManager::Update, "UPDATE Stock SET\nQty=<Qty>,\nName=<Item>'\n");
    EXPECT_EQ(Text(m_scope, "DATABASE_ERROR_MESSAGE"), "");
    // Only the current row changed, and the quote stayed inside the value.
    EXPECT_EQ(Rows(), "1:Bolt:5 2:x' WHERE 1=1 --:42 3:Caf\xe9:- ");
    Run(PLXDatabaseManager::First);
    Run(PLXDatabaseManager::Delete);
    EXPECT_EQ(Text(m_scope, "DATABASE_ERROR_MESSAGE"), "");
    EXPECT_EQ(Rows(), "2:x' WHERE 1=1 --:42 3:Caf\xe9:- ");
    m_scope.DefineVariable("User", RKScriptValue("Ann"));
    m_scope.DefineVariable("Count", RKScriptValue(3.0));
    Run(PLXDatabaseManager::Insert, "INSERT INTO Stock (Id, Name, Qty)\nVALUES (9, <User>', <Count>)");
    EXPECT_EQ(Text(m_scope, "DATABASE_ERROR_MESSAGE"), "");
    EXPECT_EQ(Rows(), "2:x' WHERE 1=1 --:42 3:Caf\xe9:- 9:Ann:3 ");
}

TEST_F(DatabaseManagerRun, AKeyTheRecordSetLacksChangesNothing)
{
    Run(PLXDatabaseManager::Open, "SELECT Name, Qty FROM Stock\nORDER BY Id\n");
    Run(PLXDatabaseManager::Delete);
    EXPECT_NE(Text(m_scope, "DATABASE_ERROR_MESSAGE").find("Id"), std::string::npos);
    EXPECT_EQ(Rows(), "1:Bolt:5 2:O'Neil:7 3:Caf\xe9:- ");
}

TEST_F(DatabaseManagerRun, FailuresReachTheErrorVariable)
{
    Run(PLXDatabaseManager::Open, "SELECT * FROM Missing\n");
    EXPECT_NE(Text(m_scope, "DATABASE_ERROR_MESSAGE").find("Missing"), std::string::npos);
    // SQLite has no "FOR UPDATE": opening for update fails there.
    Run(PLXDatabaseManager::Open, "SELECT * FROM Stock\n", false);
    EXPECT_NE(Text(m_scope, "DATABASE_ERROR_MESSAGE"), "");
    PLXDatabaseManager other;
    PLXDatabaseAction a;
    a.Set(PLXDatabaseManager::Open, "DSN=NoSuchSource;", "SELECT 1\n", "rs", true);
    other.RunAction(a, &m_scope);
    EXPECT_NE(Text(m_scope, "DATABASE_ERROR_MESSAGE").find("IM002"), std::string::npos);
}

TEST(DatabaseAction, ConnectionKeepsItsDataSourceAndAnyTwoAreEqual)
{
    PLXDatabaseAction a;
    a.Set(1300, "DSN=Shop;UID=a;PWD=b;", "", "rs", true);
    EXPECT_STREQ(a.GetConnection(), "DSN=Shop;");
    PLXDatabaseAction b;
    b.Set(1301, "DRIVER=x;", "", "other", false);
    EXPECT_STREQ(b.GetConnection(), "");
    EXPECT_TRUE(a.Equals(&b));
    a.AddBinding("c1", "t", "v1");
    a.AddBinding("c2", "", "v2");
    a.AddKeyColumn("k1");
    a.AddKeyColumn("k2");
    std::unique_ptr<PLXActionListEntry> copy(a.Clone());
    auto* c = dynamic_cast<PLXDatabaseAction*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->GetBindings()[1].column, "c2");
    EXPECT_STREQ(c->GetKeyColumns()[1], "k2");
    EXPECT_STREQ(*c->FindBinding("c1", "t"), "v1");
    EXPECT_EQ(c->FindBinding("c1", ""), nullptr);
    EXPECT_EQ(a.Execute(nullptr, 0), 1); // no host: nothing happens
    copy.release()->Release();
}

}

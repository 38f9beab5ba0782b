// The script "Database" and record set objects, run by the script engine
// against the fixture's SQLite database through unixODBC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "rklib2/RKDatabase/RKDatabaseManager.h"
#include "rklib2/RKDatabase/RKScriptDatabaseConstructor.h"
#include "script/tests/ScriptRunFixture.h"

namespace {

// Connection strings are the names themselves; database work is possible
// while the flag says so.
class NamesAreStrings : public RKDatabaseManager {
public:
    void GetConnectString(RKString& connect, const char* name, const char*) override
    {
        connect = added.empty() ? name : added.c_str();
    }
    void StoreConnectString(const char*, const char*, const char*) override {}
    bool MayPrompt(const char*) override { return false; }
    bool IsAvailable() override { return available; }
    void AddConnectString(const char*, const char* connect) override { added = connect; }
    bool available = true;
    std::string added;
};

class ScriptDatabase : public ScriptFixture {
protected:
    std::string Copy()
    {
        const char* dir = std::getenv("RK_DB_FIXTURES");
        std::string db = std::string(dir ? dir : ".") + "/script-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db";
        std::ifstream in(std::string(dir ? dir : ".") + "/shop.db", std::ios::binary);
        std::ofstream out(db, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        return db;
    }

    // Runs the script with "Database" and the database's connection string
    // in "connect"; answers the default pane, then "Database" pane lines.
    std::string RunWithDatabase(const std::string& script, const std::string& db)
    {
        // The fixture's sweep ends it with the other objects left.
        if (!m_constructor)
            m_constructor = new RKScriptDatabaseConstructor(&m_manager);
        std::string text = "var connect = \"DRIVER={SQLite3};Database=" + db + "\";\n" + script;
        std::string result;
        {
            ScriptRun run(text);
            if (!run.Parsed())
                return "<no parse>";
            run.Global().Put("Database", RKScriptValue(static_cast<RKScriptObject*>(m_constructor)));
            run.RunToEnd();
            result = run.output.out + run.output.other;
            if (!run.output.errors.empty())
                result += "ERR:" + run.output.errors;
            run.Global().ClearProperties();
        }
        return result;
    }

    NamesAreStrings m_manager;
    RKScriptDatabaseConstructor* m_constructor = nullptr;
};

TEST_F(ScriptDatabase, RecordSetsCarryTheRecordInProperties)
{
    std::string db = Copy();
    EXPECT_EQ(RunWithDatabase(R"(
var d = new Database(connect);
Debug.trace(d + "|" + d.GetIdentQuoteChar() + "|");
var rs = d.ExecuteSQL("SELECT Id, Name, Qty, \"Unit Price\", Note, Blob FROM Stock ORDER BY Id");
Debug.trace(rs + "|" + rs.Id + "|" + rs.Name + "|" + rs.Unit_Price + "|" + rs.Note.length + "|" + typeof rs.Blob + "|");
Debug.trace(rs.GetNextRecord() + "|" + rs.Name + "|");
Debug.trace(rs.NextRecord() + "|" + rs.Name + "|" + rs.Qty + "|" + rs.Unit_Price + "|");
Debug.trace(rs.GetNextRecord() + "|" + rs.Name + "|");
Debug.trace(rs.GetRecordAt(1) + "|" + rs.Name + "|" + rs.GetNumberOfRecords() + "|" + rs.GetRecordAt() + "|");
Debug.trace(d.ExecuteSQL(5) + "|" + d.GetIdentQuoteChar() + "|" + d.IsAutoCommitOn());
)", db),
              "Database Object|0|"
              "Database RecordSet Object|1|Bolt|1.25|3|undefined|"
              "true|O'Neil|"
              "true|Caf\xe9|null|9|"
              "false|Caf\xe9|"
              "true|Bolt|3|undefined|"
              "undefined|34|true");
}

TEST_F(ScriptDatabase, FailingStatementsWriteTwoPaneLines)
{
    std::string db = Copy();
    EXPECT_EQ(RunWithDatabase(R"(
var d = Database(connect);
Debug.trace(d.ExecuteSQL("SELECT * FROM Missing") + "|");
Debug.trace(d.ExecuteSQL("UPDATE Stock SET Qty = 1 WHERE Id = 1") + "|");
)", db),
              "false|true|Database: SELECT * FROM Missing\nDatabase: HY000: 1: [SQLite]no such table: Missing (1)\n");
}

TEST_F(ScriptDatabase, DroppingTheObjectCommitsPendingWork)
{
    std::string db = Copy();
    EXPECT_EQ(RunWithDatabase(R"(
var d = new Database(connect, false);
Debug.trace(d.AutoCommitOn(false) + "|" + d.IsAutoCommitOn() + "|");
Debug.trace(d.ExecuteSQL("DELETE FROM Log") + "|");
d = null;
)", db), "true|false|true|");
    // A second object sees the delete: the first committed as it went.
    EXPECT_EQ(RunWithDatabase(R"(
var rs = new Database(connect).ExecuteSQL("SELECT count(*) AS n FROM Log");
Debug.trace(rs.n);
)", db), "0");
}

TEST_F(ScriptDatabase, WithoutAPublicationOrTextThereIsNoObject)
{
    m_manager.available = false;
    EXPECT_EQ(RunWithDatabase("Debug.trace(new Database(connect) === null);", "x"), "true");
    m_manager.available = true;
    EXPECT_EQ(RunWithDatabase("Debug.trace(Database() === null);", "x"), "true");
    EXPECT_EQ(RunWithDatabase("var d = new Database(\"DSN=NoSuch\"); Debug.trace(d.Connect() + \"|\" + (d.GetLastError() === null));",
                              "x").substr(0, 20),
              "false|trueDatabase: ");
}

}

// A writer-made publication whose page script and database actions use the
// fixture's SQLite data source "Shop" through unixODBC, run headless with
// scripted clicks; the trace is compared with the rows, and the table with
// what python's sqlite3 reads afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

TEST(DatabaseRun, ScriptObjectsAndActionsReachTheDataSource)
{
    const char* fixtures = std::getenv("RK_DB_FIXTURES");
    ASSERT_NE(fixtures, nullptr);
    // The run changes the database: it gets a copy of its own, named by a
    // user data source in an odbc.ini of its own.
    const std::string folder = std::string(fixtures) + "/run";
    ASSERT_EQ(std::system(("mkdir -p " + folder + " && cp " + fixtures + "/shop.db " + folder + "/shop.db").c_str()), 0);
    std::ofstream(folder + "/odbc.ini") << "[Shop]\nDriver = SQLite3\nDatabase = " << folder << "/shop.db\n";

    const std::string script =
        "var d = new Database('DSN=Shop');"
        "var rs = d.ExecuteSQL('SELECT Id, Name FROM Stock ORDER BY Id');"
        "Debug.trace(rs.Id + ' ' + rs.Name + '\\n');"
        "rs.NextRecord(); Debug.trace(rs.Id + ' ' + rs.Name + ' ' + rs.GetNumberOfRecords() + '\\n');"
        "d.ExecuteSQL('SELECT * FROM Nowhere');"
        "function V(at) { Debug.trace(at + ': ' + vName + ' ' + vQty + ' ' + n + ' [' + DATABASE_ERROR_MESSAGE + ']\\n'); }"
        "function later() { wait(1); V(1); wait(1); V(2); wait(1); V(3); } fork(later);";
    const std::string description =
        "container plain version 0x05000110\n"
        "translations\n  text 161 \"Db\"\n"
        "publication\n  properties\n    title \"Db\"\n    size 320 240\n    window 0x4E\n    behaviour 0x10\n"
        "    variables\n      var \"DATABASE_ERROR_MESSAGE\" \"\"\n      var \"vName\" \"\"\n"
        "      var \"vQty\" 0\n      var \"n\" 0\n      var \"minimum\" 1\n      var \"newQty\" 70\n"
        "    database \"DSN=Shop;\" \"DSN=Shop;\" 0\n"
        "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
        "      minimum 320 240\n      title \"Db\"\n"
        "    page 0/4/1 name \"First\" content 10\n"
        "      properties rect 0 0 320 240 name \"First\" colour 0x000000FF\n"
        "        events\n"
        // A left click opens the record set and counts it.
        "          event 3/0/1 name \"open\"\n"
        "            dbaction 3/92/0 operation 1300 connection \"DSN=Shop;UID=reader;\""
        " query \"SELECT Id, Name, Qty FROM Stock\\nWHERE Qty > <minimum>\\nORDER BY Id\\n\" recordset \"rs\""
        " readonly 1 result \"n\"\n"
        "              bind \"Name\" \"\" \"vName\"\n              bind \"Qty\" \"Stock\" \"vQty\"\n"
        "              keycolumn \"Id\"\n"
        "            dbaction 3/92/0 operation 1309 recordset \"rs\" result \"n\"\n"
        "            trigger 3/14/1 event 2\n"
        // A right click moves on and updates that row by its key.
        "          event 3/0/2 name \"change\"\n"
        "            dbaction 3/92/0 operation 1301 connection \"DSN=Shop;\" recordset \"rs\"\n"
        "            dbaction 3/92/0 operation 1306 connection \"DSN=Shop;\""
        " query \"UPDATE Stock SET\\nQty=<newQty>\\n\" recordset \"rs\"\n"
        "            trigger 3/14/2 event 5\n"
        // A key inserts a row from the variables.
        "          event 3/0/3 name \"add\"\n"
        "            dbaction 3/92/0 operation 1307 connection \"DSN=Shop;\""
        " query \"INSERT INTO Log (Who, Hits)\\nVALUES (<vName>', <vQty>)\" recordset \"log\"\n"
        "            trigger 3/15/3 key 65\n"
        "      definition 0/13/1\n        properties\n          text \"" +
        RKTestDescriptionText(script) + "\"\n        name \"Logic\"\n";

    RKTestPlayerOptions options;
    options.input = "500 click left 10 10\n1500 click right 10 10\n2500 key 65\n3500 quit\n";
    options.environment.push_back("ODBCINI=" + folder + "/odbc.ini");
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "1 Bolt\n"
                         "2 O'Neil 3\n"
                         "Database: SELECT * FROM Nowhere\n"
                         "Database: HY000: 1: [SQLite]no such table: Nowhere (1)\n"
                         "1: Bolt 5 2 []\n"
                         "2: O'Neil 70 2 []\n"
                         "3: O'Neil 70 2 []\n");
    // python's sqlite3 reads what the run left.
    const std::string rows = RKTestCommandOutput("/usr/bin/python3 -c \"import sqlite3; c = sqlite3.connect('" + folder +
                                     "/shop.db'); print(c.execute('select Qty from Stock where Id = 2').fetchall(),"
                                     " c.execute('select * from Log where Who = ?', ('O\\'Neil',)).fetchall())\"");
    EXPECT_EQ(rows, "[(70,)] [(\"O'Neil\", 70)]\n");
}

}

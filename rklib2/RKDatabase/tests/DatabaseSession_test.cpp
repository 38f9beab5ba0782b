// Sessions and record sets against unixODBC with the SQLite driver, on the
// data sources the fixture wrote; the rows are those python's sqlite3 wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "rklib2/RKDatabase/RKConnectString.h"
#include "rklib2/RKDatabase/RKDatabaseManager.h"
#include "rklib2/RKDatabase/RKDatabaseSession.h"
#include "rklib2/RKDatabase/RKDatabaseTables.h"
#include "rklib2/RKDatabase/RKDatabaseText.h"
#include "rklib2/RKDatabase/RKODBCEntryPoints.h"
#include "rklib2/RKDatabase/RKRecordSet.h"

namespace {

std::string Fixtures()
{
    const char* dir = std::getenv("RK_DB_FIXTURES");
    return dir ? dir : "";
}

std::string Database() { return Fixtures() + "/shop.db"; }

std::string DsnLess() { return "DRIVER={SQLite3};Database=" + Database() + ";"; }

// A copy of the shop database, for tests that change it.
std::string ScratchDatabase(const char* name)
{
    std::string copy = Fixtures() + "/" + name;
    std::ifstream in(Database(), std::ios::binary);
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return copy;
}

std::unique_ptr<RKRecordSet> Query(RKDatabaseSession& session, const char* sql, RKString* error = nullptr,
                                   const RKDatabaseValueArray* parameters = nullptr)
{
    RKRecordSet* set = nullptr;
    RKString text;
    bool ok = session.Execute(sql, set, text, parameters);
    if (error)
        *error = text;
    EXPECT_TRUE(ok || error) << sql << ": " << text.GetText();
    return std::unique_ptr<RKRecordSet>(set);
}

RKRecordSetColumn* Column(RKRecordSet& set, const char* name)
{
    for (size_t i = 0; i < set.GetColumnCount(); ++i)
        if (set.GetColumn(i)->name == name)
            return set.GetColumn(i);
    return nullptr;
}

class Recording : public RKDatabaseManager {
public:
    void GetConnectString(RKString& connect, const char*, const char*) override { connect = give.c_str(); }
    void StoreConnectString(const char* name, const char* connect, const char* user) override
    {
        stored = std::string(name) + "|" + connect + "|" + user;
    }
    bool MayPrompt(const char*) override { return false; }
    bool IsAvailable() override { return true; }
    std::string give;
    std::string stored;
};

TEST(DatabaseSession, ConnectsByDsnFileDsnAndDriverString)
{
    ASSERT_FALSE(Fixtures().empty());
    for (std::string name : {std::string("DSN=Shop;"), std::string("DSN=ShopSys;"),
                             "FILEDSN=" + Fixtures() + "/filedsn/shop.dsn;", DsnLess()}) {
        RKDatabaseSession session(name.c_str(), nullptr, true);
        ASSERT_TRUE(session.Connect(0, "", "")) << name;
        EXPECT_TRUE(session.IsConnected());
        EXPECT_TRUE(RKODBCEntryPoints::Get().IsODBC3Driver()); // the driver answers 03.00
        EXPECT_TRUE(session.IsAutoCommitOn());
        auto set = Query(session, "SELECT Name FROM Stock ORDER BY Id");
        ASSERT_TRUE(set);
        EXPECT_STREQ(Column(*set, "Name")->GetText(), "Bolt");
        set.reset();
        session.Disconnect();
        EXPECT_FALSE(session.IsConnected());
    }
}

TEST(DatabaseSession, ConnectFailureKeepsTheDriverManagersDiagnostics)
{
    RKDatabaseSession session("DSN=NoSuchSource;", nullptr, true);
    EXPECT_FALSE(session.Connect(0, "", ""));
    RKString error;
    session.GetErrorText(error);
    EXPECT_NE(error.Find("IM002"), -1) << error.GetText();
    EXPECT_FALSE(session.IsConnected());
}

TEST(DatabaseSession, ManagerStringCredentialsAndStoredString)
{
    Recording manager;
    manager.give = DsnLess() + "UID=old;PWD=old;";
    RKDatabaseSession session("DSN=Shop;", &manager, true);
    ASSERT_TRUE(session.Connect(0, "new", ""));
    // The user differs: both pairs go, the new user comes back; the driver's
    // completed string is stored under the name and user.
    EXPECT_NE(manager.stored.find("DSN=Shop;|"), std::string::npos) << manager.stored;
    EXPECT_NE(manager.stored.find("|new"), std::string::npos) << manager.stored;
}

TEST(DatabaseSession, RecordKindsNullsAndTextForms)
{
    RKDatabaseSession session(DsnLess().c_str(), nullptr, true);
    ASSERT_TRUE(session.Connect(0, "", ""));
    auto set = Query(session, "SELECT Id, Name, Qty, Price, Stamp, Day, At, Note, Blob FROM Stock ORDER BY Id;");
    ASSERT_TRUE(set);
    EXPECT_STREQ(set->GetStatementText(), "SELECT Id, Name, Qty, Price, Stamp, Day, At, Note, Blob FROM Stock ORDER BY Id");
    EXPECT_EQ(Column(*set, "Id")->kind, RKRecordSetColumn::Integer);
    EXPECT_EQ(Column(*set, "Price")->kind, RKRecordSetColumn::Real);
    EXPECT_EQ(Column(*set, "Stamp")->kind, RKRecordSetColumn::Timestamp);
    EXPECT_EQ(Column(*set, "Day")->kind, RKRecordSetColumn::Date);
    EXPECT_EQ(Column(*set, "At")->kind, RKRecordSetColumn::Time);
    EXPECT_EQ(Column(*set, "Blob")->kind, RKRecordSetColumn::Binary);
    EXPECT_EQ(Column(*set, "Qty")->integerValue, 5);
    EXPECT_DOUBLE_EQ(Column(*set, "Price")->realValue, 2.5);
    EXPECT_STREQ(Column(*set, "Stamp")->GetText(), "2004-05-03 14:30:00");
    EXPECT_STREQ(Column(*set, "Day")->GetText(), "2004-05-03");
    // Seconds are zero-padded, so the text reads back as a time.
    EXPECT_STREQ(Column(*set, "At")->GetText(), "10:05:07");
    // Carriage returns are dropped.
    EXPECT_STREQ(Column(*set, "Note")->GetText(), "a\nb");
    EXPECT_EQ(Column(*set, "Note")->dataLength, 3);
    EXPECT_EQ(Column(*set, "Blob")->dataLength, 3);
    EXPECT_EQ(Column(*set, "Name")->tableName, "Stock");

    ASSERT_TRUE(set->MoveNext());
    EXPECT_STREQ(Column(*set, "Name")->GetText(), "O'Neil");
    // 10,000 characters: a buffer of three whole pieces, read in pieces.
    EXPECT_EQ(Column(*set, "Note")->dataLength, 10000);
    EXPECT_EQ(Column(*set, "Note")->length, 12288);
    EXPECT_EQ(std::string(Column(*set, "Note")->GetText()), std::string(10000, 'x'));
    EXPECT_EQ(Column(*set, "Blob")->dataLength, 256 * 40);
    EXPECT_EQ(static_cast<unsigned char>(Column(*set, "Blob")->data[255]), 255);

    ASSERT_TRUE(set->MoveNext());
    // UTF-8 from the driver reads as the ANSI code page.
    EXPECT_STREQ(Column(*set, "Name")->GetText(), "Caf\xe9");
    EXPECT_TRUE(Column(*set, "Qty")->IsNull());
    EXPECT_STREQ(Column(*set, "Stamp")->GetText(), "");
    EXPECT_STREQ(Column(*set, "Note")->GetText(), "");

    // Past the end: false, the last record read again.
    EXPECT_FALSE(set->MoveNext());
    EXPECT_STREQ(Column(*set, "Name")->GetText(), "Caf\xe9");
    ASSERT_TRUE(set->MoveFirst());
    EXPECT_FALSE(set->MovePrevious());
    EXPECT_STREQ(Column(*set, "Name")->GetText(), "Bolt");
    ASSERT_TRUE(set->MoveTo(2));
    EXPECT_STREQ(Column(*set, "Name")->GetText(), "O'Neil");
    ASSERT_TRUE(set->Move(1));
    EXPECT_STREQ(Column(*set, "Name")->GetText(), "Caf\xe9");
    // This driver numbers no rows: no number rather than its "unknown".
    EXPECT_EQ(set->GetCurrentRecordNumber(), -1);
    ASSERT_TRUE(set->MoveLast());
    EXPECT_STREQ(Column(*set, "Name")->GetText(), "Caf\xe9");
}

TEST(DatabaseSession, CountsKeepTheCurrentRecord)
{
    RKDatabaseSession session(DsnLess().c_str(), nullptr, true);
    ASSERT_TRUE(session.Connect(0, "", ""));
    auto set = Query(session, "SELECT * FROM Log");
    ASSERT_TRUE(set);
    ASSERT_TRUE(set->MoveTo(4));
    // Counted through the wrapped statement, since the driver numbers no
    // rows; the cursor stays.
    EXPECT_EQ(set->GetRecordCount(), 25);
    EXPECT_STREQ(set->GetColumn(0)->GetText(), "user03");
    auto empty = Query(session, "SELECT * FROM Log WHERE Hits > 100");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->GetErrorText().IsEmpty());
}

TEST(DatabaseSession, StatementsWithoutResultsAndFailures)
{
    std::string db = ScratchDatabase("statements.db");
    std::string connect = "DRIVER={SQLite3};Database=" + db + ";";
    RKDatabaseSession session(connect.c_str(), nullptr, false);
    ASSERT_TRUE(session.Connect(0, "", ""));
    RKRecordSet* set = nullptr;
    RKString error;
    EXPECT_TRUE(session.Execute("UPDATE Stock SET Qty = 9 WHERE Id = 1", set, error));
    EXPECT_EQ(set, nullptr);
    // An update that touches no row is a failure.
    EXPECT_FALSE(session.Execute("UPDATE Stock SET Qty = 9 WHERE Id = 99", set, error));
    EXPECT_FALSE(session.Execute("SELECT * FROM Missing", set, error));
    EXPECT_NE(error.Find(": "), -1);
    EXPECT_EQ(error.Find("HY000: 1: "), 0) << error.GetText(); // state, native in hex, message
    // Values bound in place of text: a quote in a value is only a quote.
    RKDatabaseValueArray values;
    values.Add(RKDatabaseValue::MakeText("x' OR '1'='1"));
    auto none = Query(session, "SELECT * FROM Stock WHERE Name = ?", nullptr, &values);
    ASSERT_TRUE(none);
    EXPECT_STREQ(Column(*none, "Name")->GetText(), "");
    EXPECT_STREQ(RKDatabaseRenderStatement("SELECT * FROM Stock WHERE Name = ?", values),
                 "SELECT * FROM Stock WHERE Name = 'x'' OR ''1''=''1'");
    values.RemoveAll();
    values.Add(RKDatabaseValue::MakeNumber(2));
    auto two = Query(session, "SELECT Name FROM Stock WHERE Id = ?", nullptr, &values);
    ASSERT_TRUE(two);
    EXPECT_STREQ(Column(*two, "Name")->GetText(), "O'Neil");
}

TEST(DatabaseSession, TransactionsFollowAutoCommit)
{
    std::string db = ScratchDatabase("transactions.db");
    std::string connect = "DRIVER={SQLite3};Database=" + db + ";";
    RKDatabaseSession session(connect.c_str(), nullptr, false);
    ASSERT_TRUE(session.Connect(0, "", ""));
    bool closed = false;
    EXPECT_TRUE(session.Commit(closed));
    EXPECT_FALSE(session.Rollback(closed));
    ASSERT_TRUE(session.SetAutoCommit(false));
    RKRecordSet* set = nullptr;
    RKString error;
    ASSERT_TRUE(session.Execute("DELETE FROM Log", set, error)) << error.GetText();
    EXPECT_TRUE(session.Rollback(closed));
    auto count = Query(session, "SELECT count(*) AS n FROM Log");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->GetColumn(0)->integerValue, 25);
}

TEST(DatabaseSession, CatalogueListsTablesColumnsAndKeys)
{
    RKDatabaseSession session(DsnLess().c_str(), nullptr, true);
    ASSERT_TRUE(session.Connect(0, "", ""));
    RKDatabaseTables tables;
    ASSERT_TRUE(session.GetDatabaseTables(tables));
    EXPECT_EQ(tables.GetTableCount(), 2);
    EXPECT_EQ(tables.GetColumnKind("Stock", "Qty"), 0);
    EXPECT_EQ(tables.GetColumnKind("Stock", "Price"), 1);
    EXPECT_EQ(tables.GetColumnKind("Stock", "Nope"), 2);
    // The driver names its own row id as the best identifier, a column no
    // table lists: nothing is marked.
    EXPECT_FALSE(tables.HasKeyColumns("Stock"));
    EXPECT_EQ(session.GetIdentQuoteChar(), '"');
}

TEST(DatabaseSession, FullConnectStringsFromTheDriverManagersConfiguration)
{
    RKDatabaseSession user("DSN=Shop;", nullptr, true);
    RKString full;
    ASSERT_TRUE(user.GetFullConnectString(full));
    EXPECT_STREQ(full, ("DRIVER={SQLite3};Database=" + Database() + ";Timeout=2000;").c_str());
    RKDatabaseSession file("FILEDSN=shop.dsn;", nullptr, true);
    ASSERT_TRUE(file.GetFullConnectString(full));
    EXPECT_STREQ(full, ("DRIVER=SQLite3;Database=" + Database() + ";").c_str());
    RKDatabaseSession other("DRIVER=x;", nullptr, true);
    EXPECT_FALSE(other.GetFullConnectString(full));
    EXPECT_STREQ(full, "DRIVER=x;");
    EXPECT_STREQ(RKGetDefaultFileDSNFolder(), (Fixtures() + "/filedsn").c_str());
}

TEST(DatabaseSession, PasswordsAreMaskedInTraces)
{
    EXPECT_STREQ(RKDatabaseSession::MaskPasswords("DSN=a;UID=u;PWD=secret;"), "DSN=a;UID=u;PWD=***;");
    EXPECT_STREQ(RKDatabaseSession::MaskPasswords("DRIVER={MySQL};Password=x"), "DRIVER={MySQL};Password=***");
}

TEST(DatabaseCatalogue, CursorsAndLookups)
{
    RKDatabaseTables t;
    RKString name;
    uint8_t key = 0;
    EXPECT_FALSE(t.GetNextColumn(name, key));
    t.AddTable("A");
    t.AddTable("B");
    t.AddColumn("A", "x", 0);
    t.AddColumn("A", "y", 3);
    t.AddColumn("Z", "dropped", 1);
    t.MarkKeyColumn("A", "y");
    t.MarkKeyColumn("A", "y");
    EXPECT_TRUE(t.HasKeyColumns("A"));
    EXPECT_FALSE(t.HasKeyColumns("B"));
    EXPECT_FALSE(t.HasKeyColumns("Z"));
    EXPECT_EQ(t.GetColumnKind("A", "y"), 3);
    EXPECT_EQ(t.GetColumnKind("A", "q"), 2);
    t.BeginTableIteration();
    ASSERT_TRUE(t.GetNextTable(name));
    EXPECT_STREQ(name, "A");
    ASSERT_TRUE(t.GetNextColumn(name, key));
    EXPECT_STREQ(name, "x");
    EXPECT_EQ(key, 0);
    ASSERT_TRUE(t.GetNextColumn(name, key));
    EXPECT_EQ(key, 1);
    EXPECT_FALSE(t.GetNextColumn(name, key));
    ASSERT_TRUE(t.GetNextTable(name));
    EXPECT_FALSE(t.GetNextTable(name));
    EXPECT_STREQ(name, "");
    EXPECT_FALSE(t.GetNextTable(name));
}

TEST(DatabaseValues, NumbersBindAsIntegersOrDoubles)
{
    EXPECT_EQ(RKDatabaseValue::MakeNumber(3).kind, RKDatabaseValue::Integer64);
    EXPECT_EQ(RKDatabaseValue::MakeNumber(2.5).kind, RKDatabaseValue::Real);
    EXPECT_EQ(RKDatabaseValue::MakeNumber(1e300).kind, RKDatabaseValue::Real);
    RKDatabaseValueArray v;
    v.Add(RKDatabaseValue::MakeNumber(2.5));
    v.Add(RKDatabaseValue::MakeText("2004-05-03 14:30:00", RKDatabaseValue::Timestamp));
    EXPECT_STREQ(RKDatabaseRenderStatement("a > ? AND s = ? AND q = '?'", v),
                 "a > 2.5 AND s = {ts '2004-05-03 14:30:00'} AND q = '?'");
    RKDatabaseValue copy = RKDatabaseValue::MakeBinary("abc", 3);
    RKDatabaseValue other;
    other = copy;
    EXPECT_NE(other.value.data, copy.value.data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(other.value.data), 3), "abc");
}

}

namespace {

// In a child process: unloading the driver manager would hide what it keeps
// from the leak checker of this one.
TEST(DatabaseSession, WithoutADriverManagerEveryOperationFailsAndLoadingIsTriedAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        RKDatabaseSession::UnloadODBC();
        bool ok = setenv("RK_ODBC_LIBRARY", "/nonexistent/libodbc.so.2", 1) == 0;
        {
            RKDatabaseSession session(DsnLess().c_str(), nullptr, true);
            ok = ok && !RKDatabaseSession::IsODBCAvailable() && !session.Connect(0, "", "") &&
                 session.CreateRecordSet() == nullptr && session.GetIdentQuoteChar() == 0 &&
                 !RKODBCEntryPoints::Get().IsLoaded();
            // A library without the ODBC entry points is refused whole.
            ok = ok && setenv("RK_ODBC_LIBRARY", "libz.so.1", 1) == 0 && !RKDatabaseSession::IsODBCAvailable() &&
                 RKODBCEntryPoints::Get().SQLGetInfo == nullptr;
            ok = ok && unsetenv("RK_ODBC_LIBRARY") == 0 && session.Connect(0, "", "");
        }
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

}

// Dates and times read from a record are written digit by digit: every
// value, usual or not, must read as the format writes it.
TEST(DatabaseText, DatesAndTimesReadAsTheFormatWritesThem)
{
    const int edges[] = {-32768, -10000, -1, 0, 1, 9, 10, 59, 99, 100, 999, 1000, 2004, 9999, 10000, 32767, 65535};
    std::mt19937 random(98);
    auto pick = [&] {
        return random() % 3 == 0 ? edges[random() % std::size(edges)] : int(random() % 10000) - (random() % 2 ? 0 : 5000);
    };
    for (int round = 0; round < 20000; ++round) {
        const int v[6] = {pick(), pick(), pick(), pick(), pick(), pick()};
        char ours[64], theirs[64];
        size_t n = RKDatabaseFormatTimestamp(ours, v[0], v[1], v[2], v[3], v[4], v[5]);
        std::snprintf(theirs, sizeof theirs, "%04d-%02d-%02d %02d:%02d:%02d", v[0], v[1], v[2], v[3], v[4], v[5]);
        ASSERT_STREQ(ours, theirs);
        ASSERT_EQ(n, std::strlen(theirs));
        n = RKDatabaseFormatDate(ours, v[0], v[1], v[2]);
        std::snprintf(theirs, sizeof theirs, "%04d-%02d-%02d", v[0], v[1], v[2]);
        ASSERT_STREQ(ours, theirs);
        ASSERT_EQ(n, std::strlen(theirs));
        n = RKDatabaseFormatTime(ours, v[3], v[4], v[5]);
        std::snprintf(theirs, sizeof theirs, "%02d:%02d:%02d", v[3], v[4], v[5]);
        ASSERT_STREQ(ours, theirs);
        ASSERT_EQ(n, std::strlen(theirs));
    }
}

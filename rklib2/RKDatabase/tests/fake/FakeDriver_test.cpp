// What no real driver answers, through the tests' own driver manager: ODBC
// versions, an Excel catalogue, forward-only cursors, values whose length is
// never told, names that hold their table, native errors, and a manager
// missing an entry point.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "rklib2/RKDatabase/RKDatabaseSession.h"
#include "rklib2/RKDatabase/RKDatabaseTables.h"
#include "rklib2/RKDatabase/RKODBCEntryPoints.h"
#include "rklib2/RKDatabase/RKRecordSet.h"

namespace {

void Counts(int& allocHandle, int& allocStmt, int& freeHandle, int& freeStmt)
{
    using Fn = void (*)(int*, int*, int*, int*);
    void* library = dlopen(RK_FAKE_ODBC, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto fn = reinterpret_cast<Fn>(dlsym(library, "RKFakeODBCCounts"));
    ASSERT_NE(fn, nullptr);
    fn(&allocHandle, &allocStmt, &freeHandle, &freeStmt);
    dlclose(library);
}

std::unique_ptr<RKRecordSet> Query(RKDatabaseSession& session, const char* sql, RKString& error)
{
    RKRecordSet* set = nullptr;
    session.Execute(sql, set, error);
    return std::unique_ptr<RKRecordSet>(set);
}

class FakeDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKDatabaseSession::UnloadODBC();
        setenv("RK_ODBC_LIBRARY", RK_FAKE_ODBC, 1);
    }
};

TEST_F(FakeDriver, TheLastConnectedDriversVersionChoosesTheStatementFunctions)
{
    struct Case {
        const char* version;
        bool odbc3;
    } cases[] = {{"02.50", false}, {"03.00", true}, {"03.80", true}, {"02.00", false}};
    for (const Case& c : cases) {
        RKDatabaseSession session((std::string("VERSION=") + c.version + ";").c_str(), nullptr, true);
        ASSERT_TRUE(session.Connect(0, "", ""));
        EXPECT_EQ(RKODBCEntryPoints::Get().IsODBC3Driver(), c.odbc3) << c.version;
        int h0, s0, fh0, fs0, h1, s1, fh1, fs1;
        Counts(h0, s0, fh0, fs0);
        RKString error;
        auto set = Query(session, "SELECT * FROM Sheet", error);
        ASSERT_TRUE(set) << c.version;
        set.reset();
        Counts(h1, s1, fh1, fs1);
        EXPECT_EQ(h1 - h0, c.odbc3 ? 1 : 0) << c.version;
        EXPECT_EQ(s1 - s0, c.odbc3 ? 0 : 1) << c.version;
        EXPECT_EQ(fh1 - fh0, c.odbc3 ? 1 : 0) << c.version;
        EXPECT_EQ(fs1 - fs0, c.odbc3 ? 0 : 1) << c.version;
    }
}

TEST_F(FakeDriver, ExcelListsItsWorksheets)
{
    for (const char* dbms : {"EXCEL", "Other"}) {
        RKDatabaseSession session((std::string("DBMS=") + dbms + ";").c_str(), nullptr, true);
        ASSERT_TRUE(session.Connect(0, "", ""));
        RKDatabaseTables tables;
        ASSERT_TRUE(session.GetDatabaseTables(tables));
        EXPECT_EQ(tables.GetTableCount(), std::string(dbms) == "EXCEL" ? 2 : 1) << dbms;
    }
}

TEST_F(FakeDriver, NamesPiecesAndErrors)
{
    RKDatabaseSession session("NOTOTAL=1;", nullptr, true);
    ASSERT_TRUE(session.Connect(0, "", ""));
    RKString error;
    auto set = Query(session, "SELECT * FROM Orders", error);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->GetColumnCount(), 4u);
    // A described name holding its table, and a base table with "#".
    EXPECT_STREQ(set->GetColumn(0)->tableName, "Orders");
    EXPECT_STREQ(set->GetColumn(0)->name, "Total");
    EXPECT_STREQ(set->GetColumn(1)->tableName, "data.csv");
    EXPECT_EQ(set->GetColumn(0)->integerValue, 100);
    // Pieces whose total is never told: read whole, the carriage return out.
    const RKRecordSetColumn& note = *set->GetColumn(2);
    EXPECT_EQ(note.dataLength, 9999);
    EXPECT_EQ(std::string(note.GetText()), std::string(5000, 'y') + "\n" + std::string(4998, 'z'));
    EXPECT_GE(note.length, 9999 + 1);
    EXPECT_EQ(set->GetColumn(3)->dataLength, 5000);
    ASSERT_TRUE(set->MoveLast());
    EXPECT_EQ(set->GetColumn(3)->dataLength, 5024);
    EXPECT_EQ(set->GetRecordCount(), 25);

    EXPECT_FALSE(session.Execute("SELECT FAIL", *reinterpret_cast<RKRecordSet**>(&set), error));
    // Native error 208 in lower-case hexadecimal.
    EXPECT_STREQ(error, "42S02: d0: Invalid object name");
}

TEST_F(FakeDriver, ForwardOnlyCursorsCountThroughTheWrappedStatement)
{
    RKDatabaseSession session("FORWARD=1;", nullptr, true);
    ASSERT_TRUE(session.Connect(0, "", ""));
    RKString error;
    auto set = Query(session, "SELECT * FROM Orders", error);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->IsForwardOnly());
    EXPECT_EQ(set->GetRecordCount(), 25);
    ASSERT_TRUE(set->MoveNext());
    EXPECT_EQ(set->GetColumn(0)->integerValue, 101);
    // Backwards fails, and so does the fallback move: the driver's error.
    EXPECT_FALSE(set->MovePrevious());
    EXPECT_NE(set->GetErrorText().Find("HY106"), -1) << set->GetErrorText().GetText();
}

TEST_F(FakeDriver, AManagerMissingAnEntryPointIsRefusedWhole)
{
    setenv("RK_ODBC_LIBRARY", RK_FAKE_ODBC_WITHOUT_EXECUTE, 1);
    RKDatabaseSession session("VERSION=03.00;", nullptr, true);
    EXPECT_FALSE(session.Connect(0, "", ""));
    EXPECT_FALSE(RKODBCEntryPoints::Get().IsLoaded());
    EXPECT_EQ(RKODBCEntryPoints::Get().SQLGetInfo, nullptr);
    EXPECT_EQ(session.CreateRecordSet(), nullptr);
    setenv("RK_ODBC_LIBRARY", RK_FAKE_ODBC, 1);
    EXPECT_TRUE(session.Connect(0, "", ""));
}

}

// Against a PostgreSQL server of the tests' own through psqlODBC: a password
// login, "FOR UPDATE", transactions, and statements whose values are sent at
// execution time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "rklib2/RKDatabase/RKDatabaseSession.h"
#include "rklib2/RKDatabase/RKRecordSet.h"

namespace PostgresTest {

std::string Connect()
{
    const char* dir = std::getenv("RK_PG_FIXTURE");
    std::string line;
    if (dir)
        std::getline(std::ifstream(std::string(dir) + "/connect.txt"), line);
    return line;
}

std::unique_ptr<RKRecordSet> PgQuery(RKDatabaseSession& session, const char* sql)
{
    RKRecordSet* set = nullptr;
    RKString error;
    EXPECT_TRUE(session.Execute(sql, set, error)) << sql << ": " << error.GetText();
    return std::unique_ptr<RKRecordSet>(set);
}

TEST(Postgres, PasswordLoginAndItsRefusal)
{
    ASSERT_FALSE(Connect().empty()) << "the PostgreSQL fixture wrote no connection string";
    RKDatabaseSession wrong(Connect().c_str(), nullptr, true);
    EXPECT_FALSE(wrong.Connect(0, "shop", "not-it"));
    RKString error;
    wrong.GetErrorText(error);
    EXPECT_NE(error.Find("password authentication failed"), -1) << error.GetText();
    RKDatabaseSession session(Connect().c_str(), nullptr, true);
    ASSERT_TRUE(session.Connect(0, "shop", "shop-pw"));
    EXPECT_EQ(session.GetIdentQuoteChar(), '"');
    auto set = PgQuery(session, "SELECT id, name, qty FROM stock ORDER BY id FOR UPDATE");
    ASSERT_TRUE(set);
    EXPECT_STREQ(set->GetColumn(1)->GetText(), "Bolt");
    ASSERT_TRUE(set->MoveNext());
    EXPECT_EQ(set->GetColumn(2)->integerValue, 7);
}

TEST(Postgres, CommitAndRollback)
{
    RKDatabaseSession session(Connect().c_str(), nullptr, false);
    ASSERT_TRUE(session.Connect(0, "shop", "shop-pw"));
    ASSERT_TRUE(session.SetAutoCommit(false));
    RKRecordSet* none = nullptr;
    RKString error;
    bool closed = false;
    ASSERT_TRUE(session.Execute("INSERT INTO stock VALUES (10, 'Gone', 1)", none, error)) << error.GetText();
    EXPECT_TRUE(session.Rollback(closed));
    ASSERT_TRUE(session.Execute("INSERT INTO stock VALUES (11, 'Kept', 1)", none, error)) << error.GetText();
    EXPECT_TRUE(session.Commit(closed));
    ASSERT_TRUE(session.SetAutoCommit(true));
    auto set = PgQuery(session, "SELECT name FROM stock WHERE id >= 10 ORDER BY id");
    ASSERT_TRUE(set);
    EXPECT_STREQ(set->GetColumn(0)->GetText(), "Kept");
    EXPECT_FALSE(set->MoveNext());
}

TEST(Postgres, ValuesSentAtExecution)
{
    RKDatabaseSession session(Connect().c_str(), nullptr, false);
    ASSERT_TRUE(session.Connect(0, "shop", "shop-pw"));
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += char(i * 7 % 256);
    RKDatabaseValueArray values;
    values.Add(RKDatabaseValue::MakeBinary(bytes.data(), int32_t(bytes.size())));
    values.Add(RKDatabaseValue::MakeText("it's a note"));
    RKString error;
    EXPECT_TRUE(session.ExecuteUpdateCommand("INSERT INTO blobs VALUES (1, ?, ?)", values, error)) << error.GetText();
    auto set = PgQuery(session, "SELECT length(data) AS n, md5(data) AS sum, note FROM blobs WHERE id = 1");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetColumn(0)->integerValue, 20000);
    EXPECT_STREQ(set->GetColumn(2)->GetText(), "it's a note");
    // A statement that does not prepare gives its diagnostics.
    EXPECT_FALSE(session.ExecuteUpdateCommand("INSERT INTO nowhere VALUES (?)", values, error));
    EXPECT_NE(error.Find("nowhere"), -1) << error.GetText();
}

}

// Every record of a table of integers, reals, texts and timestamps read
// through the record set, against a direct ODBC loop (SQLBindCol, SQLFetch)
// on the same driver, and against SQLite's own C API (prepare, step,
// column). The driver is unixODBC's SQLite driver over a file made here.
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "RKBenchCompare.h"
#include "rklib2/RKDatabase/RKDatabaseSession.h"
#include "rklib2/RKDatabase/RKRecordSet.h"

namespace {

const char kQuery[] = "SELECT Id, Price, Name, Stamp FROM T";

// A database of n rows, made once per size.
std::string Database(int64_t rows)
{
    const std::string path = "/tmp/rk-database-bench-" + std::to_string(getpid()) + "-" + std::to_string(rows) + ".db";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_exec(db, "DROP TABLE IF EXISTS T; CREATE TABLE T (Id INTEGER, Price DOUBLE, Name VARCHAR(32), Stamp TIMESTAMP);"
                 "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (int64_t i = 0; i < rows; ++i) {
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_double(insert, 2, double(i) * 0.25);
        const std::string name = "name " + std::to_string(i);
        sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, "2004-05-03 14:30:00", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

std::string Connect(const std::string& path) { return "DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + path + ";"; }

int64_t g_sink = 0;

void Ours(RKDatabaseSession& session)
{
    RKRecordSet* made = nullptr;
    RKString error;
    if (!session.Execute(kQuery, made, error) || !made)
        std::abort();
    std::unique_ptr<RKRecordSet> set(made);
    do {
        g_sink += set->GetColumn(0)->integerValue + int64_t(set->GetColumn(1)->realValue) +
                  set->GetColumn(2)->GetText()[0] + set->GetColumn(3)->GetText()[0];
    } while (set->MoveNext());
}

void DirectOdbc(SQLHDBC connection)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    SQLExecDirect(statement, (SQLCHAR*)kQuery, SQL_NTS);
    SQLINTEGER id = 0;
    double price = 0;
    char name[129];
    TIMESTAMP_STRUCT stamp{};
    SQLLEN li = 0, lp = 0, ln = 0, ls = 0;
    SQLBindCol(statement, 1, SQL_C_LONG, &id, 4, &li);
    SQLBindCol(statement, 2, SQL_C_DOUBLE, &price, 8, &lp);
    SQLBindCol(statement, 3, SQL_C_CHAR, name, sizeof name, &ln);
    SQLBindCol(statement, 4, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &ls);
    while (SQL_SUCCEEDED(SQLFetch(statement))) {
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", stamp.year, stamp.month, stamp.day, stamp.hour,
                      stamp.minute, stamp.second);
        g_sink += id + int64_t(price) + name[0] + text[0];
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

void Sqlite(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        g_sink += sqlite3_column_int(statement, 0) + int64_t(sqlite3_column_double(statement, 1)) +
                  sqlite3_column_text(statement, 2)[0] + sqlite3_column_text(statement, 3)[0];
    sqlite3_finalize(statement);
}

void RecordSetAgainstOdbc(benchmark::State& state)
{
    const std::string path = Database(state.range(0));
    RKDatabaseSession session(Connect(path).c_str(), nullptr, true);
    if (!session.Connect(0, "", ""))
        std::abort();
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &connection);
    std::string text = Connect(path);
    SQLDriverConnect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    RKBench::Compare(state, [&] { Ours(session); }, [&] { DirectOdbc(connection); }, 1.1);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    unlink(path.c_str());
}

void RecordSetAgainstSqlite(benchmark::State& state)
{
    const std::string path = Database(state.range(0));
    RKDatabaseSession session(Connect(path).c_str(), nullptr, true);
    if (!session.Connect(0, "", ""))
        std::abort();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    RKBench::Compare(state, [&] { Ours(session); }, [&] { Sqlite(db); }, 3.0);
    sqlite3_close(db);
    unlink(path.c_str());
}

}

BENCHMARK(RecordSetAgainstOdbc)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RecordSetAgainstSqlite)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

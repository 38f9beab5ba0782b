// A driver manager of the tests' own, loaded in place of unixODBC, for what
// no real driver answers: an ODBC 2 version, the DBMS "EXCEL", forward-only
// cursors, values whose total length is never told, described names that
// hold their table, base table names with "#", and a diagnostic with native
// error 208. The connection string chooses (keys VERSION, DBMS, FORWARD,
// NOTOTAL); the statement text chooses the result.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Column {
    std::string name;
    SQLSMALLINT type;
    SQLULEN size;
    std::string baseTable; // "" for none given
    std::vector<std::string> values; // one per row; "\x01" for NULL
};

struct Connection {
    std::string version = "03.52";
    std::string dbms = "FAKE";
    bool forward = false;
    bool noTotal = false;
    std::string tableTypes;
};

struct Statement {
    Connection* connection = nullptr;
    std::vector<Column> columns;
    size_t rows = 0;
    long row = -1;
    std::vector<size_t> sent; // bytes of each column given by SQLGetData
    std::vector<bool> done;   // the whole value given
    struct Binding {
        SQLSMALLINT type = 0;
        SQLPOINTER target = nullptr;
        SQLLEN size = 0;
        SQLLEN* indicator = nullptr;
    };
    std::vector<Binding> bindings;
    std::string diagState, diagMessage;
    SQLINTEGER diagNative = 0;
};

int g_stmtAllocHandle = 0, g_stmtAllocStmt = 0, g_freeHandle = 0, g_freeStmt = 0;

// The fuzzing script: what "FROM Fuzz" describes and how each SQLGetData
// answers, byte by byte; zeros once it runs out.
std::vector<uint8_t> g_script;
size_t g_scriptAt = 0;

uint8_t Next()
{
    return g_scriptAt < g_script.size() ? g_script[g_scriptAt++] : 0;
}

uint16_t Next16()
{
    uint16_t low = Next();
    return uint16_t(low | uint16_t(Next()) << 8);
}

const SQLSMALLINT kFuzzTypes[] = {SQL_INTEGER, SQL_DOUBLE, SQL_VARCHAR, SQL_TYPE_TIMESTAMP, SQL_TYPE_DATE,
                                  SQL_TYPE_TIME, SQL_LONGVARCHAR, SQL_LONGVARBINARY, SQL_WLONGVARCHAR, SQL_CHAR};

std::string Key(const std::string& connect, const char* key)
{
    size_t at = connect.find(key);
    if (at == std::string::npos)
        return std::string();
    at += std::strlen(key);
    size_t end = connect.find(';', at);
    return connect.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void Fill(Statement& s, const std::string& text)
{
    s.columns.clear();
    s.rows = 0;
    s.row = -1;
    if (text.find("QUELO_PRO_TEMP12345") != std::string::npos) {
        s.columns.push_back({"count", SQL_INTEGER, 10, "", {"25"}});
        s.rows = 1;
    } else if (text.find("FROM Orders") != std::string::npos) {
        std::string note = std::string(5000, 'y') + "\r\n" + std::string(4998, 'z');
        std::vector<std::string> totals, items, notes, blobs;
        for (int i = 0; i < 25; ++i) {
            totals.push_back(std::to_string(100 + i));
            items.push_back("item" + std::to_string(i));
            notes.push_back(i == 0 ? note : "short");
            blobs.push_back(std::string(5000 + i, char('a' + i % 26)));
        }
        s.columns.push_back({"Orders.Total", SQL_INTEGER, 10, "", totals});
        s.columns.push_back({"Item", SQL_VARCHAR, 10, "data#csv", items});
        s.columns.push_back({"Note", SQL_LONGVARCHAR, 0, "data#csv", notes});
        s.columns.push_back({"Blob", SQL_LONGVARBINARY, 0, "data#csv", blobs});
        s.rows = 25;
    } else if (text.find("FROM Fuzz") != std::string::npos) {
        g_scriptAt = 0;
        const size_t columns = 1 + Next() % 4;
        s.rows = Next() % 6;
        for (size_t c = 0; c < columns; ++c) {
            const SQLSMALLINT type = kFuzzTypes[Next() % (sizeof kFuzzTypes / sizeof kFuzzTypes[0])];
            const SQLULEN size = Next16();
            std::vector<std::string> values;
            for (size_t r = 0; r < s.rows; ++r)
                values.push_back(std::string(Next16() % 9000, char('a' + r)));
            s.columns.push_back({"c" + std::to_string(c), type, size, "", values});
        }
    } else if (text.find("FROM Sheet") != std::string::npos) {
        s.columns.push_back({"A", SQL_VARCHAR, 4, "", {"x"}});
        s.rows = 1;
    }
    s.sent.assign(s.columns.size(), 0);
    s.done.assign(s.columns.size(), false);
    s.bindings.assign(s.columns.size() + 1, Statement::Binding{});
}

SQLRETURN PutBound(Statement& s)
{
    for (size_t c = 0; c < s.columns.size(); ++c) {
        Statement::Binding& b = s.bindings[c + 1];
        s.sent[c] = 0;
        s.done[c] = false;
        if (!b.target)
            continue;
        const std::string& v = s.columns[c].values[size_t(s.row)];
        if (b.type == SQL_C_LONG) {
            *static_cast<SQLINTEGER*>(b.target) = SQLINTEGER(std::strtol(v.c_str(), nullptr, 10));
            if (b.indicator)
                *b.indicator = 4;
        } else if (b.type == SQL_C_CHAR) {
            size_t n = std::min(v.size(), size_t(b.size) - 1);
            std::memcpy(b.target, v.data(), n);
            static_cast<char*>(b.target)[n] = 0;
            if (b.indicator)
                *b.indicator = SQLLEN(v.size());
        }
    }
    return SQL_SUCCESS;
}

}

extern "C" {

// For the fuzz target: the script of the next "FROM Fuzz" statement.
__attribute__((visibility("default"))) void RKFakeODBCScript(const uint8_t* data, size_t size)
{
    g_script.assign(data, data + size);
    g_scriptAt = 0;
}

// For the tests: how statements were allocated and freed.
__attribute__((visibility("default"))) void RKFakeODBCCounts(int* allocHandle, int* allocStmt, int* freeHandle,
                                                             int* freeStmt)
{
    *allocHandle = g_stmtAllocHandle;
    *allocStmt = g_stmtAllocStmt;
    *freeHandle = g_freeHandle;
    *freeStmt = g_freeStmt;
}

SQLRETURN SQLAllocHandle(SQLSMALLINT type, SQLHANDLE connection, SQLHANDLE* out)
{
    if (type == SQL_HANDLE_ENV)
        *out = new int(1);
    else if (type == SQL_HANDLE_DBC)
        *out = new Connection;
    else {
        ++g_stmtAllocHandle;
        auto* s = new Statement;
        s->connection = static_cast<Connection*>(connection);
        *out = s;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQLAllocStmt(SQLHDBC connection, SQLHSTMT* out)
{
    ++g_stmtAllocStmt;
    auto* s = new Statement;
    s->connection = static_cast<Connection*>(connection);
    *out = s;
    return SQL_SUCCESS;
}

SQLRETURN SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    if (type == SQL_HANDLE_STMT) {
        ++g_freeHandle;
        delete static_cast<Statement*>(handle);
    } else if (type == SQL_HANDLE_DBC)
        delete static_cast<Connection*>(handle);
    else
        delete static_cast<int*>(handle);
    return SQL_SUCCESS;
}

SQLRETURN SQLFreeStmt(SQLHSTMT handle, SQLUSMALLINT)
{
    ++g_freeStmt;
    delete static_cast<Statement*>(handle);
    return SQL_SUCCESS;
}

SQLRETURN SQLFreeConnect(SQLHDBC handle)
{
    delete static_cast<Connection*>(handle);
    return SQL_SUCCESS;
}

SQLRETURN SQLFreeEnv(SQLHENV handle)
{
    delete static_cast<int*>(handle);
    return SQL_SUCCESS;
}

SQLRETURN SQLAllocConnect(SQLHENV, SQLHDBC* out)
{
    *out = new Connection;
    return SQL_SUCCESS;
}

SQLRETURN SQLAllocEnv(SQLHENV* out)
{
    *out = new int(1);
    return SQL_SUCCESS;
}

SQLRETURN SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQLGetConnectAttr(SQLHDBC, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER, SQLINTEGER*)
{
    if (attribute == SQL_ATTR_AUTOCOMMIT)
        *static_cast<SQLUINTEGER*>(value) = SQL_AUTOCOMMIT_ON;
    return SQL_SUCCESS;
}

SQLRETURN SQLDriverConnect(SQLHDBC handle, SQLHWND, SQLCHAR* in, SQLSMALLINT, SQLCHAR* out, SQLSMALLINT size,
                           SQLSMALLINT* length, SQLUSMALLINT)
{
    auto* c = static_cast<Connection*>(handle);
    const std::string text(reinterpret_cast<const char*>(in));
    if (!Key(text, "VERSION=").empty())
        c->version = Key(text, "VERSION=");
    if (!Key(text, "DBMS=").empty())
        c->dbms = Key(text, "DBMS=");
    c->forward = Key(text, "FORWARD=") == "1";
    c->noTotal = Key(text, "NOTOTAL=") == "1";
    const size_t n = std::min(text.size(), size_t(size) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    *length = SQLSMALLINT(n);
    return SQL_SUCCESS;
}

SQLRETURN SQLDisconnect(SQLHDBC) { return SQL_SUCCESS; }
SQLRETURN SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQLExecDirect(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER)
{
    auto* s = static_cast<Statement*>(handle);
    const std::string t(reinterpret_cast<const char*>(text));
    if (t.find("FAIL") != std::string::npos) {
        s->diagState = "42S02";
        s->diagNative = 208;
        s->diagMessage = "Invalid object name";
        return SQL_ERROR;
    }
    Fill(*s, t);
    return SQL_SUCCESS;
}

SQLRETURN SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                        SQLCHAR* message, SQLSMALLINT size, SQLSMALLINT* length)
{
    if (type != SQL_HANDLE_STMT || !handle || record != 1)
        return SQL_NO_DATA;
    auto* s = static_cast<Statement*>(handle);
    if (s->diagState.empty())
        return SQL_NO_DATA;
    std::memcpy(state, s->diagState.c_str(), 6);
    *native = s->diagNative;
    const size_t n = std::min(s->diagMessage.size(), size_t(size) - 1);
    std::memcpy(message, s->diagMessage.data(), n);
    message[n] = 0;
    *length = SQLSMALLINT(n);
    return SQL_SUCCESS;
}

SQLRETURN SQLTables(SQLHSTMT handle, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                    SQLCHAR* types, SQLSMALLINT)
{
    auto* s = static_cast<Statement*>(handle);
    s->connection->tableTypes = reinterpret_cast<const char*>(types);
    // Worksheets are system tables.
    const bool system = s->connection->tableTypes.find("SYSTEM TABLE") != std::string::npos;
    s->columns.clear();
    s->columns.push_back({"TABLE_CAT", SQL_VARCHAR, 64, "", {"", ""}});
    s->columns.push_back({"TABLE_SCHEM", SQL_VARCHAR, 64, "", {"", ""}});
    s->columns.push_back({"TABLE_NAME", SQL_VARCHAR, 64, "", {"Orders", "Sheet1$"}});
    s->rows = system ? 2 : 1;
    s->row = -1;
    s->sent.assign(s->columns.size(), 0);
    s->done.assign(s->columns.size(), false);
    s->bindings.assign(s->columns.size() + 1, Statement::Binding{});
    return SQL_SUCCESS;
}

SQLRETURN SQLColumns(SQLHSTMT handle, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                     SQLSMALLINT)
{
    auto* s = static_cast<Statement*>(handle);
    s->columns.clear();
    s->rows = 0;
    s->sent.clear();
    s->done.clear();
    s->bindings.assign(6, Statement::Binding{});
    return SQL_SUCCESS;
}

SQLRETURN SQLBindCol(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT type, SQLPOINTER target, SQLLEN size,
                     SQLLEN* indicator)
{
    auto* s = static_cast<Statement*>(handle);
    if (number >= s->bindings.size())
        s->bindings.resize(number + 1);
    s->bindings[number] = {type, target, size, indicator};
    return SQL_SUCCESS;
}

SQLRETURN SQLFetchScroll(SQLHSTMT handle, SQLSMALLINT orientation, SQLLEN offset)
{
    auto* s = static_cast<Statement*>(handle);
    if (s->connection->forward && orientation != SQL_FETCH_NEXT) {
        s->diagState = "HY106";
        s->diagNative = 0;
        s->diagMessage = "Fetch type out of range";
        return SQL_ERROR;
    }
    long target = s->row;
    switch (orientation) {
    case SQL_FETCH_NEXT: target = s->row + 1; break;
    case SQL_FETCH_PRIOR: target = s->row - 1; break;
    case SQL_FETCH_FIRST: target = 0; break;
    case SQL_FETCH_LAST: target = long(s->rows) - 1; break;
    case SQL_FETCH_ABSOLUTE: target = offset > 0 ? offset - 1 : long(s->rows) + offset; break;
    case SQL_FETCH_RELATIVE: target = s->row + offset; break;
    }
    if (target < 0 || target >= long(s->rows))
        return SQL_NO_DATA;
    s->row = target;
    return PutBound(*s);
}

SQLRETURN SQLFetch(SQLHSTMT handle) { return SQLFetchScroll(handle, SQL_FETCH_NEXT, 0); }

SQLRETURN SQLGetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER, SQLINTEGER*)
{
    auto* s = static_cast<Statement*>(handle);
    if (attribute == SQL_ATTR_CURSOR_TYPE)
        *static_cast<SQLULEN*>(value) = s->connection->forward ? SQL_CURSOR_FORWARD_ONLY : SQL_CURSOR_STATIC;
    else if (attribute == SQL_ATTR_ROW_NUMBER)
        *static_cast<SQLULEN*>(value) = SQLULEN(s->row + 1);
    return SQL_SUCCESS;
}

SQLRETURN SQLSetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER)
{
    auto* s = static_cast<Statement*>(handle);
    if (attribute == SQL_ATTR_CURSOR_TYPE && s->connection->forward &&
        reinterpret_cast<SQLULEN>(value) != SQL_CURSOR_FORWARD_ONLY)
        return SQL_SUCCESS_WITH_INFO; // another type put in its place
    return SQL_SUCCESS;
}

SQLRETURN SQLNumResultCols(SQLHSTMT handle, SQLSMALLINT* count)
{
    *count = SQLSMALLINT(static_cast<Statement*>(handle)->columns.size());
    return SQL_SUCCESS;
}

SQLRETURN SQLDescribeCol(SQLHSTMT handle, SQLUSMALLINT number, SQLCHAR* name, SQLSMALLINT size, SQLSMALLINT* length,
                         SQLSMALLINT* type, SQLULEN* columnSize, SQLSMALLINT* digits, SQLSMALLINT* nullable)
{
    auto* s = static_cast<Statement*>(handle);
    const Column& c = s->columns[number - 1];
    const size_t n = std::min(c.name.size(), size_t(size) - 1);
    std::memcpy(name, c.name.data(), n);
    name[n] = 0;
    *length = SQLSMALLINT(n);
    *type = c.type;
    *columnSize = c.size;
    *digits = 0;
    *nullable = SQL_NULLABLE;
    return SQL_SUCCESS;
}

SQLRETURN SQLColAttribute(SQLHSTMT handle, SQLUSMALLINT number, SQLUSMALLINT field, SQLPOINTER text, SQLSMALLINT size,
                          SQLSMALLINT* length, SQLLEN* numeric)
{
    auto* s = static_cast<Statement*>(handle);
    const Column& c = s->columns[number - 1];
    if (field == SQL_DESC_BASE_TABLE_NAME) {
        if (c.baseTable.empty())
            return SQL_ERROR;
        const size_t n = std::min(c.baseTable.size(), size_t(size) - 1);
        std::memcpy(text, c.baseTable.data(), n);
        static_cast<char*>(text)[n] = 0;
        if (length)
            *length = SQLSMALLINT(n);
        return SQL_SUCCESS;
    }
    if (field == SQL_DESC_DISPLAY_SIZE && numeric)
        *numeric = SQLLEN(c.size);
    return SQL_SUCCESS;
}

SQLRETURN SQLGetCursorName(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*) { return SQL_ERROR; }
SQLRETURN SQLSetPos(SQLHSTMT, SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT) { return SQL_ERROR; }
SQLRETURN SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) { return SQL_SUCCESS; }

SQLRETURN SQLGetInfo(SQLHDBC handle, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT size, SQLSMALLINT* length)
{
    auto* c = static_cast<Connection*>(handle);
    auto text = [&](const std::string& t) {
        const size_t n = std::min(t.size(), size_t(size) - 1);
        std::memcpy(value, t.data(), n);
        static_cast<char*>(value)[n] = 0;
        if (length)
            *length = SQLSMALLINT(n);
        return SQL_SUCCESS;
    };
    switch (type) {
    case SQL_DRIVER_ODBC_VER:
        return text(c->version);
    case SQL_DBMS_NAME:
        return text(c->dbms);
    case SQL_IDENTIFIER_QUOTE_CHAR:
        return text("\"");
    case SQL_CURSOR_COMMIT_BEHAVIOR:
    case SQL_CURSOR_ROLLBACK_BEHAVIOR:
        *static_cast<SQLUSMALLINT*>(value) = SQL_CB_PRESERVE;
        return SQL_SUCCESS;
    default:
        if (size >= 4)
            *static_cast<SQLUINTEGER*>(value) = 0;
        return SQL_SUCCESS;
    }
}

SQLRETURN SQLPrimaryKeys(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT)
{
    return SQL_ERROR;
}
SQLRETURN SQLGetTypeInfo(SQLHSTMT, SQLSMALLINT) { return SQL_ERROR; }
SQLRETURN SQLSpecialColumns(SQLHSTMT, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                            SQLSMALLINT, SQLUSMALLINT, SQLUSMALLINT)
{
    return SQL_ERROR;
}
SQLRETURN SQLCloseCursor(SQLHSTMT) { return SQL_SUCCESS; }

SQLRETURN SQLGetData(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT type, SQLPOINTER target, SQLLEN size,
                     SQLLEN* indicator)
{
    auto* s = static_cast<Statement*>(handle);
    const size_t c = size_t(number - 1);
    const std::string& v = s->columns[c].values[size_t(s->row)];
    size_t& sent = s->sent[c];
    if (s->done[c])
        return SQL_NO_DATA;
    const size_t room = type == SQL_C_CHAR ? size_t(size) - 1 : size_t(size);
    const size_t left = v.size() - sent;
    size_t n = std::min(left, room);
    if (!g_script.empty()) {
        // A damaged or odd driver: any length it reports, any answer, fewer
        // bytes than it could.
        const uint8_t how = Next();
        if (how & 1)
            n = std::min(n, size_t(Next16()));
        std::memcpy(target, v.data() + sent, n);
        if (type == SQL_C_CHAR)
            static_cast<char*>(target)[n] = 0;
        static const SQLLEN lengths[] = {SQL_NO_TOTAL, SQL_NULL_DATA, -7, SQLLEN(1) << 40, 0, 4095, 4096, 12289};
        *indicator = (how >> 1) % 3 == 0 ? SQLLEN(left) : lengths[(how >> 3) % 8];
        sent += n;
        s->done[c] = sent >= v.size();
        static const SQLRETURN answers[] = {SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_ERROR};
        return (how >> 6) == 0 ? (left > room ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS) : answers[how >> 6];
    }
    std::memcpy(target, v.data() + sent, n);
    if (type == SQL_C_CHAR)
        static_cast<char*>(target)[n] = 0;
    *indicator = s->connection->noTotal && left > room ? SQL_NO_TOTAL : SQLLEN(left);
    sent += n;
    s->done[c] = sent >= v.size();
    return left > room ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN SQLPrepare(SQLHSTMT, SQLCHAR*, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQLPutData(SQLHSTMT, SQLPOINTER, SQLLEN) { return SQL_SUCCESS; }
SQLRETURN SQLParamData(SQLHSTMT, SQLPOINTER*) { return SQL_SUCCESS; }
SQLRETURN SQLBindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                           SQLPOINTER, SQLLEN, SQLLEN*)
{
    return SQL_SUCCESS;
}

#ifndef RK_FAKE_ODBC_WITHOUT_EXECUTE
SQLRETURN SQLExecute(SQLHSTMT) { return SQL_SUCCESS; }
#endif
}

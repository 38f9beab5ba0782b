#include "rklib2/RKDatabase/RKDatabaseSession.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysODBCDialogs.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKDatabase/RKConnectString.h"
#include "rklib2/RKDatabase/RKDatabaseManager.h"
#include "rklib2/RKDatabase/RKDatabaseTables.h"
#include "rklib2/RKDatabase/RKDatabaseText.h"
#include "rklib2/RKDatabase/RKODBCEntryPoints.h"
#include "rklib2/RKDatabase/RKRecordSet.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

SQLCHAR* Text(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

// The SQL data type of a catalogue column as a record set column kind.
int32_t KindOfType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_TINYINT: case SQL_BIGINT: case SQL_INTEGER: case SQL_SMALLINT:
        return 0;
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_FLOAT: case SQL_DOUBLE:
        return 1;
    case SQL_TYPE_TIMESTAMP:
        return 3;
    case SQL_TYPE_DATE:
        return 4;
    case SQL_TYPE_TIME:
        return 5;
    default:
        return 2;
    }
}

// "PWD=" or "Password=" values as "*"s, whatever case the key is in.
void MaskKey(std::string& s, const char* key)
{
    const size_t k = std::strlen(key);
    for (size_t at = 0; at + k <= s.size(); ++at) {
        if (strncasecmp(s.c_str() + at, key, k) != 0 || (at > 0 && s[at - 1] != ';'))
            continue;
        size_t from = at + k;
        size_t end = s.find(';', from);
        if (end == std::string::npos)
            end = s.size();
        s.replace(from, end - from, "***");
        at = from;
    }
}

}

RKDatabaseSession::RKDatabaseSession(const char* name, RKDatabaseManager* manager, bool readOnly)
    : m_readOnly(readOnly), m_name(name ? name : ""), m_manager(manager)
{
}

RKDatabaseSession::~RKDatabaseSession()
{
    if (m_connected)
        Disconnect();
}

RKString RKDatabaseSession::MaskPasswords(const char* connect)
{
    std::string s(connect ? connect : "");
    MaskKey(s, "PWD=");
    MaskKey(s, "Password=");
    return RKString(s.c_str(), int32_t(s.size()));
}

bool RKDatabaseSession::AllocateHandles()
{
    if (m_environment)
        return true;
    if (!RKODBCSucceeded(RKODBC().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment))) {
        m_environment = SQL_NULL_HENV;
        RKTRACE("SQLAllocHandle(SQL_HANDLE_ENV) ***FAILED***\n");
        return false;
    }
    RKODBC().SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(intptr_t(SQL_OV_ODBC3)),
                         SQL_IS_INTEGER);
    if (!RKODBCSucceeded(RKODBC().SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection))) {
        m_connection = SQL_NULL_HDBC;
        RKTRACE("SQLAllocHandle(SQL_HANDLE_DBC) ***FAILED***\n");
        return false;
    }
    return true;
}

bool RKDatabaseSession::Connect(RKSysHWND window, const char* user, const char* password)
{
    if (!RKODBCEntryPoints::EnsureLoaded() || !AllocateHandles() || !m_connection)
        return false;
    // The driver's own cursors where it scrolls: the cursor library cannot
    // read long values in pieces.
    RKODBC().SQLSetConnectAttr(m_connection, SQL_ATTR_ODBC_CURSORS,
                             reinterpret_cast<SQLPOINTER>(uintptr_t(SQL_CUR_USE_IF_NEEDED)), 0);
    RKString connect;
    if (m_manager)
        m_manager->GetConnectString(connect, m_name, user ? user : "");
    else
        connect = m_name;
    const RKString givenUser(user ? user : "");
    const RKString givenPassword(password ? password : "");
    if (!givenUser.IsEmpty() && (!(RKGetUserFromConnectString(connect) == givenUser) || !givenPassword.IsEmpty()))
        RKSetConnectCredentials(connect, givenUser, givenPassword, false);
    m_mysql = RKIsMySQLConnectString(connect);
    // A string counts as complete for a MySQL driver with its driver, user
    // and password; others may need what the reader types.
    const bool complete = m_mysql && window && connect.Find("DRIVER=") >= 0 && connect.Find("UID=") >= 0 &&
                          connect.Find("PWD=") >= 0;
    RKTRACE("Conn String <%s>\n", MaskPasswords(connect).GetText());
    RKString completed;
    bool cancelled = false;
    if (!DriverConnect(window && !complete ? window : 0, connect, completed, cancelled)) {
        // Keep the diagnostics for GetErrorText until the handles go; a
        // cancelled login has none, as the driver manager's cancel.
        m_lastError = cancelled ? RKString() : DiagnosticText(SQL_HANDLE_DBC, m_connection);
        Disconnect();
        return false;
    }
    m_lastError.Empty();
    m_connected = true;
    RKODBC().ReadDriverVersion(m_connection);
    SQLULEN autoCommit = 0; // a zeroed full word: drivers write 4 bytes
    SQLINTEGER length = 0;
    if (RKODBC().SQLGetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, &autoCommit, SQL_IS_INTEGER, &length) == SQL_SUCCESS)
        m_autoCommit = autoCommit == SQL_AUTOCOMMIT_ON;
    if (m_manager) {
        if (completed.Find("DRIVER=") < 0) {
            int32_t driver = connect.Find("DRIVER=");
            int32_t semi = driver >= 0 ? connect.FindChar(';', driver) : -1;
            if (semi >= 0)
                completed += connect.Mid(driver, semi - driver + 1).Left(semi - driver + 1);
        }
        m_manager->StoreConnectString(m_name, completed, user ? user : "");
    }
    return true;
}

bool RKDatabaseSession::DriverConnect(RKSysHWND window, RKString& connect, RKString& completed, bool& cancelled)
{
    cancelled = false;
    auto attempt = [&](const RKString& text) {
        std::string in = RKDatabaseToDriver(std::string_view(text.GetText(), size_t(text.GetLength())));
        std::vector<SQLCHAR> out(4096, 0);
        SQLSMALLINT outLength = 0;
        SQLRETURN r = RKODBC().SQLDriverConnect(m_connection, nullptr, Text(in), SQL_NTS, out.data(),
                                                SQLSMALLINT(out.size()), &outLength, SQL_DRIVER_NOPROMPT);
        out.back() = 0;
        completed = RKDatabaseFromDriver(reinterpret_cast<const char*>(out.data()));
        return RKODBCSucceeded(r);
    };
    if (attempt(connect))
        return true;
    // No driver dialogs here: where the driver would have asked, the
    // layer's own login dialog does, once.
    if (!window)
        return false;
    std::string user(RKGetUserFromConnectString(connect).GetText()), password;
    if (!RKSysODBCAskLogin(window, m_name.GetText(), user, password)) {
        cancelled = true;
        return false;
    }
    RKSetConnectCredentials(connect, RKString(user.c_str()), RKString(password.c_str()), false);
    std::fill(password.begin(), password.end(), '\0');
    return attempt(connect);
}

bool RKDatabaseSession::ConnectWithDialog(RKSysHWND window, RKString& connect)
{
    if (!RKODBCEntryPoints::EnsureLoaded() || !AllocateHandles() || !m_connection)
        return false;
    // The layer's list of the driver manager's data sources in place of its
    // dialog; a cancelled pick fails as the driver manager's would.
    std::string picked;
    if (!RKSysODBCPickDataSource(window, picked))
        return false;
    RKString text = RKString("DSN=") + picked.c_str() + ";";
    RKString completed;
    bool cancelled = false;
    if (!DriverConnect(window, text, completed, cancelled))
        return false;
    m_connected = true;
    RKODBC().ReadDriverVersion(m_connection);
    connect = completed;
    RKTRACE("Conn String <%s>\n", MaskPasswords(connect).GetText());
    if (m_manager) {
        m_name = RKGetDataSourceFromConnectString(connect, true);
        RKString kept = connect;
        const RKString part = RKGetDataSourceFromConnectString(connect, false);
        const int32_t at = part.IsEmpty() ? -1 : kept.Find(part.GetText());
        if (at >= 0)
            kept = kept.Left(at) + kept.Mid(at + part.GetLength());
        m_manager->StoreConnectString(m_name, kept, RKGetUserFromConnectString(kept));
    }
    return true;
}

void RKDatabaseSession::Disconnect()
{
    if (m_connection) {
        RKODBC().SQLDisconnect(m_connection);
        RKSysSleep(500);
        if (RKODBC().IsODBC3Driver())
            RKODBC().SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        else
            RKODBC().SQLFreeConnect(m_connection);
        m_connection = SQL_NULL_HDBC;
    }
    if (m_environment) {
        if (RKODBC().IsODBC3Driver())
            RKODBC().SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
        else
            RKODBC().SQLFreeEnv(m_environment);
        m_environment = SQL_NULL_HENV;
    }
    m_connected = false;
}

bool RKDatabaseSession::Execute(const char* statement, RKRecordSet*& recordSet, RKString& error,
                                const RKDatabaseValueArray* parameters)
{
    try {
        std::unique_ptr<RKRecordSet> made(CreateRecordSet());
        if (!made)
            return false;
        bool hasResult = false;
        if (made->Open(statement, hasResult, parameters)) {
            if (hasResult)
                recordSet = made.release();
            return true;
        }
        made->GetErrorText(error);
        return false;
    } catch (...) {
        return false;
    }
}

RKRecordSet* RKDatabaseSession::CreateRecordSet()
{
    if (!RKODBCEntryPoints::EnsureLoaded())
        return nullptr;
    return new RKRecordSet(this);
}

bool RKDatabaseSession::Commit(bool& cursorsClosed)
{
    if (!RKODBCEntryPoints::EnsureLoaded())
        return false;
    if (m_autoCommit || !m_connection)
        return true;
    SQLRETURN r = RKODBC().SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_COMMIT);
    cursorsClosed = CommitClosesCursors();
    return r == SQL_SUCCESS;
}

bool RKDatabaseSession::Rollback(bool& cursorsClosed)
{
    if (!RKODBCEntryPoints::EnsureLoaded() || m_autoCommit)
        return false;
    SQLRETURN r = RKODBC().SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK);
    cursorsClosed = RollbackClosesCursors();
    return r == SQL_SUCCESS;
}

bool RKDatabaseSession::SetAutoCommit(bool on)
{
    if (!RKODBCEntryPoints::EnsureLoaded() || !m_connection)
        return false;
    SQLRETURN r = RKODBC().SQLSetConnectAttr(
        m_connection, SQL_ATTR_AUTOCOMMIT,
        reinterpret_cast<SQLPOINTER>(uintptr_t(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), SQL_IS_INTEGER);
    if (r != SQL_SUCCESS)
        return false;
    m_autoCommit = on;
    return true;
}

static bool ClosesCursors(SQLHDBC connection, SQLUSMALLINT what)
{
    if (!RKODBCEntryPoints::EnsureLoaded() || !connection)
        return false;
    SQLUSMALLINT value = 0;
    SQLSMALLINT length = 0;
    return RKODBCEntryPoints::Get().SQLGetInfo(connection, what, &value, sizeof value, &length) == SQL_SUCCESS &&
           value != SQL_CB_PRESERVE;
}

bool RKDatabaseSession::CommitClosesCursors() { return ClosesCursors(m_connection, SQL_CURSOR_COMMIT_BEHAVIOR); }

bool RKDatabaseSession::RollbackClosesCursors() { return ClosesCursors(m_connection, SQL_CURSOR_ROLLBACK_BEHAVIOR); }

RKString RKDatabaseSession::DiagnosticText(SQLSMALLINT type, SQLHANDLE handle)
{
    std::string joined;
    if (!handle || !RKODBC().SQLGetDiagRec)
        return RKString();
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {};
        SQLSMALLINT length = 0;
        SQLRETURN r = RKODBC().SQLGetDiagRec(type, handle, record, state, &native, message, 511, &length);
        if (r == SQL_NO_DATA || r == SQL_ERROR || r == SQL_INVALID_HANDLE)
            break;
        message[511] = 0;
        char stateText[7] = {};
        std::memcpy(stateText, state, 5);
        RKString line;
        line.Format("%s: %x: %s", stateText, unsigned(native), reinterpret_cast<const char*>(message));
        RKString ansi = RKDatabaseFromDriver(std::string_view(line.GetText(), size_t(line.GetLength())));
        if (!joined.empty() && joined.size() + size_t(ansi.GetLength()) + 1 >= 2048)
            break;
        if (!joined.empty())
            joined += '\n';
        joined += ansi.GetText();
        if (record == SHRT_MAX)
            break;
    }
    return RKString(joined.c_str(), int32_t(joined.size()));
}

void RKDatabaseSession::GetErrorText(RKString& text)
{
    if (!RKODBCEntryPoints::EnsureLoaded())
        return;
    if (!m_connection) {
        text = m_lastError;
        return;
    }
    text = DiagnosticText(SQL_HANDLE_DBC, m_connection);
}

void RKDatabaseSession::GetStatementErrorText(SQLHANDLE handle, int16_t type, RKString& text)
{
    if (!RKODBCEntryPoints::EnsureLoaded())
        return;
    text = DiagnosticText(type, handle);
}

char RKDatabaseSession::GetIdentQuoteChar()
{
    if (!RKODBCEntryPoints::EnsureLoaded() || !m_connection)
        return 0;
    char buffer[2] = {};
    SQLSMALLINT length = 0;
    if (RKODBC().SQLGetInfo(m_connection, SQL_IDENTIFIER_QUOTE_CHAR, buffer, 2, &length) != SQL_SUCCESS)
        return 0;
    return buffer[0];
}

bool RKDatabaseSession::GetDatabaseTables(RKDatabaseTables& tables)
{
    if (!RKODBCEntryPoints::EnsureLoaded() || !m_connection)
        return false;
    RKTRACE("RKDatabaseSession::GetDatabaseTables( &Tables )\n");
    RKODBCEntryPoints& odbc = RKODBC();
    SQLHSTMT statement = odbc.AllocStatement(m_connection);
    if (!statement)
        return false;
    std::string types = "TABLE";
    char dbms[64] = {};
    SQLSMALLINT length = 0;
    if (RKODBCSucceeded(odbc.SQLGetInfo(m_connection, SQL_DBMS_NAME, dbms, sizeof dbms, &length))) {
        dbms[sizeof dbms - 1] = 0;
        if (RKString(dbms).ToUpperCopy() == "EXCEL")
            types += ", SYSTEM TABLE";
    }
    char name[64];
    SQLLEN indicator = 0;
    if (RKODBCSucceeded(odbc.SQLTables(statement, nullptr, 0, nullptr, 0, nullptr, 0, Text(types), SQL_NTS))) {
        tables.RemoveAll();
        odbc.SQLBindCol(statement, 3, SQL_C_CHAR, name, sizeof name, &indicator);
        for (std::memset(name, 0, sizeof name); RKODBCSucceeded(odbc.SQLFetch(statement)); std::memset(name, 0, sizeof name)) {
            name[sizeof name - 1] = 0;
            tables.AddTable(RKDatabaseFromDriver(name));
        }
    }
    odbc.FreeStatement(statement);

    tables.BeginTableIteration();
    RKString table;
    while (tables.GetNextTable(table)) {
        std::string driverName = RKDatabaseToDriver(table.GetText());
        statement = odbc.AllocStatement(m_connection);
        if (!statement)
            continue;
        if (!RKODBCSucceeded(odbc.SQLColumns(statement, nullptr, 0, nullptr, 0, Text(driverName), SQL_NTS, nullptr, 0))) {
            odbc.FreeStatement(statement);
            continue;
        }
        SQLSMALLINT type = 0;
        SQLLEN typeIndicator = 0;
        odbc.SQLBindCol(statement, 4, SQL_C_CHAR, name, sizeof name, &indicator);
        odbc.SQLBindCol(statement, 5, SQL_C_SSHORT, &type, sizeof type, &typeIndicator);
        for (std::memset(name, 0, sizeof name); RKODBCSucceeded(odbc.SQLFetch(statement)); std::memset(name, 0, sizeof name)) {
            name[sizeof name - 1] = 0;
            tables.AddColumn(table, RKDatabaseFromDriver(name), KindOfType(type));
        }
        odbc.FreeStatement(statement);
        statement = odbc.AllocStatement(m_connection);
        if (!statement)
            continue;
        if (odbc.SQLSpecialColumns(statement, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, Text(driverName), SQL_NTS,
                                   SQL_SCOPE_CURROW, SQL_NULLABLE) == SQL_SUCCESS) {
            odbc.SQLBindCol(statement, 2, SQL_C_CHAR, name, sizeof name, &indicator);
            for (std::memset(name, 0, sizeof name); odbc.SQLFetch(statement) == SQL_SUCCESS;
                 std::memset(name, 0, sizeof name)) {
                name[sizeof name - 1] = 0;
                tables.MarkKeyColumn(table, RKDatabaseFromDriver(name));
            }
        }
        odbc.FreeStatement(statement);
    }
    return true;
}

bool RKDatabaseSession::ExecuteUpdateCommand(const char* statement, const RKDatabaseValueArray& values, RKString& error)
{
    if (!RKODBCEntryPoints::EnsureLoaded() || !m_connection)
        return false;
    RKODBCEntryPoints& odbc = RKODBC();
    SQLHSTMT handle = odbc.AllocStatement(m_connection);
    if (!handle) {
        RKDebugPrint("%s(%d): RKDatabaseSession::ExecuteUpdateCommand failed:\n", RKTraceSourceFile(__FILE__), __LINE__);
        return false;
    }
    std::string text = RKDatabaseToDriver(statement ? statement : "");
    if (!RKODBCSucceeded(odbc.SQLPrepare(handle, Text(text), SQLINTEGER(text.size())))) {
        RKDebugPrint("%s(%d): RKDatabaseSession::SQLPrepare failed:\n", RKTraceSourceFile(__FILE__), __LINE__);
        GetStatementErrorText(handle, SQL_HANDLE_STMT, error);
        odbc.FreeStatement(handle);
        return false;
    }
    // Texts stay valid until the statement has run.
    std::vector<std::string> texts(size_t(values.GetCount()));
    std::vector<SQLLEN> indicators(size_t(values.GetCount()), 0);
    for (int32_t i = 0; i < values.GetCount(); ++i) {
        const RKDatabaseValue& v = values.GetAt(i);
        SQLRETURN r = SQL_SUCCESS;
        if (v.kind == RKDatabaseValue::Text) {
            texts[size_t(i)] = RKDatabaseToDriver(std::string_view(v.text.GetText(), size_t(v.text.GetLength())));
            std::string& t = texts[size_t(i)];
            indicators[size_t(i)] = SQLLEN(t.size());
            r = odbc.SQLBindParameter(handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR,
                                      t.size(), 0, t.data(), SQLLEN(t.size()), &indicators[size_t(i)]);
        } else if (v.kind == RKDatabaseValue::Binary) {
            indicators[size_t(i)] = SQL_LEN_DATA_AT_EXEC(0);
            r = odbc.SQLBindParameter(handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                      SQLULEN(v.byteCount), 0, reinterpret_cast<SQLPOINTER>(intptr_t(i)), 0,
                                      &indicators[size_t(i)]);
        }
        if (!RKODBCSucceeded(r)) {
            GetStatementErrorText(handle, SQL_HANDLE_STMT, error);
            odbc.FreeStatement(handle);
            return false;
        }
    }
    SQLRETURN r = odbc.SQLExecute(handle);
    bool ok = r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
    if (!ok && r != SQL_NEED_DATA)
        GetStatementErrorText(handle, SQL_HANDLE_STMT, error);
    while (r == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        r = odbc.SQLParamData(handle, &token);
        if (r == SQL_NEED_DATA) {
            intptr_t index = reinterpret_cast<intptr_t>(token);
            if (index < 0 || index >= values.GetCount())
                break;
            const RKDatabaseValue& v = values.GetAt(int32_t(index));
            SQLRETURN put = v.kind == RKDatabaseValue::Binary
                                ? odbc.SQLPutData(handle, v.value.data, SQLLEN(v.byteCount))
                                : odbc.SQLPutData(handle, texts[size_t(index)].data(), SQLLEN(texts[size_t(index)].size()));
            if (!RKODBCSucceeded(put)) {
                GetStatementErrorText(handle, SQL_HANDLE_STMT, error);
                break;
            }
        } else {
            ok = RKODBCSucceeded(r);
            if (!ok)
                GetStatementErrorText(handle, SQL_HANDLE_STMT, error);
        }
    }
    odbc.FreeStatement(handle);
    return ok;
}

void RKDatabaseSession::GetDataSourceValue(RKString& value) const
{
    value.Empty();
    int32_t equals = m_name.FindChar('=');
    if (equals < 0)
        return;
    int32_t semi = m_name.FindChar(';', equals + 1);
    int32_t end = semi < 0 ? m_name.GetLength() : semi;
    value = m_name.Mid(equals + 1, end - equals - 1).Left(end - equals - 1);
}

bool RKDatabaseSession::GetFullConnectString(RKString& connect)
{
    RKString value;
    GetDataSourceValue(value);
    const RKString upper = m_name.ToUpperCopy();
    if (upper.Left(7) == "FILEDSN") {
        if (value.IsEmpty())
            return false;
        RKString path = value;
        if (path.Find(":\\") < 0 && path.FindChar('/') != 0) {
            path = RKGetDefaultFileDSNFolder();
            if (path.GetLength() && path.GetAt(path.GetLength() - 1) != '/' && path.GetAt(path.GetLength() - 1) != '\\')
                path += '/';
            path += value;
        }
        std::string native;
        std::ifstream file;
        if (RKSysResolvePath(path.GetText(), native))
            file.open(native, std::ios::binary);
        if (!file) {
            connect = m_name;
            return false;
        }
        connect.Empty();
        std::string line;
        while (std::getline(file, line)) {
            if (line.size() > 1023)
                line.resize(1023);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            if (!line.empty() && line[0] == '[')
                continue;
            connect += line.c_str();
            connect += ";";
        }
        return true;
    }
    if (upper.Left(3) == "DSN") {
        // The user's data sources first, then the machine's.
        std::vector<std::pair<std::string, std::string>> keys;
        if (value.IsEmpty())
            return false;
        if (!RKSysODBCGetDataSource(RKSysODBCScope::User, value, keys) &&
            !RKSysODBCGetDataSource(RKSysODBCScope::System, value, keys)) {
            connect = m_name;
            return false;
        }
        connect.Empty();
        for (const auto& [key, text] : keys)
            if (RKString(key.c_str()).ToUpperCopy() == "DRIVER")
                connect.Format("DRIVER={%s};", text.c_str());
        for (const auto& [key, text] : keys) {
            RKString k = RKString(key.c_str()).ToUpperCopy();
            if (k == "DRIVER" || k == "DESCRIPTION")
                continue;
            connect += key.c_str();
            connect += "=";
            connect += text.c_str();
            if (connect.GetLength() == 0 || connect.GetAt(connect.GetLength() - 1) != ';')
                connect += ";";
        }
        return true;
    }
    connect = m_name;
    return false;
}

bool RKDatabaseSession::IsODBCAvailable() { return RKODBCEntryPoints::EnsureLoaded(); }

void RKDatabaseSession::UnloadODBC() { RKODBCEntryPoints::Get().Reset(); }

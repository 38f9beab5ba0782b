#include "rklib2/RKDatabase/RKODBCEntryPoints.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/RKSysLibrary.h"

RKODBCEntryPoints::RKODBCEntryPoints()
{
    module = nullptr;
    odbc3 = false;
    Reset();
}

RKODBCEntryPoints::~RKODBCEntryPoints()
{
    // The driver manager stays loaded to the end of the process: its own
    // exit handlers and the drivers it loaded may still run after this.
}

RKODBCEntryPoints& RKODBCEntryPoints::Get()
{
    static RKODBCEntryPoints table;
    return table;
}

bool RKODBCEntryPoints::EnsureLoaded()
{
    RKODBCEntryPoints& table = Get();
    return table.IsLoaded() || table.Load();
}

bool RKODBCEntryPoints::Load()
{
    if (!module)
        module = RKSysLoadODBC();
    if (!module)
        return false;
    bool complete = true;
    auto look = [&](auto& entry, const char* name) {
        if (!complete)
            return;
        void* address = RKSysGetProcAddress(module, name);
        if (!address) {
            complete = false;
            return;
        }
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
    };
    look(SQLGetInfo, "SQLGetInfo");
    look(SQLAllocConnect, "SQLAllocConnect");
    look(SQLAllocEnv, "SQLAllocEnv");
    look(SQLAllocStmt, "SQLAllocStmt");
    look(SQLFreeConnect, "SQLFreeConnect");
    look(SQLFreeEnv, "SQLFreeEnv");
    look(SQLFreeStmt, "SQLFreeStmt");
    look(SQLAllocHandle, "SQLAllocHandle");
    look(SQLFreeHandle, "SQLFreeHandle");
    look(SQLColAttribute, "SQLColAttribute");
    look(SQLEndTran, "SQLEndTran");
    look(SQLFetch, "SQLFetch");
    look(SQLFetchScroll, "SQLFetchScroll");
    look(SQLGetDiagRec, "SQLGetDiagRec");
    look(SQLGetConnectAttr, "SQLGetConnectAttr");
    look(SQLSetConnectAttr, "SQLSetConnectAttr");
    look(SQLGetStmtAttr, "SQLGetStmtAttr");
    look(SQLSetStmtAttr, "SQLSetStmtAttr");
    look(SQLSetEnvAttr, "SQLSetEnvAttr");
    look(SQLDriverConnect, "SQLDriverConnect");
    look(SQLDisconnect, "SQLDisconnect");
    look(SQLSetEnvAttr, "SQLSetEnvAttr");
    look(SQLExecDirect, "SQLExecDirect");
    look(SQLTables, "SQLTables");
    look(SQLColumns, "SQLColumns");
    look(SQLBindCol, "SQLBindCol");
    look(SQLAllocStmt, "SQLAllocStmt");
    look(SQLNumResultCols, "SQLNumResultCols");
    look(SQLDescribeCol, "SQLDescribeCol");
    look(SQLGetCursorName, "SQLGetCursorName");
    look(SQLSetPos, "SQLSetPos");
    look(SQLPrimaryKeys, "SQLPrimaryKeys");
    look(SQLGetTypeInfo, "SQLGetTypeInfo");
    look(SQLSpecialColumns, "SQLSpecialColumns");
    look(SQLCloseCursor, "SQLCloseCursor");
    look(SQLGetData, "SQLGetData");
    look(SQLPrepare, "SQLPrepare");
    look(SQLPutData, "SQLPutData");
    look(SQLParamData, "SQLParamData");
    look(SQLBindParameter, "SQLBindParameter");
    look(SQLExecute, "SQLExecute");
    if (!complete)
        Reset();
    return complete;
}

void RKODBCEntryPoints::Reset()
{
    if (module) {
        RKSysFreeLibrary(module);
        module = nullptr;
    }
    ForEachEntry([](auto& entry) { entry = nullptr; });
}

void RKODBCEntryPoints::ReadDriverVersion(SQLHDBC connection)
{
    if (!SQLGetInfo)
        return;
    char version[50] = {};
    SQLSMALLINT length = 0;
    SQLRETURN r = SQLGetInfo(connection, SQL_DRIVER_ODBC_VER, version, sizeof version, &length);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return;
    version[sizeof version - 1] = 0;
    odbc3 = std::atoi(version) >= 3;
}

SQLHSTMT RKODBCEntryPoints::AllocStatement(SQLHDBC connection)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (odbc3)
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    else
        SQLAllocStmt(connection, &statement);
    return statement;
}

void RKODBCEntryPoints::FreeStatement(SQLHSTMT statement)
{
    if (!statement)
        return;
    if (odbc3)
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    else
        SQLFreeStmt(statement, SQL_DROP);
}

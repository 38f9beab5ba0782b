#pragma once
// The ODBC functions the database layer calls, looked up by name in the
// driver manager the first time a database operation needs them, in one
// table for the whole process; and whether the last driver connected speaks
// ODBC 3. A machine without a driver manager runs; its database work fails.
#include "platform/RKSysODBC.h"

struct RKODBCEntryPoints;
inline RKODBCEntryPoints& RKODBC();

struct RKODBCEntryPoints {
    SQLRETURN (*SQLAllocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*) = nullptr;
    SQLRETURN (*SQLSetConnectAttr)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN (*SQLGetConnectAttr)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) = nullptr;
    SQLRETURN (*SQLDriverConnect)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                  SQLUSMALLINT) = nullptr;
    SQLRETURN (*SQLDisconnect)(SQLHDBC) = nullptr;
    SQLRETURN (*SQLFreeHandle)(SQLSMALLINT, SQLHANDLE) = nullptr;
    SQLRETURN (*SQLSetEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN (*SQLExecDirect)(SQLHSTMT, SQLCHAR*, SQLINTEGER) = nullptr;
    SQLRETURN (*SQLGetDiagRec)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                               SQLSMALLINT*) = nullptr;
    SQLRETURN (*SQLTables)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                           SQLSMALLINT) = nullptr;
    SQLRETURN (*SQLColumns)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                            SQLSMALLINT) = nullptr;
    SQLRETURN (*SQLBindCol)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) = nullptr;
    SQLRETURN (*SQLFetch)(SQLHSTMT) = nullptr;
    SQLRETURN (*SQLGetStmtAttr)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) = nullptr;
    SQLRETURN (*SQLSetStmtAttr)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN (*SQLNumResultCols)(SQLHSTMT, SQLSMALLINT*) = nullptr;
    SQLRETURN (*SQLDescribeCol)(SQLHSTMT, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                                SQLSMALLINT*, SQLSMALLINT*) = nullptr;
    SQLRETURN (*SQLColAttribute)(SQLHSTMT, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*,
                                 SQLLEN*) = nullptr;
    SQLRETURN (*SQLFetchScroll)(SQLHSTMT, SQLSMALLINT, SQLLEN) = nullptr;
    SQLRETURN (*SQLGetCursorName)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*) = nullptr;
    SQLRETURN (*SQLSetPos)(SQLHSTMT, SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT) = nullptr;
    SQLRETURN (*SQLEndTran)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) = nullptr;
    SQLRETURN (*SQLGetInfo)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) = nullptr;
    SQLRETURN (*SQLPrimaryKeys)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                SQLSMALLINT) = nullptr;
    SQLRETURN (*SQLGetTypeInfo)(SQLHSTMT, SQLSMALLINT) = nullptr;
    SQLRETURN (*SQLSpecialColumns)(SQLHSTMT, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                   SQLSMALLINT, SQLUSMALLINT, SQLUSMALLINT) = nullptr;
    SQLRETURN (*SQLCloseCursor)(SQLHSTMT) = nullptr;
    SQLRETURN (*SQLGetData)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) = nullptr;
    SQLRETURN (*SQLPrepare)(SQLHSTMT, SQLCHAR*, SQLINTEGER) = nullptr;
    SQLRETURN (*SQLPutData)(SQLHSTMT, SQLPOINTER, SQLLEN) = nullptr;
    SQLRETURN (*SQLParamData)(SQLHSTMT, SQLPOINTER*) = nullptr;
    SQLRETURN (*SQLBindParameter)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                  SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) = nullptr;
    SQLRETURN (*SQLExecute)(SQLHSTMT) = nullptr;
    SQLRETURN (*SQLAllocConnect)(SQLHENV, SQLHDBC*) = nullptr;
    SQLRETURN (*SQLAllocEnv)(SQLHENV*) = nullptr;
    SQLRETURN (*SQLAllocStmt)(SQLHDBC, SQLHSTMT*) = nullptr;
    SQLRETURN (*SQLFreeConnect)(SQLHDBC) = nullptr;
    SQLRETURN (*SQLFreeEnv)(SQLHENV) = nullptr;
    SQLRETURN (*SQLFreeStmt)(SQLHSTMT, SQLUSMALLINT) = nullptr;
    void* module = nullptr;
    bool odbc3 = false;

    RKODBCEntryPoints();
    ~RKODBCEntryPoints();
    RKODBCEntryPoints(const RKODBCEntryPoints&) = delete;
    RKODBCEntryPoints& operator=(const RKODBCEntryPoints&) = delete;

    // The process's one table.
    static RKODBCEntryPoints& Get();
    // The loading guard of every operation: true when the table is loaded,
    // loading it first when needed.
    static bool EnsureLoaded();

    // True only when every entry was found. A load that fails part-way
    // leaves the table empty, so no caller ever meets a null entry and the
    // next use tries again.
    bool Load();
    // Frees the library and empties the entries; the ODBC 3 flag stays.
    void Reset();
    bool IsLoaded() const { return SQLAllocHandle != nullptr; }
    // After each successful connection: the driver's ODBC version decides
    // the flag (03.52 gives 3: true).
    void ReadDriverVersion(SQLHDBC connection);
    bool IsODBC3Driver() const { return odbc3; }

    // Statement handles by the flag: the ODBC 3 handle functions or their
    // ODBC 2 forms.
    SQLHSTMT AllocStatement(SQLHDBC connection);
    void FreeStatement(SQLHSTMT statement);

private:
    template <typename F> void ForEachEntry(F f)
    {
        f(SQLAllocHandle), f(SQLSetConnectAttr), f(SQLGetConnectAttr), f(SQLDriverConnect), f(SQLDisconnect);
        f(SQLFreeHandle), f(SQLSetEnvAttr), f(SQLExecDirect), f(SQLGetDiagRec), f(SQLTables), f(SQLColumns);
        f(SQLBindCol), f(SQLFetch), f(SQLGetStmtAttr), f(SQLSetStmtAttr), f(SQLNumResultCols), f(SQLDescribeCol);
        f(SQLColAttribute), f(SQLFetchScroll), f(SQLGetCursorName), f(SQLSetPos), f(SQLEndTran), f(SQLGetInfo);
        f(SQLPrimaryKeys), f(SQLGetTypeInfo), f(SQLSpecialColumns), f(SQLCloseCursor), f(SQLGetData);
        f(SQLPrepare), f(SQLPutData), f(SQLParamData), f(SQLBindParameter), f(SQLExecute), f(SQLAllocConnect);
        f(SQLAllocEnv), f(SQLAllocStmt), f(SQLFreeConnect), f(SQLFreeEnv), f(SQLFreeStmt);
    }
};

inline RKODBCEntryPoints& RKODBC() { return RKODBCEntryPoints::Get(); }

inline bool RKODBCSucceeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

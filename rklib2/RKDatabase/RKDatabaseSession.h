#pragma once
// One connection to an ODBC data source: the environment and connection
// handles, connecting by the data-source name (its connection string comes
// from the manager), statements run through record sets, transactions, and
// the driver's diagnostics as text.
#include <cstdint>

#include "platform/RKSysODBC.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKDatabase/RKDatabaseValue.h"
#include "rklib2/RKUtil2/RKString.h"

class RKDatabaseManager;
class RKDatabaseTables;
class RKRecordSet;

class RKDatabaseSession {
public:
    RKDatabaseSession(const char* name, RKDatabaseManager* manager, bool readOnly);
    virtual ~RKDatabaseSession();
    RKDatabaseSession(const RKDatabaseSession&) = delete;
    RKDatabaseSession& operator=(const RKDatabaseSession&) = delete;

    // A null window: the driver may not prompt.
    bool Connect(RKSysHWND window, const char* user, const char* password);
    bool ConnectWithDialog(RKSysHWND window, RKString& connect);
    void Disconnect();

    // The record set comes back only when the statement gave result
    // columns. Parameters, when given, are bound to the statement's "?"
    // markers in order.
    virtual bool Execute(const char* statement, RKRecordSet*& recordSet, RKString& error,
                         const RKDatabaseValueArray* parameters = nullptr);
    virtual RKRecordSet* CreateRecordSet();

    bool Commit(bool& cursorsClosed);
    bool Rollback(bool& cursorsClosed);
    bool SetAutoCommit(bool on);
    bool IsAutoCommitOn() const { return m_autoCommit; }
    bool IsConnected() const { return m_connected; }
    bool CommitClosesCursors();
    bool RollbackClosesCursors();

    void GetErrorText(RKString& text);
    void GetStatementErrorText(SQLHANDLE handle, int16_t type, RKString& text);
    char GetIdentQuoteChar();
    bool GetDatabaseTables(RKDatabaseTables& tables);
    bool ExecuteUpdateCommand(const char* statement, const RKDatabaseValueArray& values, RKString& error);
    bool GetFullConnectString(RKString& connect);
    void GetDataSourceValue(RKString& value) const;

    static bool IsODBCAvailable();
    static void UnloadODBC();

    SQLHDBC GetConnectionHandle() const { return m_connection; }
    const RKString& GetName() const { return m_name; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsMySQL() const { return m_mysql; }
    bool HasUncommittedWork() const { return m_uncommitted; }
    void SetUncommittedWork(bool on) { m_uncommitted = on; }
    int32_t GetLongTextSize() const { return m_longTextSize; }
    void SetLongTextSize(int32_t size) { m_longTextSize = size; }
    RKDatabaseManager* GetManager() const { return m_manager; }

    // Diagnostics of a handle joined as "%s: %x: %s" lines, below 2048 bytes.
    static RKString DiagnosticText(SQLSMALLINT type, SQLHANDLE handle);
    // A connection string fit for a trace: password values masked.
    static RKString MaskPasswords(const char* connect);

private:
    bool AllocateHandles();
    // Connects without the driver's prompts; with a window, the login dialog
    // asks once when the first attempt fails.
    bool DriverConnect(RKSysHWND window, RKString& connect, RKString& completed, bool& cancelled);

    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLHENV m_environment = SQL_NULL_HENV;
    bool m_connected = false;
    bool m_readOnly = false;
    RKString m_name;
    bool m_autoCommit = false;
    bool m_uncommitted = false;
    bool m_mysql = false;
    int32_t m_longTextSize = -1;
    RKDatabaseManager* m_manager = nullptr;
    // The diagnostics of a failed connect, whose handles are gone.
    RKString m_lastError;
};

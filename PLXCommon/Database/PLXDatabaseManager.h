#pragma once
// The player's database manager: the connections of the database actions by
// data-source name, the record sets they opened by name (with the statement
// and values that filled each, the column-to-variable mappings and the key
// columns), and the connection strings that worked. Statements are built
// from the actions' templates with every variable value bound as a
// parameter, never written into the SQL text; errors go into the variable
// "DATABASE_ERROR_MESSAGE".
#include <cstdint>
#include <memory>
#include <vector>

#include "rklib2/RKDatabase/RKDatabaseManager.h"
#include "rklib2/RKDatabase/RKDatabaseValue.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXApp;
class PLXDatabaseAction;
class PLXScriptGlobalObject;
class RKDatabaseSession;
class RKRecordSet;

class PLXDatabaseManager : public RKDatabaseManager {
public:
    enum Operation : int32_t {
        Open = 1300, Next = 1301, Previous = 1302, First = 1303, Last = 1304, Delete = 1305, Update = 1306,
        Insert = 1307, Close = 1308, Count = 1309, CurrentNumber = 1311,
    };

    struct FieldMapping {
        RKString table;
        RKString column;
        RKString variable;
    };

    struct RecordSetEntry {
        RKString name;
        RKString statement;
        RKDatabaseValueArray values;
        std::unique_ptr<RKRecordSet> recordSet;
        std::vector<FieldMapping> mappings;
        std::vector<RKString> keys;
        ~RecordSetEntry();
    };

    struct Connection {
        RKString name;
        std::unique_ptr<RKDatabaseSession> session;
        std::vector<std::unique_ptr<RecordSetEntry>> entries;
        ~Connection();
    };

    struct StoredConnectString {
        RKString name;
        RKString user;
        RKString connect;
    };

    // The application whose publication gives connection strings and the
    // prompt flags; the current one when null.
    explicit PLXDatabaseManager(PLXApp* app = nullptr) : m_app(app) {}
    ~PLXDatabaseManager() override { CloseAll(); }
    PLXDatabaseManager(const PLXDatabaseManager&) = delete;
    PLXDatabaseManager& operator=(const PLXDatabaseManager&) = delete;

    // A database action run with the variables of its page.
    void RunAction(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope);
    void CloseAll();

    void GetConnectString(RKString& connect, const char* name, const char* user) override;
    void StoreConnectString(const char* name, const char* connect, const char* user) override;
    bool MayPrompt(const char* name) override;
    bool IsAvailable() override;
    void AddConnectString(const char* name, const char* connect) override;

    // Templates to statements. Each marker ("<" variable ">", a text when a
    // quote follows) becomes "?" and its value is appended to the values.
    static RKString BuildQueryText(const RKString& text, PLXScriptGlobalObject* scope, RKDatabaseValueArray& values);
    static RKString BuildInsertText(const RKString& text, PLXScriptGlobalObject* scope, RKDatabaseValueArray& values);
    static RKString BuildUpdateText(const RKString& text, PLXScriptGlobalObject* scope, RKDatabaseValueArray& values);
    // "name"=? for each key column, joined by " AND ", then ";". False, with
    // the key named, when a key column is missing or of a kind no condition
    // can be made for: the statement must not run.
    static bool AppendKeyCondition(RKString& text, RKDatabaseValueArray& values, const RecordSetEntry& entry,
                                   char quote, RKString& error);
    // Backquotes outside literals become the driver's quote character.
    static void ConvertIdentifierQuotes(RKString& text, char quote);
    static RKString QuoteIdentifier(const RKString& name, char quote);
    static RKString EscapeQuotes(const RKString& text);

    const std::vector<std::unique_ptr<Connection>>& GetConnections() const { return m_connections; }
    const std::vector<StoredConnectString>& GetStoredConnectStrings() const { return m_stored; }

private:
    Connection* FindConnection(const PLXDatabaseAction& action);
    RecordSetEntry* FindEntry(const PLXDatabaseAction& action);
    RecordSetEntry& GetEntry(Connection& connection, const PLXDatabaseAction& action);
    Connection* GetConnection(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope);
    void CopyRecord(RecordSetEntry& entry, PLXScriptGlobalObject* scope, bool withRecord);
    void SetError(PLXScriptGlobalObject* scope, const RKString& text);
    void ChangeByKey(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope, bool remove);
    PLXApp* App() const;

    void RunOpen(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope);
    void RunMove(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope, int32_t operation);
    void RunInsert(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope);
    void RunClose(const PLXDatabaseAction& action);
    void RunCount(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope, bool current);

    PLXApp* m_app;
    std::vector<std::unique_ptr<Connection>> m_connections; // newest first
    std::vector<StoredConnectString> m_stored;
};

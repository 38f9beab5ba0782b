#pragma once
// The database action (class 3/92): which data source, record set and
// operation (1300 open ... 1311 current row number), the statement template
// the player's database manager fills with variable values, which column
// goes into which variable, and the key columns of a row. Executing hands it
// to the manager with the variables of the page it runs in.
#include <cstdint>
#include <vector>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXDatabaseAction : public PLXActionListEntry {
public:
    struct Binding {
        RKString column;
        RKString table;
        RKString variable;
    };

    PLXDatabaseAction() : PLXDatabaseAction(PLXObjectCode(3, 92, 0)) {}
    explicit PLXDatabaseAction(const PLXObjectCode& code) : PLXActionListEntry(code) {}
    PLXDatabaseAction(const PLXDatabaseAction& other);

    // The fields in stored order; the connection keeps only its data-source
    // part, made relative to the default file data-source folder.
    void Read(RKFolderFile& file) override;
    bool IsValid() override { return true; }
    // Any database action equals any other.
    bool Equals(PLXActionListEntry* other) override { return dynamic_cast<PLXDatabaseAction*>(other) != nullptr; }
    PLXActionListEntry* Clone() override { return new PLXDatabaseAction(*this); }
    int32_t Attach(PLXActionHost* host) override
    {
        m_host = host;
        return 0;
    }
    void Detach(PLXActionHost* host) override
    {
        (void)host;
        m_host = nullptr;
    }
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // The variable bound to a column (both names exact), or null.
    const RKString* FindBinding(const char* column, const char* table) const;

    int32_t GetOperation() const { return m_operation; }
    const RKString& GetConnection() const { return m_connection; }
    const RKString& GetQuery() const { return m_query; }
    const RKString& GetRecordSetName() const { return m_recordSet; }
    const std::vector<Binding>& GetBindings() const { return m_bindings; }
    bool IsReadOnly() const { return m_readOnly != 0; }
    const RKString& GetResultVariable() const { return m_resultVariable; }
    const std::vector<RKString>& GetKeyColumns() const { return m_keys; }
    PLXActionHost* GetHost() const { return m_host; }

    // For actions made in code (tests, the writer's peers).
    void Set(int32_t operation, const char* connection, const char* query, const char* recordSet, bool readOnly,
             const char* resultVariable = "");
    void AddBinding(const char* column, const char* table, const char* variable)
    {
        m_bindings.push_back({column, table, variable});
    }
    void AddKeyColumn(const char* name) { m_keys.emplace_back(name); }

    // Damage, not a real record: longer lists are refused.
    static constexpr uint32_t kMaxListEntries = 0x10000;

private:
    int32_t m_operation = 0;
    RKString m_connection;
    RKString m_query;
    RKString m_recordSet;
    std::vector<Binding> m_bindings;
    uint8_t m_readOnly = 1;
    RKString m_resultVariable;
    std::vector<RKString> m_keys;
    PLXActionHost* m_host = nullptr;
};

#include "PLXCommon/Actions/PLXDatabaseAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Database/PLXDatabaseManager.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "rklib2/RKDatabase/RKConnectString.h"
#include "rklib2/RKFile2/RKFileException.h"

PLXDatabaseAction::PLXDatabaseAction(const PLXDatabaseAction& other)
    : PLXActionListEntry(other), m_operation(other.m_operation), m_connection(other.m_connection),
      m_query(other.m_query), m_recordSet(other.m_recordSet), m_bindings(other.m_bindings),
      m_readOnly(other.m_readOnly), m_resultVariable(other.m_resultVariable), m_keys(other.m_keys), m_host(nullptr)
{
}

void PLXDatabaseAction::Set(int32_t operation, const char* connection, const char* query, const char* recordSet,
                            bool readOnly, const char* resultVariable)
{
    m_operation = operation;
    m_connection = RKGetDataSourceFromConnectString(RKString(connection ? connection : ""), true);
    m_query = query ? query : "";
    m_recordSet = recordSet ? recordSet : "";
    m_readOnly = readOnly ? 1 : 0;
    m_resultVariable = resultVariable ? resultVariable : "";
}

void PLXDatabaseAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_operation = R::Or([&] { return R::I32(file); }, int32_t(0));
    RKString connection;
    PLXString::Read(file, connection);
    m_connection = RKGetDataSourceFromConnectString(connection, true);
    PLXString::Read(file, m_query);
    PLXString::Read(file, m_recordSet);
    const uint32_t bindings = R::Or([&] { return R::U32(file); }, uint32_t(0));
    // Three strings of at least a length word each.
    if (bindings > kMaxListEntries || uint64_t(bindings) * 12 > PLXRecordBytes::Left(file))
        throw new RKFileCorruptFileException("database action bindings");
    m_bindings.clear();
    for (uint32_t i = 0; i < bindings; ++i) {
        Binding b;
        PLXString::Read(file, b.column);
        PLXString::Read(file, b.table);
        PLXString::Read(file, b.variable);
        m_bindings.push_back(b);
    }
    m_readOnly = R::Or([&] { return R::U8(file); }, uint8_t(1));
    PLXString::Read(file, m_resultVariable);
    const uint32_t keys = R::Or([&] { return R::U32(file); }, uint32_t(0));
    if (keys > kMaxListEntries || uint64_t(keys) * 4 > PLXRecordBytes::Left(file))
        throw new RKFileCorruptFileException("database action key columns");
    m_keys.clear();
    for (uint32_t i = 0; i < keys; ++i) {
        RKString key;
        PLXString::Read(file, key);
        m_keys.push_back(key);
    }
}

const RKString* PLXDatabaseAction::FindBinding(const char* column, const char* table) const
{
    for (const Binding& b : m_bindings)
        if (b.column == column && b.table == table)
            return &b.variable;
    return nullptr;
}

int32_t PLXDatabaseAction::Execute(PLXActionNotifyCallback* callback, int32_t flag)
{
    (void)callback;
    (void)flag;
    PLXApp* app = PLXApp::GetCurrent();
    PLXDatabaseManager* manager = app ? app->GetDatabaseManager() : nullptr;
    if (!manager || !m_host)
        return 1;
    auto* page = dynamic_cast<PLXPageInstance*>(m_host->GetPageInstance());
    manager->RunAction(*this, page ? page->GetScriptGlobalObject() : nullptr);
    return 1;
}

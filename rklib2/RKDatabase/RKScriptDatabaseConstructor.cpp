#include "rklib2/RKDatabase/RKScriptDatabaseConstructor.h"

#include "rklib2/RKDatabase/RKDatabaseManager.h"
#include "rklib2/RKDatabase/RKScriptDatabaseSession.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptValue.h"

RKScriptStatus& RKScriptDatabaseConstructor::Construct(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                       RKScriptValue* arguments, int32_t count, const RKScriptValue&)
{
    if (!m_manager || !m_manager->IsAvailable() || count < 1)
        return RKScriptNativeReturn(status, context, RKScriptValue::Null());
    RKString name;
    arguments[0].ToString(name);
    if (name.IsEmpty() || name.GetAt(name.GetLength() - 1) != ';')
        name += ";";
    const bool readOnly = count < 2 || arguments[1].ToBoolean();
    auto* database = new RKScriptDatabaseSession(name, readOnly, m_manager);
    return RKScriptNativeReturn(status, context, RKScriptValue::MakeObjectHandle(database->GetHandle()));
}

RKScriptStatus& RKScriptDatabaseConstructor::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                  RKScriptValue* arguments, int32_t count,
                                                  const RKScriptValue& thisValue)
{
    return Construct(status, context, arguments, count, thisValue);
}

#include "rklib2/RKDatabase/RKScriptDatabaseSession.h"

#include "platform/RKSysWindow.h"
#include "rklib2/RKDatabase/RKDatabaseManager.h"
#include "rklib2/RKDatabase/RKScriptRecordSet.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptValue.h"

namespace {

RKScriptStatus& NothingGiven(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    context->GetReturnValue().SetUndefined();
    status.Set(RKScriptStatusNormal);
    return status;
}

RKScriptStatus& Give(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue value)
{
    return RKScriptNativeReturn(status, context, std::move(value));
}

RKScriptValue Text(const RKString& text) { return RKScriptValue(text.GetText(), text.GetLength()); }

// Only strings are read as text: anything else counts as absent.
RKString StringArgument(RKScriptValue* arguments, int32_t count, int32_t index)
{
    RKString out;
    if (count > index && arguments[index].IsString())
        arguments[index].ToString(out);
    return out;
}

#define RK_DATABASE_THIS(name)                                                                                         \
    RKScriptDatabaseSession* name = RKScriptDatabaseSession::FromThis(thisValue);                                     \
    if (!name)                                                                                                         \
    return NothingGiven(status, context)

RKScriptStatus& ConnectMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue)
{
    RK_DATABASE_THIS(self);
    const RKString user = StringArgument(arguments, count, 0);
    const RKString password = StringArgument(arguments, count, 1);
    return Give(status, context, RKScriptValue::MakeBoolean(self->ConnectIfNeeded(context, user, password)));
}

RKScriptStatus& ExecuteSQLMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                                 int32_t count, const RKScriptValue& thisValue)
{
    RK_DATABASE_THIS(self);
    if (count < 1 || !arguments[0].IsString())
        return NothingGiven(status, context);
    if (!self->ConnectIfNeeded(context))
        return Give(status, context, RKScriptValue::MakeBoolean(false));
    RKString statement;
    arguments[0].ToString(statement);
    RKRecordSet* set = nullptr;
    RKString error;
    if (!self->Execute(statement, set, error)) {
        if (!error.IsEmpty()) {
            error += "\n";
            context->WriteOutput("Database", (statement + "\n").GetText());
            context->WriteOutput("Database", error.GetText());
            return Give(status, context, RKScriptValue::MakeBoolean(false));
        }
    } else if (set) {
        auto* object = static_cast<RKScriptRecordSet*>(set);
        return Give(status, context, RKScriptValue::MakeObjectHandle(object->GetHandle()));
    }
    if (!self->IsAutoCommitOn())
        self->SetUncommittedWork(true);
    return Give(status, context, RKScriptValue::MakeBoolean(true));
}

RKScriptStatus& EndTransaction(RKScriptStatus& status, RKScriptExecutionContext* context,
                               const RKScriptValue& thisValue, bool commit)
{
    RK_DATABASE_THIS(self);
    if (!self->ConnectIfNeeded(context))
        return Give(status, context, RKScriptValue::Null());
    self->SetUncommittedWork(false);
    bool closed = false;
    return Give(status, context, RKScriptValue::MakeBoolean(commit ? self->Commit(closed) : self->Rollback(closed)));
}

RKScriptStatus& CommitMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                             const RKScriptValue& thisValue)
{
    return EndTransaction(status, context, thisValue, true);
}

RKScriptStatus& RollbackMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    return EndTransaction(status, context, thisValue, false);
}

RKScriptStatus& AutoCommitOnMethod(RKScriptStatus& status, RKScriptExecutionContext* context,
                                   RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue)
{
    RK_DATABASE_THIS(self);
    if (count < 1)
        return NothingGiven(status, context);
    if (!self->ConnectIfNeeded(context))
        return Give(status, context, RKScriptValue::Null());
    return Give(status, context, RKScriptValue::MakeBoolean(self->SetAutoCommit(arguments[0].ToBoolean())));
}

RKScriptStatus& IsAutoCommitOnMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                     int32_t, const RKScriptValue& thisValue)
{
    RK_DATABASE_THIS(self);
    if (!self->ConnectIfNeeded(context))
        return Give(status, context, RKScriptValue::Null());
    return Give(status, context, RKScriptValue::MakeBoolean(self->IsAutoCommitOn()));
}

RKScriptStatus& GetLastErrorMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                   int32_t, const RKScriptValue& thisValue)
{
    RK_DATABASE_THIS(self);
    if (!self->IsConnected())
        return Give(status, context, RKScriptValue::Null());
    RKString error;
    self->GetErrorText(error);
    return Give(status, context, Text(error));
}

RKScriptStatus& GetIdentQuoteCharMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                        int32_t, const RKScriptValue& thisValue)
{
    RK_DATABASE_THIS(self);
    RKString text;
    text.Format("%d", int(static_cast<signed char>(self->GetIdentQuoteChar())));
    return Give(status, context, Text(text));
}

RKScriptStatus& ConvertVarCharToCharMethod(RKScriptStatus& status, RKScriptExecutionContext* context,
                                           RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue)
{
    RK_DATABASE_THIS(self);
    if (count >= 1)
        self->SetLongTextSize(arguments[0].ToInteger());
    return NothingGiven(status, context);
}

RKScriptStatus& SetConnectStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context,
                                       RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue)
{
    RK_DATABASE_THIS(self);
    if (count >= 1 && self->GetManager()) {
        RKString connect;
        arguments[0].ToString(connect);
        self->GetManager()->AddConnectString(self->GetName(), connect);
    }
    return NothingGiven(status, context);
}

RKScriptStatus& DatabaseToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    RK_DATABASE_THIS(self);
    (void)self;
    return Give(status, context, RKScriptValue("Database Object"));
}

}

RKScriptDatabaseSession::RKScriptDatabaseSession(const char* name, bool readOnly, RKDatabaseManager* manager)
    : RKDatabaseSession(name, manager, readOnly), RKScriptBuiltInObject(true)
{
    RKScriptMethodTable& table = GetMethodTable();
    table.FindOrAdd("Connect") = ConnectMethod;
    table.FindOrAdd("ExecuteSQL") = ExecuteSQLMethod;
    table.FindOrAdd("Commit") = CommitMethod;
    table.FindOrAdd("Rollback") = RollbackMethod;
    table.FindOrAdd("AutoCommitOn") = AutoCommitOnMethod;
    table.FindOrAdd("IsAutoCommitOn") = IsAutoCommitOnMethod;
    table.FindOrAdd("GetLastError") = GetLastErrorMethod;
    table.FindOrAdd("GetIdentQuoteChar") = GetIdentQuoteCharMethod;
    table.FindOrAdd("ConvertVarCharToChar") = ConvertVarCharToCharMethod;
    table.FindOrAdd("SetConnectString") = SetConnectStringMethod;
    table.FindOrAdd("toString") = DatabaseToStringMethod;
}

RKScriptDatabaseSession::~RKScriptDatabaseSession()
{
    if (HasUncommittedWork() && GetConnectionHandle()) {
        bool closed = false;
        Commit(closed);
    }
}

RKRecordSet* RKScriptDatabaseSession::CreateRecordSet()
{
    if (!IsODBCAvailable())
        return nullptr;
    return new RKScriptRecordSet(this);
}

bool RKScriptDatabaseSession::ConnectIfNeeded(RKScriptExecutionContext* context, const char* user,
                                              const char* password)
{
    if (IsConnected())
        return true;
    RKSysHWND window = GetManager() && GetManager()->MayPrompt(GetName()) ? RKSysGetActiveWindow() : 0;
    if (Connect(window, user, password))
        return true;
    RKString error;
    GetErrorText(error);
    if (!error.IsEmpty() && context) {
        error += "\n";
        context->WriteOutput("Database", error.GetText());
    }
    return false;
}

RKScriptDatabaseSession* RKScriptDatabaseSession::FromThis(const RKScriptValue& thisValue)
{
    return dynamic_cast<RKScriptDatabaseSession*>(thisValue.GetObjectChecked());
}

#include "rklib2/RKDatabase/RKScriptRecordSet.h"

#include <cstring>

#include "rklib2/RKDatabase/RKScriptDatabaseSession.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptValue.h"

namespace {

RKScriptStatus& NoResult(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    context->GetReturnValue().SetUndefined();
    status.Set(RKScriptStatusNormal);
    return status;
}

// A failed move's diagnostics go to the pane "Database".
RKScriptStatus& Moved(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptRecordSet* self, bool moved)
{
    if (!moved && !self->GetErrorText().IsEmpty())
        context->WriteOutput("Database", (self->GetErrorText() + "\n").GetText());
    return RKScriptNativeReturn(status, context, RKScriptValue::MakeBoolean(moved));
}

#define RK_RECORDSET_THIS(name)                                                                                        \
    RKScriptRecordSet* name = RKScriptRecordSet::FromThis(thisValue);                                                 \
    if (!name)                                                                                                         \
    return NoResult(status, context)

RKScriptStatus& NextMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                           const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    return Moved(status, context, self, self->MoveNext());
}

RKScriptStatus& PreviousMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    return Moved(status, context, self, self->MovePrevious());
}

RKScriptStatus& FirstMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    return Moved(status, context, self, self->MoveFirst());
}

RKScriptStatus& LastMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                           const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    return Moved(status, context, self, self->MoveLast());
}

RKScriptStatus& AtMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    if (count < 1)
        return NoResult(status, context);
    return Moved(status, context, self, self->MoveTo(arguments[0].ToInteger()));
}

RKScriptStatus& RelativeMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                               int32_t count, const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    if (count < 1)
        return NoResult(status, context);
    return Moved(status, context, self, self->Move(arguments[0].ToInteger()));
}

RKScriptStatus& CountMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    return RKScriptNativeReturn(status, context, RKScriptValue(double(self->GetRecordCount())));
}

RKScriptStatus& NumberMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                             const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    return RKScriptNativeReturn(status, context, RKScriptValue(double(self->GetCurrentRecordNumber())));
}

RKScriptStatus& ErrorMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    const RKString& error = self->GetErrorText();
    return RKScriptNativeReturn(status, context, RKScriptValue(error.GetText(), error.GetLength()));
}

RKScriptStatus& RecordSetToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    RK_RECORDSET_THIS(self);
    (void)self;
    return RKScriptNativeReturn(status, context, RKScriptValue("Database RecordSet Object"));
}

}

RKScriptRecordSet::RKScriptRecordSet(RKScriptDatabaseSession* database)
    : RKRecordSet(database), RKScriptBuiltInObject(true), m_database(database)
{
    RKScriptMethodTable& table = GetMethodTable();
    table.FindOrAdd("GetNextRecord") = NextMethod;
    table.FindOrAdd("NextRecord") = NextMethod;
    table.FindOrAdd("GetPreviousRecord") = PreviousMethod;
    table.FindOrAdd("PreviousRecord") = PreviousMethod;
    table.FindOrAdd("GetFirstRecord") = FirstMethod;
    table.FindOrAdd("FirstRecord") = FirstMethod;
    table.FindOrAdd("GetLastRecord") = LastMethod;
    table.FindOrAdd("LastRecord") = LastMethod;
    table.FindOrAdd("GetRecordAt") = AtMethod;
    table.FindOrAdd("GetRecordAtRelative") = RelativeMethod;
    table.FindOrAdd("GetNumberOfRecords") = CountMethod;
    table.FindOrAdd("GetCurrentRecordNumber") = NumberMethod;
    table.FindOrAdd("GetLastError") = ErrorMethod;
    table.FindOrAdd("toString") = RecordSetToStringMethod;
    if (m_database)
        static_cast<RKScriptObject*>(m_database)->AddRef();
}

RKScriptRecordSet::~RKScriptRecordSet()
{
    // The cursor goes while its connection is still there; the reference
    // released last may close that connection.
    if (GetSession())
        Close();
    RKScriptDatabaseSession* database = m_database;
    m_database = nullptr;
    ForgetSession();
    if (database)
        static_cast<RKScriptObject*>(database)->Release();
}

void RKScriptRecordSet::ReadCurrentRecord()
{
    RKRecordSet::ReadCurrentRecord();
    for (size_t i = 0; i < GetColumnCount(); ++i) {
        const RKRecordSetColumn& c = *GetColumn(i);
        RKString name = c.name;
        name.ReplaceChar(' ', '_');
        RKScriptValue value;
        switch (c.kind) {
        case RKRecordSetColumn::Integer:
            value = c.IsNull() ? RKScriptValue::Null() : RKScriptValue(double(c.integerValue));
            break;
        case RKRecordSetColumn::Real:
            value = c.IsNull() ? RKScriptValue::Null() : RKScriptValue(c.realValue);
            break;
        case RKRecordSetColumn::Text:
            value = RKScriptValue(c.GetText());
            break;
        case RKRecordSetColumn::Timestamp:
        case RKRecordSetColumn::Date:
        case RKRecordSetColumn::Time:
            value = c.IsNull() ? RKScriptValue::Null() : RKScriptValue(c.GetText());
            break;
        case RKRecordSetColumn::LongText:
            value = c.data ? RKScriptValue(c.GetText()) : RKScriptValue::Null();
            break;
        default:
            continue; // binary: no property
        }
        Put(name, value);
    }
}

RKScriptRecordSet* RKScriptRecordSet::FromThis(const RKScriptValue& thisValue)
{
    return dynamic_cast<RKScriptRecordSet*>(thisValue.GetObjectChecked());
}

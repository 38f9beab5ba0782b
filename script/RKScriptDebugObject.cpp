#include "script/RKScriptDebugObject.h"

#include "script/IRKScriptOutput.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"

namespace {

RKScriptStatus& Trace(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                      int32_t count, const RKScriptValue&)
{
    IRKScriptOutput* output = context->GetOutput();
    if (output && count > 0) {
        RKString text;
        arguments[0].ToString(text);
        output->Write(nullptr, text.GetText());
    }
    status.Set(RKScriptStatusNormal);
    return status;
}

RKScriptStatus& TracePane(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                          int32_t count, const RKScriptValue&)
{
    IRKScriptOutput* output = context->GetOutput();
    if (output && count > 0) {
        RKString pane;
        arguments[0].ToString(pane);
        RKString text;
        if (count > 1)
            arguments[1].ToString(text);
        output->Write(pane.GetText(), text.GetText());
    }
    status.Set(RKScriptStatusNormal);
    return status;
}

RKScriptStatus& Clear(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                      int32_t count, const RKScriptValue&)
{
    IRKScriptOutput* output = context->GetOutput();
    if (output) {
        if (count > 0) {
            RKString pane;
            arguments[0].ToString(pane);
            output->Clear(pane.GetText());
        } else {
            output->Clear(nullptr);
        }
    }
    status.Set(RKScriptStatusNormal);
    return status;
}

RKScriptStatus& Trace2(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                       int32_t count, const RKScriptValue&)
{
    IRKScriptOutput* output = context->GetOutput();
    if (output && count > 0) {
        RKString text;
        arguments[0].ToString(text);
        if (text.GetLength() == 0 || text.GetText()[text.GetLength() - 1] != '\n')
            text += '\n';
        RKString source = context->GetSourceName();
        RKString line;
        line.Format("%s[%d]:", source.GetText(), static_cast<int>(context->GetCurrentLine()));
        line += text;
        output->Write(nullptr, line.GetText());
    }
    status.Set(RKScriptStatusNormal);
    return status;
}

}

RKScriptDebugObject::RKScriptDebugObject() : RKScriptBuiltInObject(true)
{
    m_methods.FindOrAdd("trace") = Trace;
    m_methods.FindOrAdd("tracePane") = TracePane;
    m_methods.FindOrAdd("clear") = Clear;
    m_methods.FindOrAdd("trace2") = Trace2;
}

int32_t RKScriptDebugObject::GetObjectType()
{
    return 2052;
}

void RKScriptDebugObject::FinalRelease()
{
}

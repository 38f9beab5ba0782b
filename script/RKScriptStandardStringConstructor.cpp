#include "script/RKScriptStandardStringConstructor.h"

#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptStandardStringInstance.h"

namespace {

// The first argument converted to a string in place, or the empty text.
RKScriptValue FirstAsString(RKScriptValue* arguments, int32_t count)
{
    if (count < 1)
        return RKScriptValue("", 0);
    arguments[0].ConvertToString();
    RKScriptValue text(arguments[0]);
    text.SetAttributes(0);
    return text;
}

// Each code's low byte is one byte of the text; a zero byte ends it.
RKScriptStatus& FromCharCodeMethod(RKScriptStatus& status, RKScriptExecutionContext* context,
                                   RKScriptValue* arguments, int32_t count, const RKScriptValue&)
{
    // One code, the most common call, needs no buffer of its own.
    if (count == 1) {
        const char byte = static_cast<char>(arguments[0].ToUint16() & 0xff);
        return RKScriptNativeReturn(status, context, RKScriptValue(&byte, byte ? 1 : 0));
    }
    RKScriptValue result;
    char* buffer = RKScriptValue::NewStringBuffer(count > 0 ? count : 0);
    int32_t length = 0;
    try {
        for (int32_t i = 0; i < count; ++i) {
            const char byte = static_cast<char>(arguments[i].ToUint16() & 0xff);
            if (byte == 0)
                break;
            buffer[length++] = byte;
        }
    } catch (...) {
        result.AttachString(buffer, 0);
        throw;
    }
    buffer[length] = 0;
    result.AttachString(buffer, length);
    return RKScriptNativeReturn(status, context, std::move(result));
}

}

RKScriptStandardStringConstructor::RKScriptStandardStringConstructor()
{
    m_methods.FindOrAdd("fromCharCode") = FromCharCodeMethod;
}

RKScriptStatus& RKScriptStandardStringConstructor::Construct(RKScriptStatus& status,
                                                             RKScriptExecutionContext* context,
                                                             RKScriptValue* arguments, int32_t count,
                                                             const RKScriptValue&)
{
    RKScriptValue text = FirstAsString(arguments, count);
    RKScriptValue result(new RKScriptStandardStringInstance(text.GetStringBuffer(), text.GetStringLength()));
    return RKScriptNativeReturn(status, context, result);
}

RKScriptStatus& RKScriptStandardStringConstructor::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                        RKScriptValue* arguments, int32_t count,
                                                        const RKScriptValue&)
{
    return RKScriptNativeReturn(status, context, FirstAsString(arguments, count));
}

void RKScriptStandardStringConstructor::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutPrototypeAndLength(set->GetStringPrototype());
    RKScriptBuiltInObject::Initialise();
}

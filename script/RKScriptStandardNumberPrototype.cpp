#include "script/RKScriptStandardNumberPrototype.h"

#include <cmath>

#include "rklib2/RKUtil2/RKArray.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardObjects.h"

namespace {

// The this value as a live Number object (the prototype included).
RKScriptObject* NumberThis(const RKScriptValue& thisValue)
{
    RKScriptObject* object = thisValue.GetObjectChecked();
    if (object->GetObjectType() != 99)
        throw new RKScriptRuntimeException(RKScriptErrorNotNumber);
    return object;
}

RKScriptStatus& ToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                               int32_t count, const RKScriptValue& thisValue)
{
    RKScriptObject* object = NumberThis(thisValue);
    RKScriptValue primitive(*object->GetPrimitiveValue());
    primitive.SetAttributes(0);
    if (count < 1 || (arguments[0].IsNumber() && arguments[0].GetNumber() == 10)) {
        primitive.ConvertToString();
        return RKScriptNativeReturn(status, context, primitive);
    }
    const int32_t radix = arguments[0].ToInt32();
    primitive.ConvertToNumber();
    RKString text = RKScriptStandardNumberPrototype::FormatRadix(primitive.GetNumber(), radix);
    return RKScriptNativeReturn(status, context, RKScriptValue(text.GetText(), text.GetLength()));
}

RKScriptStatus& ValueOfMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    RKScriptValue primitive(*NumberThis(thisValue)->GetPrimitiveValue());
    primitive.SetAttributes(0);
    return RKScriptNativeReturn(status, context, primitive);
}

}

RKScriptStandardNumberPrototype::RKScriptStandardNumberPrototype() : m_primitive(RKScriptValue(0))
{
    m_methods.FindOrAdd("toString") = ToStringMethod;
    m_methods.FindOrAdd("valueOf") = ValueOfMethod;
}

int32_t RKScriptStandardNumberPrototype::GetObjectType()
{
    return 99;
}

const RKScriptValue* RKScriptStandardNumberPrototype::GetPrimitiveValue()
{
    return &m_primitive;
}

void RKScriptStandardNumberPrototype::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutConstructor(set->GetNumberConstructor(), 0);
    RKScriptBuiltInObject::Initialise();
}

RKString RKScriptStandardNumberPrototype::FormatRadix(double x, int32_t radix)
{
    if (radix < 2 || radix > 36)
        return RKString();
    // The digit loop below would never end for these.
    if (std::isnan(x))
        return RKString("NaN");
    if (std::isinf(x))
        return RKString(x < 0 ? "-Infinity" : "Infinity");
    RKArray<char, 32> digits;
    RKString text;
    if (x < 0) {
        text = "-";
        x = -x;
    }
    if (x < 1) {
        text += "0";
        return text;
    }
    while (x >= 1) {
        const int32_t digit = static_cast<int32_t>(std::fmod(x, radix));
        digits.Add(static_cast<char>(digit <= 9 ? '0' + digit : 'A' + digit - 10));
        x /= radix;
    }
    for (int32_t i = digits.GetSize() - 1; i >= 0; --i)
        text += digits.GetAt(i);
    return text;
}

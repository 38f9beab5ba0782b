#include "script/RKScriptStandardDateConstructor.h"

#include <cmath>

#include "script/RKScriptDateParser.h"
#include "script/RKScriptDateTime.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptStandardDateInstance.h"
#include "script/RKScriptStandardObjects.h"

namespace {

using DT = RKScriptDateTime;

double ParseText(const RKScriptValue& text)
{
    RKScriptDateParser parser;
    return parser.Parse(text.GetStringBuffer());
}

RKScriptStatus& ParseMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                            int32_t count, const RKScriptValue&)
{
    if (count < 1)
        return RKScriptNativeReturn(status, context, RKScriptValue(0));
    arguments[0].ConvertToString();
    return RKScriptNativeReturn(status, context, RKScriptValue(ParseText(arguments[0])));
}

RKScriptStatus& UTCMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                          int32_t count, const RKScriptValue&)
{
    const double t = DT::TimeClip(RKScriptStandardDateConstructor::Compose(arguments, count, false));
    return RKScriptNativeReturn(status, context, RKScriptValue(t));
}

}

RKScriptStandardDateConstructor::RKScriptStandardDateConstructor()
{
    m_methods.FindOrAdd("parse") = ParseMethod;
    m_methods.FindOrAdd("UTC") = UTCMethod;
}

double RKScriptStandardDateConstructor::Compose(RKScriptValue* arguments, int32_t count, bool local)
{
    if (count < 1)
        return DT::CurrentTime(true);
    if (count == 1) {
        // A date object becomes its text here, losing its milliseconds.
        arguments[0].ConvertToPrimitive(RKScriptHintNone);
        if (arguments[0].IsString())
            return ParseText(arguments[0]);
        arguments[0].ConvertToNumber();
        return arguments[0].GetNumber();
    }
    double parts[7] = {0, 0, 1, 0, 0, 0, 0};
    for (int32_t i = 0; i < count && i < 7; ++i) {
        arguments[i].ConvertToNumber();
        parts[i] = arguments[i].GetNumber();
    }
    // The test is on the whole years, the fraction is kept: 99.5 is 1999.5.
    double year = parts[0];
    if (!std::isnan(year) && std::trunc(year) >= 0 && std::trunc(year) <= 99)
        year += 1900;
    const double t =
        DT::MakeDate(DT::MakeDay(year, parts[1], parts[2]), DT::MakeTime(parts[3], parts[4], parts[5], parts[6]));
    return local ? DT::UTC(t) : t;
}

RKScriptStatus& RKScriptStandardDateConstructor::Construct(RKScriptStatus& status,
                                                           RKScriptExecutionContext* context,
                                                           RKScriptValue* arguments, int32_t count,
                                                           const RKScriptValue&)
{
    auto* date = new RKScriptStandardDateInstance();
    RKScriptValue result(date);
    date->SetTimeValue(DT::TimeClip(Compose(arguments, count, true)));
    return RKScriptNativeReturn(status, context, result);
}

RKScriptStatus& RKScriptStandardDateConstructor::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                      RKScriptValue*, int32_t, const RKScriptValue&)
{
    const RKString text = DT::FormatA(DT::LocalTime(DT::CurrentTime(false)));
    return RKScriptNativeReturn(status, context, RKScriptValue(text.GetText(), text.GetLength()));
}

void RKScriptStandardDateConstructor::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutPrototypeAndLength(set->GetDatePrototype());
    RKScriptBuiltInObject::Initialise();
}

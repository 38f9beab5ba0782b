#include "script/RKScriptStandardDatePrototype.h"

#include <cmath>
#include <limits>

#include "script/RKScriptDateTime.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardDateInstance.h"
#include "script/RKScriptStandardObjects.h"

namespace {

using DT = RKScriptDateTime;

const double NaN = std::numeric_limits<double>::quiet_NaN();

RKScriptObject* DateThis(const RKScriptValue& thisValue)
{
    RKScriptObject* object = thisValue.GetObjectChecked();
    if (object->GetObjectType() != 131)
        throw new RKScriptRuntimeException(RKScriptErrorNotDate);
    return object;
}

double TimeOf(RKScriptObject* object)
{
    RKScriptValue t(*object->GetPrimitiveValue());
    t.SetAttributes(0);
    t.ConvertToNumber();
    return t.GetNumber();
}

RKScriptStatus& ReturnNumber(RKScriptStatus& status, RKScriptExecutionContext* context, double value)
{
    return RKScriptNativeReturn(status, context, RKScriptValue(value));
}

RKScriptStatus& ReturnText(RKScriptStatus& status, RKScriptExecutionContext* context, const RKString& text)
{
    return RKScriptNativeReturn(status, context, RKScriptValue(text.GetText(), text.GetLength()));
}

RKScriptStatus& DateToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    return ReturnText(status, context, DT::FormatA(DT::LocalTime(TimeOf(DateThis(thisValue)))));
}

RKScriptStatus& ToUTCStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                  int32_t, const RKScriptValue& thisValue)
{
    return ReturnText(status, context, DT::FormatB(TimeOf(DateThis(thisValue))));
}

RKScriptStatus& DateValueOfMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    RKScriptValue primitive(*DateThis(thisValue)->GetPrimitiveValue());
    primitive.SetAttributes(0);
    return RKScriptNativeReturn(status, context, primitive);
}

template <double (*Component)(double), bool Local>
RKScriptStatus& GetterMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                             const RKScriptValue& thisValue)
{
    const double t = TimeOf(DateThis(thisValue));
    if (std::isnan(t))
        return ReturnNumber(status, context, NaN);
    return ReturnNumber(status, context, Component(Local ? DT::LocalTime(t) : t));
}

RKScriptStatus& TimezoneOffsetMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                     int32_t, const RKScriptValue& thisValue)
{
    const double t = TimeOf(DateThis(thisValue));
    if (std::isnan(t))
        return ReturnNumber(status, context, NaN);
    return ReturnNumber(status, context, (t - DT::LocalTime(t)) / 60000);
}

// Stores the new time value when the object is a Date instance (the
// prototype keeps its NaN) and answers it.
RKScriptStatus& Store(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptObject* object,
                      double value)
{
    if (auto* instance = dynamic_cast<RKScriptStandardDateInstance*>(object))
        instance->SetTimeValue(value);
    return ReturnNumber(status, context, value);
}

// Argument i converted in place, or the fallback when it is not given.
double Argument(RKScriptValue* arguments, int32_t count, int32_t i, double fallback)
{
    if (count <= i)
        return fallback;
    arguments[i].ConvertToNumber();
    return arguments[i].GetNumber();
}

RKScriptStatus& SetTimeMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue)
{
    RKScriptObject* object = DateThis(thisValue);
    return Store(status, context, object, DT::TimeClip(Argument(arguments, count, 0, NaN)));
}

// Time setters: the arguments give the components from First on of
// (hour, minute, second, millisecond); the others come from the current value.
template <int First, bool Local>
RKScriptStatus& TimeSetterMethod(RKScriptStatus& status, RKScriptExecutionContext* context,
                                 RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue)
{
    RKScriptObject* object = DateThis(thisValue);
    const double t = TimeOf(object);
    const double u = Local ? DT::LocalTime(t) : t;
    double parts[4] = {DT::HourFromTime(u), DT::MinFromTime(u), DT::SecFromTime(u), DT::MsFromTime(u)};
    parts[First] = Argument(arguments, count, 0, NaN);
    for (int i = First + 1; i < 4; ++i)
        parts[i] = Argument(arguments, count, i - First, parts[i]);
    double value = DT::MakeDate(DT::Day(u), DT::MakeTime(parts[0], parts[1], parts[2], parts[3]));
    if (Local)
        value = DT::UTC(value);
    return Store(status, context, object, DT::TimeClip(value));
}

// Date setters: the arguments give the components from First on of
// (year, month, date).
template <int First, bool Local>
RKScriptStatus& DateSetterMethod(RKScriptStatus& status, RKScriptExecutionContext* context,
                                 RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue)
{
    RKScriptObject* object = DateThis(thisValue);
    const double t = TimeOf(object);
    const double u = Local ? DT::LocalTime(t) : t;
    double parts[3] = {DT::YearFromTime(u), DT::MonthFromTime(u), DT::DateFromTime(u)};
    parts[First] = Argument(arguments, count, 0, NaN);
    for (int i = First + 1; i < 3; ++i)
        parts[i] = Argument(arguments, count, i - First, parts[i]);
    double value = DT::MakeDate(DT::MakeDay(parts[0], parts[1], parts[2]), DT::TimeWithinDay(u));
    if (Local)
        value = DT::UTC(value);
    return Store(status, context, object, DT::TimeClip(value));
}

double Year(double t) { return DT::YearFromTime(t); }
double Month(double t) { return DT::MonthFromTime(t); }
double Date(double t) { return DT::DateFromTime(t); }
double WeekDay(double t) { return DT::WeekDay(t); }
double Hours(double t) { return DT::HourFromTime(t); }
double Minutes(double t) { return DT::MinFromTime(t); }
double Seconds(double t) { return DT::SecFromTime(t); }
double Milliseconds(double t) { return DT::MsFromTime(t); }

}

RKScriptStandardDatePrototype::RKScriptStandardDatePrototype()
    : m_primitive(RKScriptValue(std::numeric_limits<double>::quiet_NaN()))
{
    // One table for every run: the rows never change, a change gives the
    // object a copy of its own.
    static const RKScriptMethodTable* const shared = [] {
        auto* table = new RKScriptMethodTable;
        table->FindOrAdd("toString") = DateToStringMethod;
        table->FindOrAdd("valueOf") = DateValueOfMethod;
        table->FindOrAdd("getTime") = DateValueOfMethod;
        table->FindOrAdd("getFullYear") = GetterMethod<Year, true>;
        table->FindOrAdd("getUTCFullYear") = GetterMethod<Year, false>;
        table->FindOrAdd("getMonth") = GetterMethod<Month, true>;
        table->FindOrAdd("getUTCMonth") = GetterMethod<Month, false>;
        table->FindOrAdd("getDate") = GetterMethod<Date, true>;
        table->FindOrAdd("getUTCDate") = GetterMethod<Date, false>;
        table->FindOrAdd("getDay") = GetterMethod<WeekDay, true>;
        table->FindOrAdd("getUTCDay") = GetterMethod<WeekDay, false>;
        table->FindOrAdd("getHours") = GetterMethod<Hours, true>;
        table->FindOrAdd("getUTCHours") = GetterMethod<Hours, false>;
        table->FindOrAdd("getMinutes") = GetterMethod<Minutes, true>;
        table->FindOrAdd("getUTCMinutes") = GetterMethod<Minutes, false>;
        table->FindOrAdd("getSeconds") = GetterMethod<Seconds, true>;
        table->FindOrAdd("getUTCSeconds") = GetterMethod<Seconds, false>;
        table->FindOrAdd("getMilliseconds") = GetterMethod<Milliseconds, true>;
        table->FindOrAdd("getUTCMilliseconds") = GetterMethod<Milliseconds, false>;
        table->FindOrAdd("getTimezoneOffset") = TimezoneOffsetMethod;
        table->FindOrAdd("setTime") = SetTimeMethod;
        table->FindOrAdd("setMilliseconds") = TimeSetterMethod<3, true>;
        table->FindOrAdd("setUTCMilliseconds") = TimeSetterMethod<3, false>;
        table->FindOrAdd("setSeconds") = TimeSetterMethod<2, true>;
        table->FindOrAdd("setUTCSeconds") = TimeSetterMethod<2, false>;
        table->FindOrAdd("setMinutes") = TimeSetterMethod<1, true>;
        table->FindOrAdd("setUTCMinutes") = TimeSetterMethod<1, false>;
        table->FindOrAdd("setHours") = TimeSetterMethod<0, true>;
        table->FindOrAdd("setUTCHours") = TimeSetterMethod<0, false>;
        table->FindOrAdd("setDate") = DateSetterMethod<2, true>;
        table->FindOrAdd("setUTCDate") = DateSetterMethod<2, false>;
        table->FindOrAdd("setMonth") = DateSetterMethod<1, true>;
        table->FindOrAdd("setUTCMonth") = DateSetterMethod<1, false>;
        table->FindOrAdd("setFullYear") = DateSetterMethod<0, true>;
        table->FindOrAdd("setUTCFullYear") = DateSetterMethod<0, false>;
        table->FindOrAdd("toLocaleString") = DateToStringMethod;
        table->FindOrAdd("toUTCString") = ToUTCStringMethod;
        table->FindOrAdd("toGMTString") = ToUTCStringMethod;
        return table;
    }();
    m_methods.Share(shared);
}

int32_t RKScriptStandardDatePrototype::GetObjectType()
{
    return 131;
}

const RKScriptValue* RKScriptStandardDatePrototype::GetPrimitiveValue()
{
    return &m_primitive;
}

void RKScriptStandardDatePrototype::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutConstructor(set->GetDateConstructor(), 0);
    RKScriptBuiltInObject::Initialise();
}

#include "script/RKScriptStandardMathObject.h"

#include <cmath>
#include <limits>

#include "rklib2/RKUtil2/RKRand.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptStandardObjects.h"

namespace {

// NaN, as the logarithm of -1 gives it.
double NotANumber()
{
    return std::numeric_limits<double>::quiet_NaN();
}

using Unary = double (*)(double);
using Binary = double (*)(double, double);

RKScriptStatus& MathReturnNumber(RKScriptStatus& status, RKScriptExecutionContext* context, double value)
{
    return RKScriptNativeReturn(status, context, RKScriptValue(value));
}

// One-argument methods: NaN without an argument; the argument is converted
// in place, further ones are left alone.
template <Unary F>
RKScriptStatus& UnaryMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                            int32_t count, const RKScriptValue&)
{
    if (count < 1)
        return MathReturnNumber(status, context, NotANumber());
    arguments[0].ConvertToNumber();
    return MathReturnNumber(status, context, F(arguments[0].GetNumber()));
}

template <Binary F>
RKScriptStatus& BinaryMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                             int32_t count, const RKScriptValue&)
{
    if (count < 2)
        return MathReturnNumber(status, context, NotANumber());
    arguments[0].ConvertToNumber();
    arguments[1].ConvertToNumber();
    return MathReturnNumber(status, context, F(arguments[0].GetNumber(), arguments[1].GetNumber()));
}

double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
// A comparison with NaN is false, so the second argument wins.
double Max(double x, double y) { return x > y ? x : y; }
double Min(double x, double y) { return x < y ? x : y; }
double Pow(double x, double y) { return std::pow(x, y); }
double Round(double x) { return std::floor(x + 0.5); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }
double Log10(double x) { return std::log10(x); }

RKScriptStatus& RandomMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                             const RKScriptValue&)
{
    // The process's shared generator, which the player seeds at start-up.
    return MathReturnNumber(status, context, RKRand() / 32768.0);
}

}

RKScriptStandardMathObject::RKScriptStandardMathObject() : RKScriptBuiltInObject(true)
{
    // One table for every run: the rows never change, a change gives the
    // object a copy of its own.
    static const RKScriptMethodTable* const shared = [] {
        auto* table = new RKScriptMethodTable;
        table->FindOrAdd("abs") = UnaryMethod<Abs>;
        table->FindOrAdd("acos") = UnaryMethod<Acos>;
        table->FindOrAdd("asin") = UnaryMethod<Asin>;
        table->FindOrAdd("atan") = UnaryMethod<Atan>;
        table->FindOrAdd("atan2") = BinaryMethod<Atan2>;
        table->FindOrAdd("ceil") = UnaryMethod<Ceil>;
        table->FindOrAdd("cos") = UnaryMethod<Cos>;
        table->FindOrAdd("exp") = UnaryMethod<Exp>;
        table->FindOrAdd("floor") = UnaryMethod<Floor>;
        table->FindOrAdd("log") = UnaryMethod<Log>;
        table->FindOrAdd("max") = BinaryMethod<Max>;
        table->FindOrAdd("min") = BinaryMethod<Min>;
        table->FindOrAdd("pow") = BinaryMethod<Pow>;
        table->FindOrAdd("random") = RandomMethod;
        table->FindOrAdd("round") = UnaryMethod<Round>;
        table->FindOrAdd("sin") = UnaryMethod<Sin>;
        table->FindOrAdd("sqrt") = UnaryMethod<Sqrt>;
        table->FindOrAdd("tan") = UnaryMethod<Tan>;
        table->FindOrAdd("log10") = UnaryMethod<Log10>;
        return table;
    }();
    m_methods.Share(shared);
}

RKScriptObject* RKScriptStandardMathObject::GetPrototype()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetObjectPrototype() : nullptr;
}

int32_t RKScriptStandardMathObject::GetObjectType()
{
    return 19;
}

void RKScriptStandardMathObject::Initialise()
{
    const int32_t fixed = RKScriptAttributeReadOnly | RKScriptAttributeDontEnum | RKScriptAttributeDontDelete;
    const struct {
        const char* name;
        double value;
    } constants[] = {
        {"E", std::exp(1.0)},
        {"LN10", std::log(10.0)},
        {"LN2", std::log(2.0)},
        {"LOG2E", 1 / std::log(2.0)},
        {"LOG10E", 1 / std::log(10.0)},
        {"PI", std::atan2(0.0, -1.0)},
        {"SQRT1_2", std::sqrt(0.5)},
        {"SQRT2", std::sqrt(2.0)},
    };
    for (const auto& constant : constants) {
        RKScriptValue value(constant.value);
        value.SetAttributes(fixed);
        Put(constant.name, value);
    }
    RKScriptBuiltInObject::Initialise();
}

void RKScriptStandardMathObject::FinalRelease()
{
}

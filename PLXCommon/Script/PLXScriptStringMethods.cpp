#include "PLXCommon/Script/PLXScriptStringMethods.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "script/RKScriptBuiltInFunction.h"
#include "script/RKScriptObject.h"

namespace PLXScriptStringMethodsDetail {

using PLXScriptMethodReply::Answer;

std::string Text(const RKScriptValue& value)
{
    RKString text;
    value.ToString(text);
    return std::string(text.GetText(), size_t(text.GetLength()));
}

RKScriptValue TextValue(const std::string& text)
{
    return RKScriptValue(text.c_str(), int32_t(text.size()));
}

RKScriptStatus& Undefined(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    return Answer(status, context, RKScriptValue());
}

std::string Lower(std::string text)
{
    RKString s(text.c_str(), int32_t(text.size()));
    s.MakeLower();
    return std::string(s.GetText(), size_t(s.GetLength()));
}

std::string Upper(std::string text)
{
    RKString s(text.c_str(), int32_t(text.size()));
    s.MakeUpper();
    return std::string(s.GetText(), size_t(s.GetLength()));
}

int64_t Clamp(int64_t v, int64_t low, int64_t high)
{
    return v < low ? low : (v > high ? high : v);
}

#define PLX_STRING_METHOD(name)                                                                                      \
    RKScriptStatus& name(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,           \
                         int32_t count, const RKScriptValue&)

PLX_STRING_METHOD(Left)
{
    if (count < 2)
        return Undefined(status, context);
    const std::string t = Text(args[0]);
    const int64_t n = Clamp(args[1].ToInteger(), 0, int64_t(t.size()));
    return Answer(status, context, TextValue(t.substr(0, size_t(n))));
}

PLX_STRING_METHOD(Mid)
{
    if (count < 2)
        return Undefined(status, context);
    const std::string t = Text(args[0]);
    const int64_t length = int64_t(t.size());
    const int64_t start = Clamp(args[1].ToInteger(), 1, length + 1);
    int64_t n = count > 2 ? int64_t(args[2].ToInteger()) : length - start + 1;
    if (n < 0)
        n = 0;
    if (start + n > length + 1)
        n = length - start + 1;
    return Answer(status, context, TextValue(t.substr(size_t(start - 1), size_t(n))));
}

PLX_STRING_METHOD(Right)
{
    if (count < 2)
        return Undefined(status, context);
    const std::string t = Text(args[0]);
    const int64_t n = Clamp(args[1].ToInteger(), 0, int64_t(t.size()));
    return Answer(status, context, TextValue(t.substr(t.size() - size_t(n))));
}

PLX_STRING_METHOD(ToUpper)
{
    if (count < 1)
        return Undefined(status, context);
    return Answer(status, context, TextValue(Upper(Text(args[0]))));
}

PLX_STRING_METHOD(ToLower)
{
    if (count < 1)
        return Undefined(status, context);
    return Answer(status, context, TextValue(Lower(Text(args[0]))));
}

PLX_STRING_METHOD(Length)
{
    if (count < 1)
        return Undefined(status, context);
    return Answer(status, context, RKScriptValue(double(Text(args[0]).size())));
}

PLX_STRING_METHOD(Contains)
{
    if (count < 2)
        return Undefined(status, context);
    std::string t = Text(args[0]), part = Text(args[1]);
    if (count > 2 && args[2].ToBoolean()) {
        t = Lower(t);
        part = Lower(part);
    }
    RKScriptValue found;
    found.SetBoolean(t.find(part) != std::string::npos);
    return Answer(status, context, found);
}

PLX_STRING_METHOD(Word)
{
    if (count < 2)
        return Undefined(status, context);
    const std::string t = Text(args[0]);
    const int32_t n = args[1].ToInteger();
    const std::string separators = count > 2 ? Text(args[2]) : std::string(" ");
    std::string word;
    int32_t pieces = 0;
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && separators.find(t[i]) != std::string::npos)
            ++i;
        if (i >= t.size())
            break;
        const size_t start = i;
        while (i < t.size() && separators.find(t[i]) == std::string::npos)
            ++i;
        if (++pieces == n)
            word = t.substr(start, i - start);
    }
    if (n == -1)
        return Answer(status, context, RKScriptValue(double(pieces)));
    return Answer(status, context, TextValue(word));
}

// A decimal number of the pattern, bounded so that a long run of digits
// cannot overflow.
int32_t Digits(const std::string& p, size_t& at)
{
    int32_t v = 0;
    while (at < p.size() && p[at] >= '0' && p[at] <= '9') {
        if (v < 100000)
            v = v * 10 + (p[at] - '0');
        ++at;
    }
    return v;
}

PLX_STRING_METHOD(Format)
{
    if (count < 2)
        return Undefined(status, context);
    const std::string pattern = Text(args[0]);
    const double number = args[1].ToNumber();
    size_t at = 0;
    std::string flag;
    if (at < pattern.size() && std::string("-+0 #").find(pattern[at]) != std::string::npos)
        flag = pattern[at++];
    const int32_t width = Digits(pattern, at);
    char format[64];
    if (at < pattern.size() && pattern[at] == '.') {
        ++at;
        const int32_t precision = Digits(pattern, at);
        std::snprintf(format, sizeof format, "%%%s%d.%df", flag.c_str(), width, precision);
    } else {
        std::snprintf(format, sizeof format, "%%%s%df", flag.c_str(), width);
    }
    char out[1024];
    const int written = std::snprintf(out, sizeof out, format, number);
    const size_t n = written < 0 ? 0 : std::min(size_t(written), sizeof out - 1);
    return Answer(status, context, TextValue(std::string(out, n)));
}

PLX_STRING_METHOD(Bool)
{
    if (count < 1)
        return Undefined(status, context);
    RKScriptValue v;
    v.SetBoolean(args[0].ToBoolean());
    return Answer(status, context, v);
}

PLX_STRING_METHOD(Integer)
{
    if (count < 1)
        return Undefined(status, context);
    return Answer(status, context, RKScriptValue(double(args[0].ToInteger())));
}

PLX_STRING_METHOD(Number)
{
    if (count < 1)
        return Undefined(status, context);
    return Answer(status, context, RKScriptValue(args[0].ToNumber()));
}

PLX_STRING_METHOD(String)
{
    if (count < 1)
        return Undefined(status, context);
    return Answer(status, context, TextValue(Text(args[0])));
}

PLX_STRING_METHOD(Random)
{
    if (count < 1)
        return Undefined(status, context);
    const int32_t n = args[0].ToInteger();
    // No modulo by 0: 0 then.
    const int32_t value = n == 0 ? 0 : RKRand() % n;
    return Answer(status, context, RKScriptValue(double(value)));
}

#undef PLX_STRING_METHOD

} // namespace PLXScriptStringMethodsDetail

const PLXScriptMethodEntry PLXScriptStringMethods::MethodTable[] = {
    {"left", PLXScriptStringMethodsDetail::Left, 1, 259},
    {"mid", PLXScriptStringMethodsDetail::Mid, 1, 563},
    {"right", PLXScriptStringMethodsDetail::Right, 1, 260},
    {"toupper", PLXScriptStringMethodsDetail::ToUpper, 1, 262},
    {"tolower", PLXScriptStringMethodsDetail::ToLower, 1, 263},
    {"length", PLXScriptStringMethodsDetail::Length, 1, 264},
    {"contains", PLXScriptStringMethodsDetail::Contains, 1, 265},
    {"word", PLXScriptStringMethodsDetail::Word, 1, 266},
    {"format", PLXScriptStringMethodsDetail::Format, 1, 267},
    {"bool", PLXScriptStringMethodsDetail::Bool, 1, 268},
    {"integer", PLXScriptStringMethodsDetail::Integer, 1, 269},
    {"number", PLXScriptStringMethodsDetail::Number, 1, 270},
    {"string", PLXScriptStringMethodsDetail::String, 1, 271},
    {"random", PLXScriptStringMethodsDetail::Random, 1, 272},
    {nullptr, nullptr, 0, 0},
};

void PLXScriptStringMethods::InstallOn(RKScriptObject* object)
{
    if (!object)
        return;
    for (const PLXScriptMethodEntry* row = MethodTable; row->name; ++row)
        object->PutDirect(RKString(row->name), RKScriptValue(new RKScriptBuiltInFunction(row->callback)));
}

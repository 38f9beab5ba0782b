#include "script/RKScriptGlobalObject.h"

#include <cmath>
#include <cstring>
#include <string>

#include "script/RKScriptConstant.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptLexer.h"
#include "script/RKScriptNumberText.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStackGuard.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptValue.h"

namespace {

RKScriptStatementPosition* MakeEvalRecord()
{
    return new RKScriptGlobalObject::EvalStatementPosition();
}

RKScriptStatus& Return(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& value)
{
    context->SetReturnValue(value);
    status.Set(RKScriptStatusReturn);
    return status;
}

// The first argument as text, "undefined" without one.
RKString ArgumentText(RKScriptValue* arguments, int32_t count)
{
    if (count < 1)
        return RKString("undefined");
    arguments[0].ConvertToString();
    return RKString(arguments[0].GetStringBuffer(), arguments[0].GetStringLength());
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

RKScriptStatus& Eval(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                     int32_t count, const RKScriptValue&)
{
    auto* record = dynamic_cast<RKScriptGlobalObject::EvalStatementPosition*>(context->GetCallPosition(MakeEvalRecord));
    if (!record)
        throw new RKScriptRuntimeException(RKScriptErrorEvalRecord);
    if (count < 1) {
        context->ClearReturnValue();
        context->PopStatementPosition(nullptr);
        status.Set(RKScriptStatusReturn);
        return status;
    }
    if (arguments[0].GetKind() != RKScriptKindString) {
        RKScriptValue value(arguments[0]);
        context->PopStatementPosition(nullptr);
        return Return(status, context, value);
    }
    if (!record->parser) {
        // Eval code that evals itself recurses without any call.
        RKScriptStackGuard::Check();
        record->parser = new RKScriptParser("Eval Code");
        RKString report;
        if (!record->parser->Parse(arguments[0].GetStringBuffer(), report, -1))
            throw new RKScriptRuntimeException(RKScriptErrorEvalParse);
    }
    if (!record->context)
        record->context = context->GetSession()->CreateEvalContext(context, record->parser->GetStatementList());
    const int32_t result = RKScriptExecutionContext::RunCallee(record->context);
    if (result == RKScriptStatusSuspended) {
        status.Set(RKScriptStatusSuspended);
        return status;
    }
    if (result == RKScriptStatusNormal)
        context->SetReturnValue(record->context->GetReturnValue());
    else
        context->ClearReturnValue();
    context->PopStatementPosition(nullptr);
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& ParseInt(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue&)
{
    RKString text = ArgumentText(arguments, count);
    const char* p = text.GetText();
    while (IsBlank(*p))
        ++p;
    double sign = 1;
    if (*p == '-')
        sign = -1;
    if (*p == '-' || *p == '+')
        ++p;
    int32_t radix = 0;
    if (count > 1) {
        radix = arguments[1].ToInt32();
        if (radix != 0 && (radix < 2 || radix > 36))
            return Return(status, context, RKScriptValue(std::nan("")));
    }
    if (radix == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
    } else if (radix == 0) {
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            radix = 16;
            p += 2;
        } else if (p[0] == '0') {
            radix = 8;
        } else {
            radix = 10;
        }
    }
    double value = 0;
    for (;; ++p) {
        int digit;
        char c = *p;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        else
            break;
        if (digit >= radix)
            break;
        value = value * radix + digit;
    }
    return Return(status, context, RKScriptValue(sign * value));
}

RKScriptStatus& ParseFloat(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                           int32_t count, const RKScriptValue&)
{
    RKString text = ArgumentText(arguments, count);
    const char* p = text.GetText();
    while (IsBlank(*p))
        ++p;
    // Only the first token counts. It ends before the first white space
    // (a string or comment reaching past it is no number either), so the
    // lexer is given the text up to there, and never more than a number
    // literal could sensibly be.
    size_t length = 0;
    while (length < 1024 && p[length] && static_cast<unsigned char>(p[length]) > ' ')
        ++length;
    std::string head(p, length);
    RKScriptLexer lexer;
    RKArray<int32_t, 10> codes;
    RKArray<int32_t, 10> ends;
    RKArray<RKScriptTreeElement*, 10> values;
    bool inComment = false;
    lexer.Tokenise(head.c_str(), codes, ends, values, inComment);
    double number = std::nan("");
    if (codes.GetSize() > 0 && codes.GetAt(0) == RKScriptTokenLiteral) {
        auto* constant = dynamic_cast<RKScriptConstant*>(values.GetAt(0));
        if (constant && constant->GetValue().IsNumber())
            number = constant->GetValue().GetNumber();
    }
    for (int32_t i = 0; i < values.GetSize(); ++i)
        delete values.GetAt(i);
    return Return(status, context, RKScriptValue(number));
}

RKScriptStatus& Escape(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                       int32_t count, const RKScriptValue&)
{
    static const char kHex[] = "0123456789abcdef";
    RKString text = ArgumentText(arguments, count);
    std::string out;
    out.reserve(static_cast<size_t>(text.GetLength()) * 3);
    for (const char* p = text.GetText(); *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' ||
                     c == '*' || c == '_' || c == '+' || c == '-' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return Return(status, context, RKScriptValue(out.c_str(), static_cast<int32_t>(out.size())));
}

RKScriptStatus& Unescape(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue&)
{
    RKString text = ArgumentText(arguments, count);
    const char* p = text.GetText();
    std::string out;
    out.reserve(static_cast<size_t>(text.GetLength()));
    while (*p) {
        if (p[0] == '%' && RKHexDigitValue(p[1]) >= 0 && RKHexDigitValue(p[2]) >= 0) {
            out += static_cast<char>(RKHexDigitValue(p[1]) * 16 + RKHexDigitValue(p[2]));
            p += 3;
        } else if (p[0] == '%' && p[1] == 'u' && RKHexDigitValue(p[2]) >= 0 && RKHexDigitValue(p[3]) >= 0 &&
                   RKHexDigitValue(p[4]) >= 0 && RKHexDigitValue(p[5]) >= 0) {
            if (p[2] == '0' && p[3] == '0')
                out += static_cast<char>(RKHexDigitValue(p[4]) * 16 + RKHexDigitValue(p[5]));
            else
                out += '#';
            p += 6;
        } else {
            out += *p++;
        }
    }
    // Text ends at a NUL byte, as every script text does.
    return Return(status, context, RKScriptValue(out.c_str(), -1));
}

RKScriptStatus& IsNan(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                      int32_t count, const RKScriptValue&)
{
    bool result = false;
    if (count > 0) {
        arguments[0].ConvertToNumber();
        result = std::isnan(arguments[0].GetNumber());
    }
    return Return(status, context, RKScriptValue::MakeBoolean(result));
}

RKScriptStatus& IsFinite(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue&)
{
    bool result = false;
    if (count > 0) {
        arguments[0].ConvertToNumber();
        result = std::isfinite(arguments[0].GetNumber());
    }
    return Return(status, context, RKScriptValue::MakeBoolean(result));
}

RKScriptStatus& Wait(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                     int32_t count, const RKScriptValue&)
{
    RKScriptExecutionContext::IntegerStatementPosition* record = context->GetIntegerPosition(nullptr);
    if (!record)
        throw new RKScriptRuntimeException(RKScriptErrorInternal);
    if (record->index == -1) {
        double seconds = 0;
        if (count > 0) {
            arguments[0].ConvertToNumber();
            seconds = arguments[0].GetNumber();
        }
        // Milliseconds as an unsigned 32-bit count; NaN and negative waits
        // are no wait, and the longest is the counter's range.
        double milliseconds = std::trunc(seconds * 1000.0);
        uint32_t duration = 0;
        if (milliseconds >= 4294967295.0)
            duration = 0xFFFFFFFFu;
        else if (milliseconds > 0)
            duration = static_cast<uint32_t>(milliseconds);
        context->GetSession()->SetWaitTime(duration);
        record->index = 1;
        context->ClearReturnValue();
        status.Set(RKScriptStatusSuspended);
        return status;
    }
    context->PopStatementPosition(nullptr);
    context->ClearReturnValue();
    status.Set(RKScriptStatusNormal);
    return status;
}

}

RKScriptGlobalObject::EvalStatementPosition::~EvalStatementPosition()
{
    delete context;
    delete parser;
}

const RKScriptMethodTable* RKScriptGlobalObject::GetGlobalFunctions()
{
    // Made once and never changed: every scope reads it until it adds a method.
    static const RKScriptMethodTable* const functions = [] {
        auto* table = new RKScriptMethodTable;
        table->FindOrAdd("eval") = Eval;
        table->FindOrAdd("parseInt") = ParseInt;
        table->FindOrAdd("parseFloat") = ParseFloat;
        table->FindOrAdd("escape") = Escape;
        table->FindOrAdd("unescape") = Unescape;
        table->FindOrAdd("isNan") = IsNan;
        table->FindOrAdd("isFinite") = IsFinite;
        table->FindOrAdd("wait") = Wait;
        return table;
    }();
    return functions;
}

RKScriptGlobalObject::RKScriptGlobalObject(bool registerNow) : RKScriptBuiltInObject(registerNow)
{
    m_methods.Share(GetGlobalFunctions());
}

RKScriptGlobalObject::~RKScriptGlobalObject()
{
    try {
        ClearProperties();
    } catch (...) {
    }
}

int32_t RKScriptGlobalObject::GetObjectType()
{
    return RKScriptFamilyGlobal;
}

void RKScriptGlobalObject::Initialise()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    if (!set)
        return;
    struct Entry {
        const char* name;
        RKScriptObject* object;
    };
    const Entry entries[] = {
        {"Object", set->GetObjectConstructor()},   {"Function", set->GetFunctionConstructor()},
        {"Array", set->GetArrayConstructor()},     {"String", set->GetStringConstructor()},
        {"Boolean", set->GetBooleanConstructor()}, {"Number", set->GetNumberConstructor()},
        {"Date", set->GetDateConstructor()},       {"Math", set->GetMathObject()},
        {"Debug", set->GetDebugObject()},
    };
    for (const Entry& entry : entries) {
        if (!entry.object)
            continue;
        RKScriptValue value(entry.object);
        value.SetAttributes(RKScriptAttributeDontEnum);
        Put(entry.name, value);
    }
}

void RKScriptGlobalObject::ClearProperties()
{
    RKScriptBuiltInObject::ClearProperties();
}

void RKScriptGlobalObject::FinalRelease()
{
}

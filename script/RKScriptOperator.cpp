#include "script/RKScriptOperator.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptValue.h"
#include "script/RKScriptVisitor.h"

namespace {
struct OperatorInfo {
    const char* symbol;
    int32_t type;
    int32_t compoundBase;
};

const OperatorInfo kOperators[RKScriptOpCodeCount] = {
    {"+", RKScriptOperatorPrefix, -1},    {"-", RKScriptOperatorPrefix, -1},    {"+", RKScriptOperatorBinary, -1},
    {"-", RKScriptOperatorBinary, -1},    {"*", RKScriptOperatorBinary, -1},    {"/", RKScriptOperatorBinary, -1},
    {"%", RKScriptOperatorBinary, -1},    {"==", RKScriptOperatorBinary, -1},   {"!=", RKScriptOperatorBinary, -1},
    {"<", RKScriptOperatorBinary, -1},    {"<=", RKScriptOperatorBinary, -1},   {">", RKScriptOperatorBinary, -1},
    {">=", RKScriptOperatorBinary, -1},   {"||", RKScriptOperatorBinary, -1},   {"&&", RKScriptOperatorBinary, -1},
    {"!", RKScriptOperatorPrefix, -1},    {"~", RKScriptOperatorPrefix, -1},    {"&", RKScriptOperatorBinary, -1},
    {"^", RKScriptOperatorBinary, -1},    {"|", RKScriptOperatorBinary, -1},    {"<<", RKScriptOperatorBinary, -1},
    {">>", RKScriptOperatorBinary, -1},   {">>>", RKScriptOperatorBinary, -1},  {"=", RKScriptOperatorBinary, -1},
    {"+=", RKScriptOperatorBinary, RKScriptOpAdd},
    {"-=", RKScriptOperatorBinary, RKScriptOpSubtract},
    {"*=", RKScriptOperatorBinary, RKScriptOpMultiply},
    {"/=", RKScriptOperatorBinary, RKScriptOpDivide},
    {"&=", RKScriptOperatorBinary, RKScriptOpBitAnd},
    {"|=", RKScriptOperatorBinary, RKScriptOpBitOr},
    {"^=", RKScriptOperatorBinary, RKScriptOpBitXor},
    {"%=", RKScriptOperatorBinary, RKScriptOpModulo},
    {"<<=", RKScriptOperatorBinary, RKScriptOpShiftLeft},
    {">>=", RKScriptOperatorBinary, RKScriptOpShiftRight},
    {">>>=", RKScriptOperatorBinary, RKScriptOpShiftRightUnsigned},
    {"delete", RKScriptOperatorPrefix, -1}, {"void", RKScriptOperatorPrefix, -1}, {"typeof", RKScriptOperatorPrefix, -1},
    {",", RKScriptOperatorBinary, -1},    {"++", RKScriptOperatorPostfix, -1},  {"++", RKScriptOperatorPrefix, -1},
    {"--", RKScriptOperatorPostfix, -1},  {"--", RKScriptOperatorPrefix, -1},   {"===", RKScriptOperatorBinary, -1},
    {"!==", RKScriptOperatorBinary, -1},
};

bool IsSuspended(const RKScriptStatus& status)
{
    return status.Is(RKScriptStatusSuspended);
}

// Concatenates two strings into the left one.
void Concatenate(RKScriptValue& left, const RKScriptValue& right)
{
    int32_t a = left.GetStringLength();
    int32_t b = right.GetStringLength();
    RKScriptValue::CheckStringLength(static_cast<int64_t>(a) + b);
    char* buffer = RKScriptValue::NewStringBuffer(a + b);
    std::memcpy(buffer, left.GetStringBuffer(), static_cast<size_t>(a));
    std::memcpy(buffer + a, right.GetStringBuffer(), static_cast<size_t>(b));
    left.AttachString(buffer, a + b);
}

const char* TypeOfText(const RKScriptValue& value)
{
    switch (value.GetKind()) {
    case RKScriptKindUndefined:
        return "undefined";
    case RKScriptKindNull:
        return "object";
    case RKScriptKindBoolean:
        return "boolean";
    case RKScriptKindNumber:
        return "number";
    case RKScriptKindString:
        return "string";
    case RKScriptKindObject: {
        RKScriptObject* object = value.GetObject();
        if (!object)
            return "undefined";
        return RKScriptObjectIsFunction(object) ? "function" : "object";
    }
    default:
        return "";
    }
}
}

RKScriptOperator::RKScriptOperator(int32_t code, RKScriptExpression* first, RKScriptExpression* second)
    : m_code(code), m_first(first), m_second(second)
{
    // The next link of a chain counts as deep as this one.
    if (RKScriptOperator* link = IsChainCode(code) ? AsChainLink(first) : nullptr)
        RaiseDepth(link->GetDepth());
    else
        AddChildDepth(first);
    AddChildDepth(second);
}

RKScriptOperator::~RKScriptOperator()
{
    // Links of a chain are unhooked and deleted one by one.
    RKScriptExpression* first = m_first;
    while (RKScriptOperator* link = AsChainLink(first)) {
        first = link->m_first;
        link->m_first = nullptr;
        delete link;
    }
    RKScriptDeleteNode(first);
    RKScriptDeleteNode(m_second);
}

bool RKScriptOperator::IsChainCode(int32_t code)
{
    return (code >= RKScriptOpAdd && code <= RKScriptOpLogicalAnd) ||
           (code >= RKScriptOpBitAnd && code <= RKScriptOpShiftRightUnsigned) || code == RKScriptOpStrictEqual ||
           code == RKScriptOpStrictNotEqual;
}

RKScriptOperator* RKScriptOperator::AsChainLink(RKScriptExpression* expression)
{
    auto* node = dynamic_cast<RKScriptOperator*>(expression);
    return node && IsChainCode(node->m_code) && node->m_second ? node : nullptr;
}

void RKScriptOperator::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitOperator(this);
}

const char* RKScriptOperator::GetSymbol(int32_t code)
{
    return code >= 0 && code < RKScriptOpCodeCount ? kOperators[code].symbol : "Undefined";
}

int32_t RKScriptOperator::GetArgumentType(int32_t code)
{
    return code >= 0 && code < RKScriptOpCodeCount ? kOperators[code].type : RKScriptOperatorBinary;
}

const char* RKScriptOperator::GetArgumentTypeText(int32_t type)
{
    switch (type) {
    case RKScriptOperatorPrefix:
        return "Unary Prefix";
    case RKScriptOperatorPostfix:
        return "Unary Postfix";
    default:
        return "Binary";
    }
}

int32_t RKScriptOperator::GetCompoundBase(int32_t code)
{
    return code >= 0 && code < RKScriptOpCodeCount ? kOperators[code].compoundBase : -1;
}

void RKScriptOperator::Dump(int32_t level)
{
    // Down a chain's links, then each link's second operand on the way back.
    std::vector<RKScriptOperator*> links;
    RKScriptOperator* node = this;
    for (;;) {
        RKScriptDebugLog(node, level + static_cast<int32_t>(links.size()),
                         "RKScriptOperator: Symbol: %s ArguementType: %s\n", GetSymbol(node->m_code),
                         GetArgumentTypeText(GetArgumentType(node->m_code)));
        links.push_back(node);
        RKScriptOperator* next = IsChainCode(node->m_code) ? AsChainLink(node->m_first) : nullptr;
        if (!next)
            break;
        node = next;
    }
    if (node->m_first)
        node->m_first->Dump(level + static_cast<int32_t>(links.size()));
    for (size_t i = links.size(); i-- > 0;)
        if (GetArgumentType(links[i]->m_code) == RKScriptOperatorBinary && links[i]->m_second)
            links[i]->m_second->Dump(level + static_cast<int32_t>(i) + 1);
}

RKScriptStatus& RKScriptOperator::EvaluateFirstOperand(RKScriptStatus& status, RKScriptValue& result,
                                                       RKScriptExecutionContext* context)
{
    RKScriptExecutionContext::IntegerStatementPosition* record = context->GetIntegerPosition(this);
    if (!record)
        throw new RKScriptRuntimeException(RKScriptErrorInternal, this);
    if (record->index == 1) {
        result.Assign(record->value);
        status.Set(RKScriptStatusNormal);
        return status;
    }
    if (!m_first) {
        result.SetUndefined();
        status.Set(RKScriptStatusNormal);
        return status;
    }
    m_first->Evaluate(status, result, context);
    if (status.Is(RKScriptStatusNormal)) {
        record->value.Assign(result);
        record->index = 1;
    } else if (IsSuspended(status)) {
        record->index = 0;
    } else {
        status.Set(RKScriptStatusNormal);
    }
    return status;
}

RKScriptStatus& RKScriptOperator::EvaluateSecondOperand(RKScriptStatus& status, RKScriptValue& result,
                                                        RKScriptExecutionContext* context)
{
    if (!context->GetIntegerPosition(this))
        throw new RKScriptRuntimeException(RKScriptErrorInternal, this);
    if (!m_second) {
        result.SetUndefined();
        status.Set(RKScriptStatusNormal);
        return status;
    }
    return m_second->Evaluate(status, result, context);
}

RKScriptStatus& RKScriptOperator::Evaluate(RKScriptStatus& status, RKScriptValue& result,
                                           RKScriptExecutionContext* context)
{
    if (IsChainCode(m_code) && AsChainLink(m_first))
        return EvaluateChain(status, result, context);
    Rule(m_code, status, result, context);
    if (status.Is(RKScriptStatusNormal))
        context->PopStatementPosition(this);
    return status;
}

// The links run innermost first; each link's first operand value is put in
// its record before its rule runs, as the recursive walk would have left it,
// so the rule takes it from there and a suspension resumes the same way.
RKScriptStatus& RKScriptOperator::EvaluateChain(RKScriptStatus& status, RKScriptValue& result,
                                                RKScriptExecutionContext* context)
{
    std::vector<RKScriptOperator*> links;
    for (RKScriptOperator* node = this; node; node = AsChainLink(node->m_first))
        links.push_back(node);
    std::vector<RKScriptExecutionContext::IntegerStatementPosition*> records;
    // A link whose first operand is done ends the walk down: those below it
    // finished before the suspension.
    size_t slot = SIZE_MAX;
    for (RKScriptOperator* link : links) {
        records.push_back(context->GetChainPosition(slot, link));
        if (records.back()->index == 1)
            break;
    }
    for (size_t i = records.size(); i-- > 0;) {
        RKScriptOperator* link = links[i];
        link->Rule(link->m_code, status, result, context);
        if (!status.Is(RKScriptStatusNormal))
            return status;
        context->PopStatementPosition(link);
        if (i > 0) {
            records[i - 1]->value.Assign(result);
            records[i - 1]->index = 1;
        }
    }
    return status;
}

RKScriptStatus& RKScriptOperator::Rule(int32_t code, RKScriptStatus& status, RKScriptValue& result,
                                       RKScriptExecutionContext* context)
{
    // Evaluates the first operand into the result and dereferences it.
    auto first = [&]() -> bool {
        EvaluateFirstOperand(status, result, context);
        if (IsSuspended(status))
            return false;
        result.Dereference(context);
        return true;
    };
    // Evaluates the second operand into a value and dereferences it.
    auto second = [&](RKScriptValue& value) -> bool {
        EvaluateSecondOperand(status, value, context);
        if (IsSuspended(status))
            return false;
        value.Dereference(context);
        status.Set(RKScriptStatusNormal);
        return true;
    };

    RKScriptValue right;
    switch (code) {
    case RKScriptOpUnaryPlus:
        if (!first())
            return status;
        result.ConvertToNumber();
        break;
    case RKScriptOpNegate:
        if (!first())
            return status;
        result.ConvertToNumber();
        if (!std::isnan(result.GetNumber()))
            result.SetNumber(-result.GetNumber());
        break;
    case RKScriptOpAdd:
        if (!first() || !second(right))
            return status;
        result.ConvertToPrimitive(RKScriptHintNone);
        right.ConvertToPrimitive(RKScriptHintNone);
        if (result.IsString() || right.IsString()) {
            result.ConvertToString();
            right.ConvertToString();
            Concatenate(result, right);
        } else {
            result.ConvertToNumber();
            right.ConvertToNumber();
            result.SetNumber(result.GetNumber() + right.GetNumber());
        }
        break;
    case RKScriptOpSubtract:
    case RKScriptOpMultiply:
    case RKScriptOpDivide:
    case RKScriptOpModulo: {
        if (!first() || !second(right))
            return status;
        result.ConvertToNumber();
        right.ConvertToNumber();
        double a = result.GetNumber();
        double b = right.GetNumber();
        double value = code == RKScriptOpSubtract   ? a - b
                       : code == RKScriptOpMultiply ? a * b
                       : code == RKScriptOpDivide   ? a / b
                                                    : std::fmod(a, b);
        result.SetNumber(value);
        break;
    }
    case RKScriptOpEqual:
    case RKScriptOpNotEqual: {
        if (!first() || !second(right))
            return status;
        bool equal = result.LooseEquals(right);
        result.SetBoolean(code == RKScriptOpEqual ? equal : !equal);
        break;
    }
    case RKScriptOpLess:
    case RKScriptOpLessOrEqual:
    case RKScriptOpGreater:
    case RKScriptOpGreaterOrEqual: {
        if (!first() || !second(right))
            return status;
        bool outcome = code == RKScriptOpLess          ? RKScriptValue::IsLess(result, right)
                       : code == RKScriptOpLessOrEqual ? RKScriptValue::IsLessOrEqual(result, right)
                       : code == RKScriptOpGreater     ? RKScriptValue::IsGreater(result, right)
                                                       : RKScriptValue::IsGreaterOrEqual(result, right);
        result.SetBoolean(outcome);
        break;
    }
    case RKScriptOpLogicalOr:
    case RKScriptOpLogicalAnd: {
        if (!first())
            return status;
        bool flag = result.ToBoolean();
        if (flag == (code == RKScriptOpLogicalAnd)) {
            if (!second(result))
                return status;
        }
        break;
    }
    case RKScriptOpLogicalNot:
        if (!first())
            return status;
        result.ConvertToBoolean();
        result.SetBoolean(!result.GetBoolean());
        break;
    case RKScriptOpBitNot:
        if (!first())
            return status;
        result.SetNumber(static_cast<double>(~result.ToInt32()));
        break;
    case RKScriptOpBitAnd:
    case RKScriptOpBitXor:
    case RKScriptOpBitOr: {
        if (!first() || !second(right))
            return status;
        int32_t a = result.ToInt32();
        int32_t b = right.ToInt32();
        int32_t value = code == RKScriptOpBitAnd ? (a & b) : code == RKScriptOpBitXor ? (a ^ b) : (a | b);
        result.SetNumber(static_cast<double>(value));
        break;
    }
    case RKScriptOpShiftLeft:
    case RKScriptOpShiftRight:
    case RKScriptOpShiftRightUnsigned: {
        if (!first() || !second(right))
            return status;
        uint32_t count = right.ToUint32() & 31;
        if (code == RKScriptOpShiftRightUnsigned) {
            uint32_t a = result.ToUint32();
            result.SetNumber(static_cast<double>(a >> count));
        } else {
            int32_t a = result.ToInt32();
            int32_t value = code == RKScriptOpShiftLeft ? static_cast<int32_t>(static_cast<uint32_t>(a) << count)
                                                        : (a >> count);
            result.SetNumber(static_cast<double>(value));
        }
        break;
    }
    case RKScriptOpAssign: {
        RKScriptValue target;
        EvaluateFirstOperand(status, target, context);
        if (IsSuspended(status))
            return status;
        if (!second(result))
            return status;
        target.PutReference(context, result);
        break;
    }
    case RKScriptOpDelete: {
        EvaluateFirstOperand(status, result, context);
        if (IsSuspended(status))
            return status;
        if (!result.IsReference())
            throw new RKScriptRuntimeException(RKScriptErrorReferenceExpected, this);
        bool deleted = true;
        if (RKScriptObject* object = result.GetReferenceObject()) {
            RKString name(result.GetReferenceName());
            deleted = object->Delete(name);
        }
        result.SetBoolean(deleted);
        break;
    }
    case RKScriptOpVoid:
        if (!first())
            return status;
        result.SetUndefined();
        break;
    case RKScriptOpTypeOf: {
        EvaluateFirstOperand(status, result, context);
        if (IsSuspended(status))
            return status;
        if (result.IsReference() && result.GetHandle() == 0) {
            result.SetString("undefined");
            break;
        }
        result.Dereference(context);
        result.SetString(TypeOfText(result));
        break;
    }
    case RKScriptOpComma: {
        RKScriptValue left;
        EvaluateFirstOperand(status, left, context);
        if (IsSuspended(status))
            return status;
        left.Dereference(context);
        if (!second(result))
            return status;
        break;
    }
    case RKScriptOpPostIncrement:
    case RKScriptOpPostDecrement:
    case RKScriptOpPreIncrement:
    case RKScriptOpPreDecrement: {
        EvaluateFirstOperand(status, result, context);
        if (IsSuspended(status))
            return status;
        RKScriptValue target(result);
        result.Dereference(context);
        result.ConvertToNumber();
        double old = result.GetNumber();
        double step = (code == RKScriptOpPostIncrement || code == RKScriptOpPreIncrement) ? 1.0 : -1.0;
        RKScriptValue stored(old + step);
        target.PutReference(context, stored);
        if (code == RKScriptOpPreIncrement || code == RKScriptOpPreDecrement)
            result.SetNumber(old + step);
        break;
    }
    case RKScriptOpStrictEqual:
    case RKScriptOpStrictNotEqual: {
        if (!first() || !second(right))
            return status;
        bool equal = result.StrictEquals(right);
        result.SetBoolean(code == RKScriptOpStrictEqual ? equal : !equal);
        break;
    }
    default: {
        int32_t base = GetCompoundBase(code);
        if (base < 0) {
            // No rule: the operands are evaluated for their effect.
            if (!first())
                return status;
            break;
        }
        RKScriptValue target;
        EvaluateFirstOperand(status, target, context);
        if (IsSuspended(status))
            return status;
        Rule(base, status, result, context);
        if (IsSuspended(status))
            return status;
        target.PutReference(context, result);
        break;
    }
    }
    status.Set(RKScriptStatusNormal);
    return status;
}

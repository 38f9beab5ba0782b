// Operators and conversions: addition and joins of texts, the binary
// operators, typeof.
#include "script/RKScriptJITExecutionContext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>

#include "script/RKScriptActivationObject.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptNumberText.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptJITSession.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStackGuard.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptStandardArrayPrototype.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptStandardObjectPrototype.h"
#include "script/RKScriptStandardStringPrototype.h"
#include "script/RKScriptJITContextParts.h"

void RKScriptJITExecutionContext::TypeOf(RKScriptValue& slot)
{
    const char* text = "";
    switch (slot.GetKind()) {
    case RKScriptKindUndefined: text = "undefined"; break;
    case RKScriptKindNull: text = "object"; break;
    case RKScriptKindBoolean: text = "boolean"; break;
    case RKScriptKindNumber: text = "number"; break;
    case RKScriptKindString: text = "string"; break;
    case RKScriptKindObject: {
        RKScriptObject* object = slot.GetObject();
        text = !object ? "undefined" : RKScriptObjectIsFunction(object) ? "function" : "object";
        break;
    }
    default: text = ""; break;
    }
    slot.SetString(text, -1);
    slot.SetAttributes(0);
}

void RKScriptJITExecutionContext::JoinInto(const RKScriptValue& left, const RKScriptValue& right, RKScriptValue& target)
{
    char leftDigits[48];
    char rightDigits[48];
    const char* a;
    const char* b;
    int32_t n;
    int32_t m;
    OperandText(left, leftDigits, a, n);
    OperandText(right, rightDigits, b, m);
    RKScriptValue::CheckStringLength(static_cast<int64_t>(n) + m);
    // A text joined with the empty one is that text, shared.
    if (m == 0 && left.GetKind() == RKScriptKindString)
        target.CopyFrom(left);
    else if (n == 0 && right.GetKind() == RKScriptKindString)
        target.CopyFrom(right);
    else
        target.AttachString(NewJoinedText(a, n, b, m), n + m);
    target.SetAttributes(0);
}

char* RKScriptJITExecutionContext::NewJoinedText(const char* left, int32_t a, const char* right, int32_t b)
{
    RKScriptValue::CheckStringLength(static_cast<int64_t>(a) + b);
    char* buffer = RKScriptValue::NewStringBuffer(a + b);
    std::memcpy(buffer, left, a);
    std::memcpy(buffer + a, right, b);
    return buffer;
}

void RKScriptJITExecutionContext::JoinTexts(RKScriptValue& left, const RKScriptValue& right)
{
    const int32_t attributes = left.GetAttributes();
    JoinInto(left, right, left);
    left.SetAttributes(attributes);
}

bool RKScriptJITExecutionContext::AppendToVariable(const Step& set, RKScriptValue& left, const RKScriptValue& right)
{
    RKScriptValue* own = set.name ? QuickFind(set).own : nullptr;
    if (!own || own->GetKind() != RKScriptKindString || own->GetAttributes() != 0 ||
        left.GetKind() != RKScriptKindString || left.GetAttributes() != 0 ||
        left.GetStringBuffer() != own->GetStringBuffer() || left.GetStringLength() != own->GetStringLength())
        return false;
    char digits[48];
    const char* text;
    int32_t length;
    OperandText(right, digits, text, length);
    RKScriptValue::CheckStringLength(static_cast<int64_t>(left.GetStringLength()) + length);
    // The operand's copy goes (the Set would drop it): the variable may
    // then be the text's only holder.
    left.SetUndefined();
    try {
        if (AppendOperand(*own, right))
            return true;
    } catch (...) {
        left.CopyFrom(*own);
        throw;
    }
    left.CopyFrom(*own);
    return false;
}

void RKScriptJITExecutionContext::Add()
{
    RKScriptValue& right = Top();
    Pop();
    RKScriptValue& left = Top();
    if (left.GetKind() == RKScriptKindNumber && right.GetKind() == RKScriptKindNumber) {
        left.SetNumber(left.GetNumber() + right.GetNumber());
        return;
    }
    if (left.GetKind() == RKScriptKindObject)
        left.ConvertToPrimitive(RKScriptHintNone);
    if (right.GetKind() == RKScriptKindObject)
        right.ConvertToPrimitive(RKScriptHintNone);
    if (JoinsAsTexts(left, right)) {
        JoinTexts(left, right);
        return;
    }
    if (left.GetKind() == RKScriptKindString || right.GetKind() == RKScriptKindString) {
        left.ConvertToString();
        right.ConvertToString();
        // The result keeps the attributes of the left operand.
        const int32_t attributes = left.GetAttributes();
        JoinInto(left, right, left);
        left.SetAttributes(attributes);
        return;
    }
    left.ConvertToNumber();
    right.ConvertToNumber();
    left.SetNumber(left.GetNumber() + right.GetNumber());
}

void RKScriptJITExecutionContext::Binary(int32_t opcode)
{
    RKScriptValue& right = Top();
    Pop();
    RKScriptValue& left = Top();
    switch (opcode) {
    case RKJIT_Subtract:
    case RKJIT_Multiply:
    case RKJIT_Divide:
    case RKJIT_Modulo:
        if (right.GetKind() != RKScriptKindNumber)
            right.ConvertToNumber();
        if (left.GetKind() != RKScriptKindNumber)
            left.ConvertToNumber();
        break;
    case RKJIT_BitAnd:
    case RKJIT_BitOr:
    case RKJIT_BitXor:
    case RKJIT_BitShiftLeft:
    case RKJIT_BitShiftRightS:
    case RKJIT_BitShiftRightUS:
        // As ToInt32 and ToUint32 convert them: the left first.
        if (left.GetKind() != RKScriptKindNumber)
            left.ConvertToNumber();
        if (right.GetKind() != RKScriptKindNumber)
            right.ConvertToNumber();
        break;
    case RKJIT_Equal:
    case RKJIT_StrictEqual:
    case RKJIT_Less:
        if (left.GetKind() != RKScriptKindNumber || right.GetKind() != RKScriptKindNumber) {
            bool r = opcode == RKJIT_Equal         ? left.LooseEquals(right)
                     : opcode == RKJIT_StrictEqual ? left.StrictEquals(right)
                                                   : RKScriptValue::IsLess(left, right);
            left.SetBoolean(r);
            left.SetAttributes(0);
            return;
        }
        break;
    default:
        return;
    }
    NumberOperation(opcode, left.GetNumber(), right.GetNumber(), left);
    left.SetAttributes(0);
}

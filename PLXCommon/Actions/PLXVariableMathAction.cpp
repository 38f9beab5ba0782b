#include "PLXCommon/Actions/PLXVariableMathAction.h"

#include <cmath>
#include <cstdio>

#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKRand.h"

namespace PLXVariableMathActionDetail {

// Widths and precisions past these could not fit the buffer anyway; the
// C library's own limit on them is lower than an int's range.
constexpr int32_t kMaxWidth = int32_t(PLXVariableMathAction::kFormatBuffer) - 1;
constexpr int32_t kMaxPrecision = int32_t(PLXVariableMathAction::kFormatBuffer) - 1;

int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

} // namespace PLXVariableMathActionDetail

PLXVariableMathAction::PLXVariableMathAction() : PLXActionListEntry(PLXObjectCode(3, 109, 0)) {}

PLXVariableMathAction::PLXVariableMathAction(const PLXObjectCode& code)
    : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXVariableMathAction::PLXVariableMathAction(const PLXVariableMathAction& other)
    : PLXActionListEntry(other), m_target(other.m_target), m_operation(other.m_operation), m_kind(other.m_kind),
      m_constant(other.m_constant), m_operand(other.m_operand), m_zeroFill(other.m_zeroFill), m_width(other.m_width),
      m_precision(other.m_precision)
{
}

void PLXVariableMathAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    PLXString::Read(file, m_target);
    m_operation = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(kAdd));
    m_kind = PLXFieldReader::Or([&] { return uint32_t(PLXFieldReader::U8(file)); }, kConstant);
    m_constant = 1.0;
    m_operand = "";
    if (m_kind == kConstant)
        m_constant = PLXFieldReader::Or([&] { return PLXFieldReader::F64(file); }, 1.0);
    else if (m_kind == kVariable)
        PLXString::Read(file, m_operand);
    m_zeroFill = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
    m_width = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, 0);
    m_precision = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, 0);
}

bool PLXVariableMathAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXVariableMathAction*>(other);
    if (!o || o->m_kind != m_kind || o->m_operation != m_operation || !(o->m_target == m_target) ||
        o->m_zeroFill != m_zeroFill || o->m_width != m_width || o->m_precision != m_precision)
        return false;
    if (m_kind == kConstant)
        return o->m_constant == m_constant;
    return o->m_operand == m_operand;
}

int32_t PLXVariableMathAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXVariableMathAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

int32_t PLXVariableMathAction::GetDuration(PLXRecursiveObjectContainer*, int32_t& kind)
{
    kind = 1;
    return 0;
}

std::string PLXVariableMathAction::Format(double value, bool zeroFill, int32_t width, int32_t precision)
{
    using namespace PLXVariableMathActionDetail;
    char format[48];
    std::snprintf(format, sizeof format, "%%%s%d.%df", zeroFill ? "0" : "", Clamp(width, 0, kMaxWidth),
                  Clamp(precision, 0, kMaxPrecision));
    char out[kFormatBuffer];
    const int written = std::snprintf(out, sizeof out, format, value);
    if (written < 0)
        return {};
    return std::string(out, size_t(written) < sizeof out ? size_t(written) : sizeof out - 1);
}

double PLXVariableMathAction::Round(double value)
{
    return std::trunc(value >= 0 ? value + 0.5 : value - 0.5);
}

int32_t PLXVariableMathAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (!m_host)
        return 2;
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    if (!scope || !scope->FindVariable(m_target))
        return 1;
    RKScriptValue current;
    scope->GetVariable(m_target, current);
    if (m_operation == kFormat) {
        // Stored with a constant operand, the action has no destination.
        if (m_kind != kVariable)
            return 1;
        RKScriptValue result;
        try {
            const std::string text = Format(current.ToNumber(), m_zeroFill != 0, m_width, m_precision);
            result = RKScriptValue(text.c_str(), int32_t(text.size()));
        } catch (...) {
            result = RKScriptValue();
        }
        scope->SetVariable(m_operand, result);
        return 1;
    }
    RKScriptValue result;
    try {
        const double a = current.ToNumber();
        double b = m_constant;
        if (m_kind == kVariable) {
            // An operand variable that does not exist leaves the target as it is.
            if (!scope->FindVariable(m_operand))
                return 1;
            RKScriptValue operand;
            scope->GetVariable(m_operand, operand);
            b = operand.ToNumber();
        }
        switch (m_operation) {
        case kAdd: result = RKScriptValue(a + b); break;
        case kSubtract: result = RKScriptValue(a - b); break;
        case kMultiply: result = RKScriptValue(a * b); break;
        case kDivide: result = RKScriptValue(a / b); break;
        case kRandom: {
            // Truncated towards zero; the remainder of the non-negative draw
            // by |n| keeps 1 to |n|. An operand that truncates to 0 (or is
            // beyond an integer) has no range: the target stays as it was.
            if (!(std::fabs(b) < 2147483648.0))
                return 1;
            const int64_t n = int64_t(std::trunc(b));
            if (n == 0)
                return 1;
            const int64_t range = n < 0 ? -n : n;
            result = RKScriptValue(int32_t(1 + RKRand() % range));
            break;
        }
        case kRound: {
            const double r = Round(a);
            result = std::fabs(r) < 2147483648.0 ? RKScriptValue(int32_t(r)) : RKScriptValue(r);
            break;
        }
        default: break;
        }
    } catch (...) {
        result = RKScriptValue();
    }
    scope->SetVariable(m_target, result);
    return 1;
}

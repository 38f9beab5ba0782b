#include "script/RKScriptStandardArrayPrototype.h"

#include <cstring>
#include <memory>

#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptStandardObjects.h"

namespace {

const RKString kLength("length");

RKString IndexName(uint32_t index)
{
    RKString name;
    name.Format("%u", index);
    return name;
}

uint32_t LengthOf(RKScriptObject* object)
{
    RKScriptValue length(*object->Get(kLength));
    return length.ToUint32();
}

bool PlainStore(RKScriptObject* object, const RKString& name, const RKScriptValue& value)
{
    return object->RKScriptObject::Put(name, value);
}

// A copy of a property's value without its attributes.
RKScriptValue Element(RKScriptObject* object, const RKString& name)
{
    RKScriptValue value(*object->Get(name));
    value.SetAttributes(0);
    return value;
}

RKString Join(RKScriptObject* object, RKScriptValue* arguments, int32_t count)
{
    const uint32_t length = LengthOf(object);
    RKString separator(",");
    if (count >= 1) {
        arguments[0].ConvertToString();
        separator = RKString(arguments[0].GetStringBuffer(), arguments[0].GetStringLength());
    }
    RKString text;
    for (uint32_t i = 0; i < length; ++i) {
        if (i > 0)
            text += separator;
        RKScriptValue element = Element(object, IndexName(i));
        if (element.IsUndefined() || element.IsNull())
            continue;
        element.ConvertToString();
        text += RKString(element.GetStringBuffer(), element.GetStringLength());
    }
    return text;
}

RKScriptStatus& JoinMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                           int32_t count, const RKScriptValue& thisValue)
{
    RKString text = Join(thisValue.GetObjectChecked(), arguments, count);
    return RKScriptNativeReturn(status, context, RKScriptValue(text.GetText(), text.GetLength()));
}

RKScriptStatus& ToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    RKString text = Join(thisValue.GetObjectChecked(), nullptr, 0);
    return RKScriptNativeReturn(status, context, RKScriptValue(text.GetText(), text.GetLength()));
}

RKScriptStatus& ReverseMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    RKScriptObject* object = thisValue.GetObjectChecked();
    const uint32_t n = LengthOf(object);
    for (uint32_t i = 0; i < n / 2; ++i) {
        const RKString lowerName = IndexName(i);
        const RKString upperName = IndexName(n - 1 - i);
        RKScriptValue lower = Element(object, lowerName);
        RKScriptValue upper = Element(object, upperName);
        const bool lowerExists = object->HasProperty(lowerName);
        const bool upperExists = object->HasProperty(upperName);
        if (upperExists)
            object->Put(lowerName, upper);
        else
            object->Delete(lowerName);
        if (lowerExists)
            object->Put(upperName, lower);
        else
            object->Delete(upperName);
    }
    return RKScriptNativeReturn(status, context, thisValue);
}

struct SortState {
    RKScriptExecutionContext* context;
    RKScriptObject* compare;
    const RKScriptValue* thisValue;
};

int32_t Compare(SortState& state, const RKScriptValue& x, const RKScriptValue& y)
{
    if (x.IsUndefined())
        return y.IsUndefined() ? 0 : 1;
    if (y.IsUndefined())
        return -1;
    if (state.compare) {
        RKScriptValue arguments[2] = {x, y};
        RKScriptStatus status;
        state.context->ClearReturnValue();
        state.compare->Call(status, state.context, arguments, 2, *state.thisValue);
        if (status.Is(RKScriptStatusError))
            throw new RKScriptRuntimeException(RKScriptErrorAlreadyReported);
        // A sort cannot stop half-way and resume.
        if (status.Is(RKScriptStatusSuspended))
            throw new RKScriptRuntimeException(RKScriptErrorCannotSuspend);
        return state.context->GetReturnValue().ToInteger();
    }
    RKScriptValue a(x), b(y);
    a.ConvertToString();
    b.ConvertToString();
    const int order = std::strcmp(a.GetStringBuffer(), b.GetStringBuffer());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

RKScriptStatus& SortMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                           int32_t count, const RKScriptValue& thisValue)
{
    RKScriptObject* object = thisValue.GetObjectChecked();
    const uint32_t n = LengthOf(object);
    SortState state{context, nullptr, &thisValue};
    if (n > RKScriptStandardArrayPrototype::MaxSortLength)
        throw RKNewFailException(static_cast<size_t>(n) * sizeof(RKScriptValue));
    std::unique_ptr<RKScriptValue[]> values(new RKScriptValue[n]);
    for (uint32_t i = 0; i < n; ++i)
        values[i] = Element(object, IndexName(i));
    if (count >= 1 && arguments[0].IsObject())
        state.compare = arguments[0].GetObjectChecked();
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t m = i;
        for (uint32_t j = i + 1; j < n; ++j)
            if (Compare(state, values[j], values[m]) < 0)
                m = j;
        if (m != i)
            std::swap(values[i], values[m]);
    }
    for (uint32_t i = 0; i < n; ++i)
        object->Put(IndexName(i), values[i]);
    return RKScriptNativeReturn(status, context, thisValue);
}

}

RKScriptStandardArrayPrototype::RKScriptStandardArrayPrototype()
{
    m_methods.FindOrAdd("toString") = ToStringMethod;
    m_methods.FindOrAdd("join") = JoinMethod;
    m_methods.FindOrAdd("reverse") = ReverseMethod;
    m_methods.FindOrAdd("sort") = SortMethod;
}

int32_t RKScriptStandardArrayPrototype::GetObjectType()
{
    return 19;
}

bool RKScriptStandardArrayPrototype::Put(const RKString& name, const RKScriptValue& value)
{
    return RKScriptStandardArrayInstance::ArrayPut(this, m_length, name, value, PlainStore);
}

void RKScriptStandardArrayPrototype::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutConstructor(set->GetArrayConstructor(), 0);
    m_length = 0;
    RKScriptStandardArrayInstance::InsertLengthProperty(this, 0);
    RKScriptBuiltInObject::Initialise();
}

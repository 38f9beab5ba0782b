#include "script/RKScriptStandardArrayPrototype.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptActivationObject.h"
#include "script/RKScriptJITSession.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStackGuard.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptSession.h"

namespace {

uint32_t LengthOf(RKScriptObject* object)
{
    RKScriptValue length(*object->Get(RKScriptStandardArrayInstance::LengthName()));
    return length.ToUint32();
}

// A copy of a property's value without its attributes.
RKScriptValue Element(RKScriptObject* object, const RKString& name)
{
    RKScriptValue value(*object->Get(name));
    value.SetAttributes(0);
    return value;
}

// Whether reading an element of the object reads the property tables of
// the object and its prototypes, and nothing else (no object on the way
// answers names by its own rule).
bool ElementsLieInTables(RKScriptObject* object)
{
    for (RKScriptObject* o = object; o; o = o->GetPrototype())
        if (dynamic_cast<RKScriptActivationObject*>(o) ||
            dynamic_cast<RKScriptActivationObject::RKScriptArgumentObject*>(o) ||
            dynamic_cast<RKScriptStandardFunctionInstance*>(o))
            return false;
    return true;
}

// Sorted distinct indexes below length whose element names (the decimal
// digits IndexName writes) are in the tables of the object or its
// prototypes: the only elements a walk over 0 .. length - 1 would find.
std::vector<uint32_t> PresentIndexes(RKScriptObject* object, uint32_t length)
{
    std::vector<uint32_t> present;
    for (RKScriptObject* o = object; o; o = o->GetPrototype()) {
        RKScriptPropertyTable& table = o->GetPropertyTable();
        for (RKScriptPropertyTable::Entry* e = table.FirstEntry(); e; e = table.NextEntry(e)) {
            if (e->index != RKScriptPropertyTable::kNotNumber) {
                if (e->index < length)
                    present.push_back(e->index);
                continue;
            }
            const char* text = e->name.GetText();
            const int32_t digits = e->name.GetLength();
            if (digits == 0 || digits > 10 || (text[0] == '0' && digits > 1))
                continue;
            uint64_t value = 0;
            int32_t k = 0;
            while (k < digits && text[k] >= '0' && text[k] <= '9')
                value = value * 10 + static_cast<uint64_t>(text[k++] - '0');
            if (k == digits && value < length)
                present.push_back(static_cast<uint32_t>(value));
        }
    }
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    return present;
}

// Whether a walk over length elements is better done over the present ones.
bool WalkPresentOnly(RKScriptObject* object, uint32_t length, std::vector<uint32_t>& present)
{
    if (length < 64 || !ElementsLieInTables(object))
        return false;
    present = PresentIndexes(object, length);
    return present.size() < length / 2;
}

// Long loops look at the session's stop request every so many steps.
constexpr uint32_t kStopCheckMask = 0xFFF;

RKString Join(RKScriptExecutionContext* context, RKScriptObject* object, RKScriptValue* arguments, int32_t count)
{
    const uint32_t length = LengthOf(object);
    RKString separator(",");
    if (count >= 1) {
        arguments[0].ConvertToString();
        separator = RKString(arguments[0].GetStringBuffer(), arguments[0].GetStringLength());
    }
    const size_t separatorLength = static_cast<size_t>(separator.GetLength());
    std::string text;
    // Separators for the indexes from..to - 1 (every index but 0 has one).
    auto separators = [&](uint32_t from, uint32_t to) {
        uint64_t n = to - from - (from == 0 && to > 0 ? 1 : 0);
        if (n == 0 || separatorLength == 0)
            return;
        RKScriptValue::CheckStringLength(static_cast<int64_t>(text.size() + n * separatorLength));
        if (separatorLength == 1) {
            text.append(static_cast<size_t>(n), separator.GetText()[0]);
            return;
        }
        for (uint64_t i = 0; i < n; ++i) {
            if ((i & kStopCheckMask) == kStopCheckMask)
                RKScriptSession::CheckStopInNativeLoop(context);
            text.append(separator.GetText(), separatorLength);
        }
    };
    // The element's text; true when converting it could have run script.
    auto element = [&](uint32_t i) {
        RKScriptValue value = Element(object, RKScriptStandardArrayInstance::IndexName(i));
        if (value.IsUndefined() || value.IsNull())
            return false;
        const bool couldRunScript = value.IsObject();
        value.ConvertToString();
        RKScriptValue::CheckStringLength(static_cast<int64_t>(text.size()) + value.GetStringLength());
        text.append(value.GetStringBuffer(), static_cast<size_t>(value.GetStringLength()));
        return couldRunScript;
    };
    std::vector<uint32_t> present;
    if (!WalkPresentOnly(object, length, present)) {
        for (uint32_t i = 0; i < length; ++i) {
            if ((i & kStopCheckMask) == kStopCheckMask)
                RKScriptSession::CheckStopInNativeLoop(context);
            separators(i, i + 1);
            element(i);
        }
    } else {
        // Absent elements add only their separators. A conversion that may
        // have run script may have stored elements: the present ones are
        // looked up again.
        size_t k = 0;
        uint32_t next = 0;
        uint32_t steps = 0;
        while (next < length) {
            while (k < present.size() && present[k] < next)
                ++k;
            if (k == present.size()) {
                separators(next, length);
                break;
            }
            const uint32_t i = present[k];
            if ((++steps & kStopCheckMask) == 0)
                RKScriptSession::CheckStopInNativeLoop(context);
            separators(next, i + 1);
            if (element(i)) {
                present = PresentIndexes(object, length);
                k = 0;
            }
            next = i + 1;
            if (next == 0)
                break;
        }
    }
    return RKString(text.data(), static_cast<int32_t>(text.size()));
}

RKScriptStatus& JoinMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                           int32_t count, const RKScriptValue& thisValue)
{
    RKString text = Join(context, thisValue.GetObjectChecked(), arguments, count);
    return RKScriptNativeReturn(status, context, RKScriptValue(text.GetText(), text.GetLength()));
}

RKScriptStatus& ToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    RKString text = Join(context, thisValue.GetObjectChecked(), nullptr, 0);
    return RKScriptNativeReturn(status, context, RKScriptValue(text.GetText(), text.GetLength()));
}

RKScriptStatus& ReverseMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    RKScriptObject* object = thisValue.GetObjectChecked();
    const uint32_t n = LengthOf(object);
    auto exchange = [&](uint32_t i) {
        const RKString lowerName = RKScriptStandardArrayInstance::IndexName(i);
        const RKString upperName = RKScriptStandardArrayInstance::IndexName(n - 1 - i);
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
    };
    std::vector<uint32_t> present;
    if (WalkPresentOnly(object, n, present)) {
        // A pair with neither element present is left as it is.
        std::vector<uint32_t> pairs;
        for (uint32_t p : present) {
            const uint32_t lower = std::min(p, n - 1 - p);
            if (lower < n / 2)
                pairs.push_back(lower);
        }
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        for (size_t k = 0; k < pairs.size(); ++k) {
            if ((k & kStopCheckMask) == kStopCheckMask)
                RKScriptSession::CheckStopInNativeLoop(context);
            exchange(pairs[k]);
        }
    } else {
        for (uint32_t i = 0; i < n / 2; ++i) {
            if ((i & kStopCheckMask) == kStopCheckMask)
                RKScriptSession::CheckStopInNativeLoop(context);
            exchange(i);
        }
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

// The order Compare gives the values as ranks (equal ranks compare equal),
// when it can be known without calling anything: no comparison function and
// only primitive values (compared as texts), or a comparison function that
// returns the difference of its two arguments (see
// ReturnsParameterDifference) given numbers whose differences keep their
// order. Then Compare(x, y) < 0 exactly when rank x < rank y, and comparing
// has no effects of its own, so the ranks can stand in for the calls.
bool RankValues(const SortState& state, const RKScriptValue* values, uint32_t n, std::vector<uint32_t>& ranks)
{
    std::vector<uint32_t> order;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    bool reversed = false;
    if (state.compare) {
        // The call a comparison would make must be the one this function
        // knows: the engine's own session and contexts, no call record of
        // the calling context in the way.
        auto* function = dynamic_cast<RKScriptJITStandardFunctionInstance*>(state.compare);
        RKScriptSession* session = state.context ? state.context->GetSession() : nullptr;
        if (!function || typeid(*function) != typeid(RKScriptJITStandardFunctionInstance) || !session ||
            typeid(*session) != typeid(RKScriptJITSession) || state.context->FindCallPosition() ||
            !function->ReturnsParameterDifference(reversed))
            return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const RKScriptValue& value = values[i];
        if (value.IsUndefined())
            continue;
        if (state.compare) {
            if (!value.IsNumber() || !std::isfinite(value.GetNumber()))
                return false;
            numbers.push_back(value.GetNumber());
        } else {
            if (!value.IsPrimitive())
                return false;
            RKScriptValue text(value);
            text.ConvertToString();
            texts.emplace_back(text.GetStringBuffer(), static_cast<size_t>(text.GetStringLength()));
        }
        order.push_back(i);
    }
    const uint32_t defined = static_cast<uint32_t>(order.size());
    // Sorted positions of the defined values.
    std::vector<uint32_t> sorted(defined);
    for (uint32_t k = 0; k < defined; ++k)
        sorted[k] = k;
    if (state.compare) {
        std::sort(sorted.begin(), sorted.end(), [&](uint32_t p, uint32_t q) { return numbers[p] < numbers[q]; });
        // The comparison gives ToInteger of the difference: its sign is the
        // order of the two numbers when distinct numbers lie at least 1
        // apart and the widest difference stays below 2^31.
        for (uint32_t k = 1; k < defined; ++k) {
            double step = numbers[sorted[k]] - numbers[sorted[k - 1]];
            if (step != 0.0 && !(step >= 1.0))
                return false;
        }
        if (defined > 1 && !(numbers[sorted[defined - 1]] - numbers[sorted[0]] < 2147483648.0))
            return false;
        if (reversed)
            std::reverse(sorted.begin(), sorted.end());
    } else {
        std::sort(sorted.begin(), sorted.end(), [&](uint32_t p, uint32_t q) {
            return std::strcmp(texts[p].c_str(), texts[q].c_str()) < 0;
        });
    }
    // Equal keys share a rank; undefined values rank after everything.
    ranks.assign(n, 0);
    uint32_t rank = 0;
    for (uint32_t k = 0; k < defined; ++k) {
        if (k > 0) {
            uint32_t p = sorted[k - 1], q = sorted[k];
            bool equal = state.compare ? numbers[p] == numbers[q] : texts[p] == texts[q];
            if (!equal)
                ++rank;
        }
        ranks[order[sorted[k]]] = rank;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (values[i].IsUndefined())
            ranks[i] = rank + 1;
    return true;
}

// The selection sort of Sort on ranks: for each position the first position
// from there on with the smallest rank is found (a tree of minima over the
// positions still to place) and the two are exchanged.
void SelectionSortByRank(RKScriptValue* values, uint32_t n, std::vector<uint32_t>& ranks)
{
    constexpr uint32_t kPlaced = 0xFFFFFFFFu;
    uint32_t leaves = 1;
    while (leaves < n)
        leaves *= 2;
    // Each node: the position of the smallest rank below it, the leftmost
    // among equals; n for none.
    std::vector<uint32_t> tree(2 * static_cast<size_t>(leaves), n);
    auto better = [&](uint32_t p, uint32_t q) {
        if (p == n || ranks[p] == kPlaced)
            return q;
        if (q == n || ranks[q] == kPlaced)
            return p;
        return ranks[q] < ranks[p] ? q : p;
    };
    for (uint32_t i = 0; i < n; ++i)
        tree[leaves + i] = i;
    for (uint32_t node = leaves - 1; node >= 1; --node)
        tree[node] = better(tree[2 * node], tree[2 * node + 1]);
    auto update = [&](uint32_t position) {
        for (uint32_t node = (leaves + position) / 2; node >= 1; node /= 2)
            tree[node] = better(tree[2 * node], tree[2 * node + 1]);
    };
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t m = tree[1];
        if (m != i) {
            std::swap(values[i], values[m]);
            std::swap(ranks[i], ranks[m]);
        }
        ranks[i] = kPlaced;
        update(i);
        if (m != i)
            update(m);
    }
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
    for (uint32_t i = 0; i < n; ++i) {
        if ((i & kStopCheckMask) == kStopCheckMask)
            RKScriptSession::CheckStopInNativeLoop(context);
        values[i] = Element(object, RKScriptStandardArrayInstance::IndexName(i));
    }
    if (count >= 1 && arguments[0].IsObject())
        state.compare = arguments[0].GetObjectChecked();
    std::vector<uint32_t> ranks;
    if (n > 1 && RankValues(state, values.get(), n, ranks)) {
        // Calling the comparison function would check the stack first.
        if (state.compare)
            RKScriptStackGuard::Check();
        SelectionSortByRank(values.get(), n, ranks);
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            RKScriptSession::CheckStopInNativeLoop(context);
            uint32_t m = i;
            for (uint32_t j = i + 1; j < n; ++j)
                if (Compare(state, values[j], values[m]) < 0)
                    m = j;
            if (m != i)
                std::swap(values[i], values[m]);
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        if ((i & kStopCheckMask) == kStopCheckMask)
            RKScriptSession::CheckStopInNativeLoop(context);
        object->Put(RKScriptStandardArrayInstance::IndexName(i), values[i]);
    }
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
    return RKScriptStandardArrayInstance::ArrayPut(this, m_length, name, value,
                                                   RKScriptStandardArrayInstance::PlainStore);
}

void RKScriptStandardArrayPrototype::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutConstructor(set->GetArrayConstructor(), 0);
    m_length = 0;
    RKScriptStandardArrayInstance::InsertLengthProperty(this, 0);
    RKScriptBuiltInObject::Initialise();
}

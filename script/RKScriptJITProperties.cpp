// Names, members and elements: lookups along the scopes, member reads and
// stores with their remembered places, array elements.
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
#include "script/RKScriptStandardFunctionPrototype.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptStandardObjectPrototype.h"
#include "script/RKScriptStandardStringConstructor.h"
#include "script/RKScriptStandardStringPrototype.h"
#include "script/RKScriptJITContextParts.h"

const RKString& RKScriptJITExecutionContext::SlotName(RKScriptValue& slot)
{
    // Small whole numbers (array indices) read as their digits, which is
    // what the string conversion gives them below a million.
    if (slot.GetKind() == RKScriptKindNumber) {
        double number = slot.GetNumber();
        if (number > -1000000.0 && number < 1000000.0 && number == static_cast<double>(static_cast<int32_t>(number))) {
            char digits[RKScriptPropertyTable::kMaxDigits + 1];
            const int32_t value = static_cast<int32_t>(number);
            char* end = digits + sizeof digits;
            char* p = RKScriptPropertyTable::WriteDigits(
                value < 0 ? static_cast<uint32_t>(-value) : static_cast<uint32_t>(value), end);
            if (value < 0)
                *--p = '-';
            m_nameBuffer.SetBuffer(p, static_cast<int32_t>(end - p));
            return m_nameBuffer;
        }
    }
    if (slot.GetKind() != RKScriptKindString)
        slot.ConvertToString();
    m_nameBuffer.SetBuffer(slot.GetStringBuffer(), slot.GetStringLength());
    return m_nameBuffer;
}

RKScriptValue* RKScriptJITExecutionContext::GlobalOwnProperty(const Step* step, const RKString& name)
{
    RKScriptPropertyTable& table = *m_globalTable;
    if (step && step->cacheStamp == table.GetStamp())
        return step->cacheEntry->value;
    RKScriptPropertyTable::Entry* entry = table.Find(name);
    if (!entry)
        return nullptr;
    if (step) {
        step->cacheStamp = table.GetStamp();
        step->cacheEntry = entry;
    }
    return entry->value;
}

namespace {

using AbsentCache = RKScriptJITProgram::Step::AbsentCache;

// Standard objects whose HasProperty is their method table, then their own
// properties, then their prototype's: whether they have a name rests on
// those tables and the prototype chain alone. (An expression's lookups
// pass the String constructor first.)
bool AnswersFromTables(RKScriptObject* object)
{
    return IsExactly<RKScriptStandardStringConstructor>(object) || IsExactly<RKScriptStandardFunctionPrototype>(object) ||
           IsExactly<RKScriptStandardObjectPrototype>(object);
}

// Whether the scope is the one remembered, with its prototypes and every
// table as they were. Only live objects are read: the scope itself, then
// each prototype once it is the one remembered.
bool IsKnownAbsent(const AbsentCache& cache, RKScriptObject* scope)
{
    if (cache.depth == 0 || cache.objects[0] != scope)
        return false;
    RKScriptObject* p = scope;
    for (int32_t k = 0; k < cache.depth; ++k) {
        if (p != cache.objects[k])
            return false;
        auto* object = static_cast<RKScriptBuiltInObject*>(p);
        if (object->GetPropertyTable().GetStamp() != cache.stamps[k] ||
            object->GetMethodTable().GetStamp() != cache.methodStamps[k])
            return false;
        p = p->GetPrototype();
    }
    return p == nullptr;
}

// The step's cache, when it has one and is a step of the program.
AbsentCache* AbsentCacheOf(const RKScriptJITProgram* program, const RKScriptJITProgram::Step* step)
{
    if (!step || step->absent < 0 || !program)
        return nullptr;
    const auto& steps = program->steps;
    if (steps.empty() || step < steps.data() || step >= steps.data() + steps.size())
        return nullptr;
    return &program->absentCaches[static_cast<size_t>(step->absent)];
}

// After HasProperty answered no: remembers the scope when its answer rests
// on tables only (in the step's cache, made now if it has none).
void RememberAbsent(const RKScriptJITProgram* program, const RKScriptJITProgram::Step& step, AbsentCache* cache,
                    RKScriptObject* scope)
{
    AbsentCache found;
    for (RKScriptObject* p = scope; p; p = p->GetPrototype()) {
        if (found.depth == AbsentCache::kDepth || !AnswersFromTables(p))
            return;
        auto* object = static_cast<RKScriptBuiltInObject*>(p);
        const uint64_t methods = object->GetMethodTable().GetStamp();
        if (methods == 0)
            return;
        found.objects[found.depth] = p;
        found.stamps[found.depth] = object->GetPropertyTable().GetStamp();
        found.methodStamps[found.depth] = methods;
        ++found.depth;
    }
    if (!cache) {
        const auto& steps = program->steps;
        if (steps.empty() || &step < steps.data() || &step >= steps.data() + steps.size())
            return;
        step.absent = static_cast<int32_t>(program->absentCaches.size());
        cache = &program->absentCaches.emplace_back();
    }
    *cache = found;
}

}

RKScriptJITExecutionContext::Found RKScriptJITExecutionContext::FindName(const Step* step, const RKString& name,
                                                                        bool reading)
{
    int32_t i = static_cast<int32_t>(m_scopes.size()) - 1;
    if (step && LocalsUsable()) {
        if (step->local >= 0)
            return {m_activation, m_locals[step->local]};
        // The activation object holds the locals and nothing else (its
        // "arguments" may still be made).
        if (!step->argumentsName)
            --i;
    }
    for (; i >= 0; --i) {
        RKScriptObject* scope = m_scopes[i];
        if (scope == m_plainGlobal) {
            if (RKScriptValue* own = GlobalOwnProperty(step, name))
                return {scope, own};
        } else {
            bool absent;
            const ScopeKind kind = KindOfScope(scope);
            if (RKScriptValue* own = PlainOwnProperty(scope, kind, name, absent))
                return {scope, own};
            if (absent)
                continue;
            if (reading && kind == ScopeKind::Other && scope->AnswersOwnPropertiesFirst())
                if (RKScriptValue* own = scope->GetOwnProperty(name))
                    return {scope, own};
        }
        AbsentCache* cache = AbsentCacheOf(m_program, step);
        if (cache && IsKnownAbsent(*cache, scope))
            continue;
        if (scope->HasProperty(name))
            return {scope, nullptr};
        if (step && m_program)
            RememberAbsent(m_program, *step, cache, scope);
    }
    return {nullptr, nullptr};
}

RKScriptObject* RKScriptJITExecutionContext::FindScope(const RKString& name)
{
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
        if ((*it)->HasProperty(name))
            return *it;
    return nullptr;
}

void RKScriptJITExecutionContext::GetName(const Step* step, const RKString& name, RKScriptValue& slot)
{
    Found found = FindName(step, name, true);
    if (found.own) {
        CopyOut(slot, *found.own);
        return;
    }
    if (!found.scope)
        throw new RKScriptRuntimeException(RKScriptErrorUndefinedName, name.GetText());
    // The first read of "arguments" adds it to the activation and nothing
    // else: the locals stay where they are, under the new stamp.
    const bool makesArguments = step && step->argumentsName && found.scope == m_activationScope &&
                                LocalsUsable() && m_activation->IsArgumentsPending();
    const RKScriptValue* value = found.scope->Get(name);
    slot.Assign(*value);
    slot.SetAttributes(0);
    // (The activation's Get answers with its own entry.)
    if (makesArguments && !m_activation->IsArgumentsPending()) {
        m_localStamp = m_activationTable->GetStamp();
        m_argumentsValue = const_cast<RKScriptValue*>(value);
    }
}

RKScriptPropertyTable::Entry* RKScriptJITExecutionContext::SearchPrototypes(const Step& step,
                                                                          RKScriptObject* prototype,
                                                                          const RKString& name, bool forPut,
                                                                          bool& answered)
{
    using MemberCache = Step::MemberCache;
    MemberCache& cache = step.member;
    answered = false;
    if (NameBucket(step, name) < 0)
        return nullptr;
    MemberCache found;
    for (RKScriptObject* p = prototype; p && found.depth < MemberCache::kDepth; p = p->GetPrototype()) {
        // Get passes plain objects only (their Get is the own lookup, then
        // the prototype's); CanPut passes the Object prototype too, which
        // has no prototype, and whose own entries also answer Get.
        const bool plain = IsPlainObject(p);
        const bool root = !plain && &typeid(*p) == &typeid(RKScriptStandardObjectPrototype);
        if (!plain && !root)
            return nullptr;
        found.stamps[found.depth++] = p->GetPropertyTable().GetStamp();
        found.entry = p->GetPropertyTable().FindNamed(name.GetText(), name.GetLength(), step.member.bucket);
        if (found.entry || root) {
            if (!found.entry && !forPut)
                return nullptr;
            found.bucket = cache.bucket;
            cache = found;
            answered = true;
            return found.entry;
        }
    }
    return nullptr;
}

const RKScriptValue* RKScriptJITExecutionContext::PrototypeGet(const Step& step, RKScriptObject* object,
                                                               const RKString& name)
{
    bool answered;
    RKScriptPropertyTable::Entry* entry = PrototypeEntry(step, object, name, false, answered);
    return entry ? entry->value : nullptr;
}

void RKScriptJITExecutionContext::GetMember(const Step& step)
{
    const RKString* name = step.name;
    RKString member;
    if (!name) {
        uint32_t index;
        if (ArrayElement(Below(), Top(), index)) {
            if (RKScriptValue* element = ElementPlace(Below(), index)) {
                Pop();
                // The slot holds the array: copy through a temporary, since
                // the copy may release the slot's hold on it.
                RKScriptValue value(*element);
                value.SetAttributes(0);
                m_stack[m_top] = std::move(value);
                return;
            }
        }
        member = SlotName(Top());
        Pop();
        name = &member;
    }
    RKScriptValue& slot = Top();
    if (slot.GetKind() == RKScriptKindString && IsLengthName(*name)) {
        // What the text's wrapper holds as its own length.
        slot.SetNumber(slot.GetStringLength());
        slot.SetAttributes(0);
        return;
    }
    RKScriptObject* object = SlotObject(slot);
    if (step.name)
        step.member.notPlain = !IsPlainObject(object);
    if (const RKScriptValue* plain = step.name ? PlainGet(step, object, *name) : nullptr) {
        RKScriptValue value(*plain);
        value.SetAttributes(0);
        slot = std::move(value);
        return;
    }
    if (IsPlainObject(object)) {
        if (RKScriptValue* own = object->GetOwnProperty(*name)) {
            RKScriptValue value(*own);
            value.SetAttributes(0);
            slot = std::move(value);
            return;
        }
    }
    HeldObject held(object);
    slot.Assign(*object->Get(*name));
    slot.SetAttributes(0);
}

void RKScriptJITExecutionContext::SetName(const Step* step, const RKString& name, RKScriptValue& value)
{
    // The value is taken from a popped slot (or a temporary): it may be moved.
    Found found = FindName(step, name);
    if (found.own) {
        if (!(found.own->GetAttributes() & RKScriptAttributeReadOnly))
            *found.own = std::move(value);
        return;
    }
    if (found.scope) {
        found.scope->Put(name, value);
        return;
    }
    if (RKScriptGlobalObject* global = m_session ? m_session->GetGlobalObject() : nullptr)
        global->Put(name, value);
}

void RKScriptJITExecutionContext::SetMember(const Step& step)
{
    const RKString* name = step.name;
    RKScriptValue& value = Top();
    Pop();
    RKScriptValue& nameSlot = Top();
    Pop();
    RKScriptValue& objectSlot = Top();
    Pop();
    if (!name) {
        // An element that is there, below the length, takes the value as
        // the array's Put would store it.
        uint32_t index;
        if (RKScriptStandardArrayInstance* array = ArrayElement(objectSlot, nameSlot, index)) {
            RKScriptValue* element = ElementPlace(objectSlot, index);
            if (element && index < array->GetLength() && !(element->GetAttributes() & RKScriptAttributeReadOnly)) {
                *element = std::move(value);
                return;
            }
            HeldObject held(array);
            if (!element && ElementsFreeAbove(array))
                array->AddMissingElement(index, value);
            else
                array->PutElement(index, value);
            return;
        }
    }
    const RKString& member = name ? *name : SlotName(nameSlot);
    RKScriptObject* object = SlotObject(objectSlot);
    if (IsPlainObject(object)) {
        RKScriptValue* own = name ? OwnNamed(step, object, member) : object->GetOwnProperty(member);
        if (own && !(own->GetAttributes() & RKScriptAttributeReadOnly)) {
            *own = std::move(value);
            return;
        }
        if (!own && name) {
            // A new property unless a prototype has the name read-only, as
            // Put (CanPut along the chain, then PutDirect) would decide.
            bool answered;
            RKScriptPropertyTable::Entry* entry = PrototypeEntry(step, object, member, true, answered);
            if (answered) {
                if (!entry || !(entry->value->GetAttributes() & RKScriptAttributeReadOnly))
                    AddNamedProperty(step, object, member, value);
                return;
            }
        }
    }
    HeldObject held(object);
    object->Put(member, value);
}

void RKScriptJITExecutionContext::DeleteName(const RKString& name)
{
    if (RKScriptObject* scope = FindScope(name))
        scope->Delete(name);
}

void RKScriptJITExecutionContext::DeleteMember(const RKString* name)
{
    RKScriptValue& nameSlot = Top();
    Pop();
    RKScriptValue& objectSlot = Top();
    Pop();
    const RKString& member = name ? *name : SlotName(nameSlot);
    RKScriptObject* object = SlotObject(objectSlot);
    HeldObject held(object);
    object->Delete(member);
}

RKScriptStandardArrayInstance* RKScriptJITExecutionContext::FindArray(RKScriptHandle handle)
{
    RKScriptObjectTable* table = m_objectTable;
    if (!table)
        return nullptr;
    RKScriptObject* object = table->FromHandle(handle);
    if (!object || !IsExactly<RKScriptStandardArrayInstance>(object))
        return nullptr;
    if (m_arrays == NoKnownArrays()) {
        // Without room to remember it, the array is not a known one.
        KnownArray* own = new (std::nothrow) KnownArray[kKnownArrays];
        if (!own)
            return nullptr;
        m_arrays = own;
    }
    KnownArray& known = m_arrays[handle % kKnownArrays];
    known.handle = handle;
    known.epoch = table->GetEpoch();
    known.array = static_cast<RKScriptStandardArrayInstance*>(object);
    known.table = &known.array->GetPropertyTable();
    known.run.count = 0;
    return known.array;
}

RKScriptValue* RKScriptJITExecutionContext::FindPlace(KnownArray& known, uint32_t index)
{
    if (known.table->FindElementRun(index, known.run)) {
        known.places = known.table->GetElementPlaces();
        const uint32_t offset = index - known.run.first;
        return RKScriptPropertyTable::IsEmptyPlace(known.run, offset) ? nullptr : &known.run.values[offset];
    }
    known.run.count = 0;
    return known.table->FindIndexValue(index);
}

bool RKScriptJITExecutionContext::FindElementChain(RKScriptStandardArrayInstance* array)
{
    // Only prototypes whose CanPutElement is the plain one: the own element,
    // then the prototype's answer.
    ElementChain found;
    int32_t depth = 0;
    for (RKScriptObject* p = array->GetPrototype(); p; p = p->GetPrototype()) {
        const RKScriptPropertyTable& table = p->GetPropertyTable();
        if (depth == ElementChain::kDepth ||
            !(IsExactly<RKScriptStandardArrayPrototype>(p) || IsExactly<RKScriptStandardObjectPrototype>(p)) ||
            !table.HoldsNoNumbers()) {
            m_elementChainDepth = -1;
            return false;
        }
        found.tables[depth] = &table;
        found.stamps[depth++] = table.GetStamp();
    }
    m_elementChain = found;
    m_elementChainDepth = depth;
    return true;
}

const RKScriptValue* RKScriptJITExecutionContext::OtherElement(RKScriptHandle handle, uint32_t index)
{
    // The arguments object of the call (told by its handle, without asking
    // the object table), then an array not remembered yet.
    if (m_activation && handle) {
        RKScriptActivationObject::RKScriptArgumentObject* arguments = m_activation->PeekArgumentObject();
        if (arguments && arguments->PeekHandle() == handle)
            return arguments->FindElement(index);
    }
    RKScriptStandardArrayInstance* array = FindArray(handle);
    return array ? PlaceIn(m_arrays[handle % kKnownArrays], index) : nullptr;
}

const RKScriptValue* RKScriptJITExecutionContext::KnownOwnProperty(const RKScriptValue& objectSlot, const Step& step)
{
    RKScriptObject* object = m_objectTable ? m_objectTable->FromHandle(objectSlot.GetHandle()) : nullptr;
    if (!object || object->GetReferenceCount() <= 1)
        return nullptr;
    // The entry found last time, while the table keeps its stamp (no other
    // table ever has it, so the object is the one checked then).
    RKScriptPropertyTable& table = object->GetPropertyTable();
    if (step.cacheStamp == table.GetStamp())
        return step.cacheEntry->value;
    const RKString& name = *step.name;
    const char first = name.GetLength() ? name.GetText()[0] : '0';
    const bool word = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_' || first == '$';
    if (m_activation && object == m_activation->PeekArgumentObject()) {
        // Its Get answers names of numbers (which may alias parameters) its
        // own way; other names as any object does.
        if (!word)
            return nullptr;
    } else if (!IsExactly<RKScriptStandardObjectInstance>(object) && !IsExactly<RKScriptStandardArrayInstance>(object)) {
        return nullptr;
    }
    if (!word)
        return object->GetOwnProperty(name);
    // A name that is no number has an entry of its own.
    RKScriptPropertyTable::Entry* entry = table.Find(name);
    if (!entry)
        return nullptr;
    step.cacheStamp = table.GetStamp();
    step.cacheEntry = entry;
    return entry->value;
}

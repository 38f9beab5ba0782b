#include "script/RKScriptStandardObjectInstance.h"

#include <new>

#include "rklib2/RKUtil2/RKSanitizer.h"
#include "script/RKScriptIdleBlocks.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/RKScriptStandardObjects.h"

namespace {
void FreeInstanceBlock(void* block) noexcept
{
    ::operator delete(block);
}
// (Not kept under the sanitizers, so that they see every instance freed.)
using IdleInstances = RKScriptIdleBlocks<64, FreeInstanceBlock>;
constexpr bool kKeepInstances = !RK_ASAN;
}

void* RKScriptStandardObjectInstance::operator new(size_t size)
{
    if (kKeepInstances && size == sizeof(RKScriptStandardObjectInstance))
        if (void* kept = IdleInstances::Take())
            return kept;
    return ::operator new(size);
}

void RKScriptStandardObjectInstance::operator delete(void* block, size_t size) noexcept
{
    if (!block)
        return;
    if (kKeepInstances && size == sizeof(RKScriptStandardObjectInstance) && IdleInstances::Keep(block))
        return;
    ::operator delete(block);
}

RKScriptStandardObjectInstance::~RKScriptStandardObjectInstance()
{
    try {
        ClearProperties();
    } catch (...) {
    }
}

void RKScriptStandardObjectInstance::SetPrototype(RKScriptObject* prototype)
{
    if (prototype)
        prototype->AddRef();
    RKScriptObject* old = m_prototype;
    m_prototype = prototype;
    if (old)
        old->Release();
}

void RKScriptStandardObjectInstance::Release()
{
    // (A table seen without "constructor" is not searched again until it
    // changes: most objects never have one.)
    if (GetReferenceCount() == 2 && GetPropertyTable().GetStamp() != m_stampWithoutConstructor) {
        static const RKString constructorName("constructor");
        static const int32_t constructorBucket =
            RKScriptPropertyTable::BucketOf(constructorName.GetText(), constructorName.GetLength());
        const RKScriptPropertyTable::Entry* entry = GetPropertyTable().FindNamed(
            constructorName.GetText(), constructorName.GetLength(), constructorBucket);
        const RKScriptValue* constructor = entry ? entry->value : nullptr;
        if (!constructor)
            m_stampWithoutConstructor = GetPropertyTable().GetStamp();
        auto* function =
            constructor ? dynamic_cast<RKScriptStandardFunctionInstance*>(constructor->GetObject()) : nullptr;
        if (function && function->GetReferenceCount() == 1 && function->FormsPrototypePair(this)) {
            RemoveProperty(constructorName);
            RKScriptObject::Release();
            return;
        }
    }
    RKScriptObject::Release();
}

RKScriptObject* RKScriptStandardObjectInstance::GetPrototype()
{
    return PrototypeOfInstance();
}

int32_t RKScriptStandardObjectInstance::GetObjectType()
{
    return 19;
}

const RKScriptValue* RKScriptStandardObjectInstance::GetPrimitiveValue()
{
    return &RKScriptValue::Null();
}

void RKScriptStandardObjectInstance::ClearProperties()
{
    SetPrototype(nullptr);
    RKScriptObject::ClearProperties();
}

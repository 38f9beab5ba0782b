#include "PLXCommon/Script/PLXScriptPrototypeObject.h"

#include "PLXCommon/Script/PLXScriptBuiltInFunction.h"
#include "rklib2/RKUtil2/RKStringHash.h"

PLXScriptPrototypeObject::PLXScriptPrototypeObject(const PLXScriptMethodEntry* const* tables)
    : RKScriptBuiltInObject(true)
{
    for (; tables && *tables; ++tables)
        AddTable(*tables);
}

PLXScriptPrototypeObject::PLXScriptPrototypeObject(std::initializer_list<const PLXScriptMethodEntry*> tables)
    : RKScriptBuiltInObject(true)
{
    for (const PLXScriptMethodEntry* table : tables) {
        if (!table)
            break;
        AddTable(table);
    }
}

PLXScriptPrototypeObject::~PLXScriptPrototypeObject() = default;

void PLXScriptPrototypeObject::AddTable(const PLXScriptMethodEntry* table)
{
    for (const PLXScriptMethodEntry* row = table; row->name; ++row) {
        RKString name(row->name);
        if (m_methods.Contains(name))
            continue;
        m_methods.FindOrAdd(name) = row->callback;
        const int32_t bucket = BucketOf(name);
        m_flags[bucket].push_back({name, row->expressionSafe});
        m_numbers[bucket].push_back({name, row->methodNumber});
    }
}

int32_t PLXScriptPrototypeObject::BucketOf(const RKString& name)
{
    return static_cast<int32_t>(RKStringHash(name.GetText()) % BucketCount);
}

const PLXScriptPrototypeObject::NameEntry* PLXScriptPrototypeObject::FindName(const NameTable& table,
                                                                              const RKString& name)
{
    for (const NameEntry& e : table[BucketOf(name)])
        if (e.name == name)
            return &e;
    return nullptr;
}

uint8_t PLXScriptPrototypeObject::GetExpressionSafe(const RKString& name) const
{
    const NameEntry* e = FindName(m_flags, name);
    return e ? static_cast<uint8_t>(e->value) : 0;
}

int32_t PLXScriptPrototypeObject::GetMethodNumber(const RKString& name) const
{
    const NameEntry* e = FindName(m_numbers, name);
    return e ? e->value : 0;
}

RKScriptObject* PLXScriptPrototypeObject::CreateBuiltInFunction(RKScriptNativeMethod callback, const RKString& name)
{
    return new PLXScriptBuiltInFunction(callback, GetExpressionSafe(name), name);
}

void PLXScriptPrototypeObject::FinalRelease()
{
    // Owned by the prototype cache, which deletes it when the application ends.
}

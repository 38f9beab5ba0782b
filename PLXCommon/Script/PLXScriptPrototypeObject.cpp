#include "PLXCommon/Script/PLXScriptPrototypeObject.h"

#include "PLXCommon/Script/PLXScriptBuiltInFunction.h"
#include "rklib2/RKUtil2/RKStringHash.h"

#include <cstring>
#include <mutex>
#include <string>

struct PLXScriptPrototypeObject::Layout {
    // The rows it was made from, to tell another list of the same rows.
    struct Row {
        std::string name;
        RKScriptNativeMethod callback;
        uint8_t expressionSafe;
        int32_t methodNumber;
    };
    std::vector<std::vector<Row>> rows;
    RKScriptMethodTable methods;
    NameTable flags;
    NameTable numbers;

    bool Holds(const PLXScriptMethodEntry* const* tables, size_t count) const
    {
        if (rows.size() != count)
            return false;
        for (size_t t = 0; t < count; ++t) {
            const PLXScriptMethodEntry* row = tables[t];
            for (const Row& r : rows[t]) {
                if (!row->name || row->callback != r.callback || row->expressionSafe != r.expressionSafe ||
                    row->methodNumber != r.methodNumber || std::strcmp(row->name, r.name.c_str()) != 0)
                    return false;
                ++row;
            }
            if (row->name)
                return false;
        }
        return true;
    }

    void AddTable(const PLXScriptMethodEntry* table)
    {
        std::vector<Row>& kept = rows.emplace_back();
        for (const PLXScriptMethodEntry* row = table; row->name; ++row) {
            kept.push_back({row->name, row->callback, row->expressionSafe, row->methodNumber});
            RKString name(row->name);
            if (methods.Contains(name))
                continue;
            methods.FindOrAdd(name) = row->callback;
            const int32_t bucket = BucketOf(name);
            flags[bucket].push_back({name, row->expressionSafe});
            numbers[bucket].push_back({name, row->methodNumber});
        }
    }
};

const PLXScriptPrototypeObject::Layout* PLXScriptPrototypeObject::LayoutOf(const PLXScriptMethodEntry* const* tables,
                                                                           size_t count)
{
    static std::mutex lock;
    // Made once and kept for the process, as the tables they read are:
    // prototypes may outlive any static owner.
    static auto* const layouts = new std::vector<const Layout*>;
    std::lock_guard<std::mutex> guard(lock);
    for (const Layout* layout : *layouts)
        if (layout->Holds(tables, count))
            return layout;
    auto* layout = new Layout;
    for (size_t t = 0; t < count; ++t)
        layout->AddTable(tables[t]);
    layouts->push_back(layout);
    return layout;
}

PLXScriptPrototypeObject::PLXScriptPrototypeObject(const PLXScriptMethodEntry* const* tables)
    : RKScriptBuiltInObject(true)
{
    size_t count = 0;
    while (tables && tables[count])
        ++count;
    m_layout = LayoutOf(tables, count);
    m_methods.Share(&m_layout->methods);
}

PLXScriptPrototypeObject::PLXScriptPrototypeObject(std::initializer_list<const PLXScriptMethodEntry*> tables)
    : RKScriptBuiltInObject(true)
{
    size_t count = 0;
    while (count < tables.size() && tables.begin()[count])
        ++count;
    m_layout = LayoutOf(tables.begin(), count);
    m_methods.Share(&m_layout->methods);
}

PLXScriptPrototypeObject::~PLXScriptPrototypeObject() = default;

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
    const NameEntry* e = FindName(m_layout->flags, name);
    return e ? static_cast<uint8_t>(e->value) : 0;
}

int32_t PLXScriptPrototypeObject::GetMethodNumber(const RKString& name) const
{
    const NameEntry* e = FindName(m_layout->numbers, name);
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

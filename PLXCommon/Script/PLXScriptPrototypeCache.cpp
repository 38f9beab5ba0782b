#include "PLXCommon/Script/PLXScriptPrototypeCache.h"

#include "PLXCommon/Script/PLXScriptPrototypeObject.h"

PLXScriptPrototypeCache::~PLXScriptPrototypeCache()
{
    Clear();
}

PLXScriptPrototypeObject* PLXScriptPrototypeCache::Get(int32_t classNumber, Creator create)
{
    auto it = m_prototypes.find(classNumber);
    if (it != m_prototypes.end())
        return it->second;
    if (!create)
        return nullptr;
    PLXScriptPrototypeObject* prototype = create();
    m_prototypes.emplace(classNumber, prototype);
    return prototype;
}

void PLXScriptPrototypeCache::Clear()
{
    for (auto& [number, prototype] : m_prototypes) {
        // Drop the function objects first: they may be named by nothing else.
        prototype->ClearProperties();
        delete prototype;
    }
    m_prototypes.clear();
}

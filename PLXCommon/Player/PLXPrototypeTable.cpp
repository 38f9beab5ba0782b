#include "PLXCommon/Player/PLXPrototypeTable.h"

#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "rklib2/RKDatabase/RKScriptDatabaseConstructor.h"

PLXPrototypeTable::~PLXPrototypeTable()
{
    // Built-in objects outlive their last release, so the table destroys
    // them itself: prototypes first, then the database constructor.
    for (RKScriptObject*& entry : m_entries) {
        if (!entry)
            continue;
        RKScriptObject* object = entry;
        entry = nullptr;
        if (auto* prototype = dynamic_cast<PLXScriptPrototypeObject*>(object))
            prototype->ClearProperties();
        object->Release();
        delete object;
    }
}

RKScriptObject* PLXPrototypeTable::GetPrototype(int32_t index, PLXScriptEventHandler* object)
{
    if (index < 0 || index >= kPrototypes)
        return nullptr;
    if (m_entries[index])
        return m_entries[index];
    return CreatePrototype(index, object);
}

RKScriptObject* PLXPrototypeTable::CreatePrototype(int32_t index, PLXScriptEventHandler* object)
{
    if (index < 0 || index >= kPrototypes || !object)
        return nullptr;
    RKScriptObject* made = object->CreatePrototype();
    if (!made)
        return nullptr;
    m_entries[index] = made;
    made->AddRef();
    return made;
}

RKScriptObject* PLXPrototypeTable::GetDatabaseConstructor(RKDatabaseManager* manager)
{
    if (m_entries[kDatabaseEntry] || !manager)
        return m_entries[kDatabaseEntry];
    RKScriptObject* made = new RKScriptDatabaseConstructor(manager);
    m_entries[kDatabaseEntry] = made;
    made->AddRef();
    return made;
}

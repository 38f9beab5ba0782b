#include "PLXCommon/Script/PLXScriptStandardArrayInstance.h"

#include <algorithm>

#include "PLXCommon/Script/PLXArrayElementListener.h"
#include "script/RKScriptRuntimeException.h"

PLXScriptStandardArrayInstance::PLXScriptStandardArrayInstance(const RKString& name) : m_name(name)
{
}

PLXScriptStandardArrayInstance::~PLXScriptStandardArrayInstance()
{
    m_listeners.Clear();
}

bool PLXScriptStandardArrayInstance::Put(const RKString& name, const RKScriptValue& value)
{
    const bool stored = RKScriptStandardArrayInstance::Put(name, value);
    std::vector<PLXArrayElementListener*>* list = m_listeners.Find(name);
    if (!list || list->empty())
        return stored;
    // A listener may add or remove listeners: tell a copy.
    const std::vector<PLXArrayElementListener*> copy = *list;
    for (PLXArrayElementListener* listener : copy) {
        bool failed = false;
        try {
            listener->ElementChanged(m_name, name, value);
        } catch (RKException* e) {
            delete e;
            failed = true;
        } catch (...) {
            failed = true;
        }
        if (failed) {
            if (std::vector<PLXArrayElementListener*>* real = m_listeners.Find(name))
                real->erase(std::remove(real->begin(), real->end(), listener), real->end());
        }
    }
    return stored;
}

void PLXScriptStandardArrayInstance::AddElementListener(const RKString& element, PLXArrayElementListener* listener)
{
    m_listeners.FindOrAdd(element).push_back(listener);
}

void PLXScriptStandardArrayInstance::RemoveElementListener(const RKString& element,
                                                           PLXArrayElementListener* listener)
{
    std::vector<PLXArrayElementListener*>* list = m_listeners.Find(element);
    if (!list)
        return;
    auto it = std::find(list->begin(), list->end(), listener);
    if (it != list->end())
        list->erase(it);
}

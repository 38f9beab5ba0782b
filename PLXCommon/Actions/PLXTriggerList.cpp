#include "PLXCommon/Actions/PLXTriggerList.h"

#include <memory>

#include "PLXCommon/Actions/PLXTrigger.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXTriggerList::PLXTriggerList(const PLXTriggerList& other)
{
    for (PLXTrigger* t : other.m_triggers)
        if (PLXTrigger* c = t->Clone())
            m_triggers.push_back(c);
}

bool PLXTriggerList::Equals(const PLXTriggerList& other) const
{
    if (m_triggers.size() != other.m_triggers.size())
        return false;
    for (size_t i = 0; i < m_triggers.size(); ++i)
        if (!m_triggers[i]->Equals(other.m_triggers[i]))
            return false;
    return true;
}

void PLXTriggerList::RemoveAll()
{
    std::vector<PLXTrigger*> old;
    old.swap(m_triggers);
    for (PLXTrigger* t : old)
        t->Release();
    m_iteration = 0;
}

void PLXTriggerList::Read(PLXFile& file)
{
    RemoveAll();
    PLXObjectCode code;
    for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(file, code, 4); more;
         more = PLXObjectCodeWalk::FindNextObjectCode(file, code, 4)) {
        if (code.IsNull())
            continue;
        PLXCodedObject* object = PLXClassRegistry::Instance().Create(code);
        auto* trigger = dynamic_cast<PLXTrigger*>(object);
        if (!trigger) {
            delete object;
            continue;
        }
        try {
            trigger->Read(file);
        } catch (const RKFileNonFatalException&) {
            trigger->Release();
            continue;
        } catch (...) {
            trigger->Release();
            throw;
        }
        m_triggers.push_back(trigger);
    }
}

bool PLXTriggerList::AddTrigger(PLXTrigger* trigger)
{
    if (!trigger)
        return false;
    for (PLXTrigger* t : m_triggers)
        if (t == trigger || t->Equals(trigger))
            return false;
    trigger->AddRef();
    m_triggers.push_back(trigger);
    return true;
}

bool PLXTriggerList::RemoveTrigger(PLXTrigger* trigger)
{
    for (size_t i = 0; i < m_triggers.size(); ++i) {
        if (m_triggers[i] == trigger) {
            m_triggers.erase(m_triggers.begin() + std::ptrdiff_t(i));
            if (m_iteration > i)
                --m_iteration;
            trigger->Release();
            return true;
        }
    }
    return false;
}

PLXTrigger* PLXTriggerList::GetFirstTrigger()
{
    m_iteration = 0;
    return GetNextTrigger();
}

PLXTrigger* PLXTriggerList::GetNextTrigger()
{
    return m_iteration < m_triggers.size() ? m_triggers[m_iteration++] : nullptr;
}

void PLXTriggerList::Activate(PLXActionList* actions, PLXActionHost* host)
{
    for (PLXTrigger* t : m_triggers)
        t->Activate(actions, host);
}

void PLXTriggerList::Deactivate(PLXActionList* actions, PLXActionHost* host)
{
    for (PLXTrigger* t : m_triggers)
        t->Deactivate(actions, host);
}

void PLXTriggerList::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    for (PLXTrigger* t : m_triggers)
        t->RemapObjectCodes(remap);
}

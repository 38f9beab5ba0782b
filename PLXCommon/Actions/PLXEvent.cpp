#include "PLXCommon/Actions/PLXEvent.h"

#include <cstring>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXEvent::PLXEvent(const PLXEvent& other) : PLXFileDataObject(other), RKReferenceClass(), m_name(other.m_name)
{
    if (other.m_actions)
        m_actions = other.m_actions->Clone();
    if (other.m_triggers)
        m_triggers = new PLXTriggerList(*other.m_triggers);
}

PLXEvent::~PLXEvent()
{
    if (m_actions)
        m_actions->Release();
    delete m_triggers;
}

PLXTriggerList* PLXEvent::CreateTriggerList()
{
    delete m_triggers;
    m_triggers = new PLXTriggerList;
    return m_triggers;
}

PLXActionList* PLXEvent::CreateActionList()
{
    if (m_actions)
        m_actions->Release();
    m_actions = new PLXActionList;
    return m_actions;
}

void PLXEvent::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    CreateActionList();
    CreateTriggerList();
    PLXString::Read(file, m_name);
    m_actions->Read(file);
    m_triggers->Read(file);
}

bool PLXEvent::Equals(const PLXEvent& other) const
{
    if (m_name.GetLength() != other.m_name.GetLength() ||
        std::memcmp(m_name.GetText(), other.m_name.GetText(), size_t(m_name.GetLength())) != 0)
        return false;
    if (!m_triggers != !other.m_triggers || (m_triggers && !m_triggers->Equals(*other.m_triggers)))
        return false;
    if (!m_actions != !other.m_actions || (m_actions && !m_actions->Equals(*other.m_actions)))
        return false;
    return true;
}

void PLXEvent::Attach(PLXActionHost* host)
{
    if (m_actions)
        m_actions->Attach(host);
    if (m_triggers)
        m_triggers->Activate(m_actions, host);
}

void PLXEvent::Detach(PLXActionHost* host)
{
    if (m_actions)
        m_actions->Detach(host);
    if (m_triggers)
        m_triggers->Deactivate(m_actions, host);
}

void PLXEvent::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    if (m_actions)
        m_actions->RemapObjectCodes(remap);
    if (m_triggers)
        m_triggers->RemapObjectCodes(remap);
}

#include "PLXCommon/Actions/PLXKeyboardTrigger.h"

#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXKeyboardTrigger::Read(RKFolderFile& file)
{
    using namespace PLXTriggerFields;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_key = Read16(file);
    m_modifiers = Optional(Read16, file, kAnyModifiers);
    m_event = Optional(Read32, file, kKeyDown);
}

bool PLXKeyboardTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXKeyboardTrigger*>(other);
    if (!o)
        return false;
    if (m_key == kAnyKey || o->m_key == kAnyKey)
        return true;
    if (m_event != o->m_event)
        return false;
    if (m_modifiers != kAnyModifiers && o->m_modifiers != kAnyModifiers && m_modifiers != o->m_modifiers)
        return false;
    return m_key == o->m_key;
}

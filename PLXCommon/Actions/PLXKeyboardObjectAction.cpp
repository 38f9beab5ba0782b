#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"

bool PLXKeyboardObjectAction::IsEqual(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXKeyboardObjectAction*>(other);
    return o && PLXObjectAction::Equals(o) && o->m_key == m_key && o->m_modifiers == m_modifiers &&
           o->m_keyValue == m_keyValue;
}

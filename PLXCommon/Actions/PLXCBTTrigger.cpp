#include "PLXCommon/Actions/PLXCBTTrigger.h"

#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXCBTTrigger::Read(RKFolderFile& file)
{
    using namespace PLXTriggerFields;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_event = Read32(file);
    m_code = ReadCode(file);
    m_value = Optional(Read32, file, 1);
}

bool PLXCBTTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXCBTTrigger*>(other);
    if (!o)
        return false;
    const bool sameEvent = o->m_event == m_event;
    switch (m_event) {
    case 0x880001:
    case 0x880002:
        return o->m_code == m_code && sameEvent && o->m_value == m_value;
    case 0x880003:
    case 0x880004:
    case 0x880005:
        return o->m_code == m_code && sameEvent;
    case 0x880006:
    case 0x880007:
        return o->m_value == m_value && sameEvent;
    case 0x880008:
    case 0x880009:
        return sameEvent;
    default:
        return false;
    }
}

void PLXCBTTrigger::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    remap.Remap(m_code);
}

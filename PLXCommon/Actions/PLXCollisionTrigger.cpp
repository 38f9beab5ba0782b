#include "PLXCommon/Actions/PLXCollisionTrigger.h"

#include <algorithm>

#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

PLXCollisionTrigger::PLXCollisionTrigger(const PLXObjectCode& other, int32_t event)
    : PLXTrigger(PLXObjectCode(3, 91, 0)), m_event(event)
{
    if (!(other == PLXObjectCode::Zero()))
        m_codes.push_back(other);
}

void PLXCollisionTrigger::Read(RKFolderFile& file)
{
    using namespace PLXTriggerFields;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_codes.clear();
    m_event = Read32(file);
    const uint16_t count = Read16(file);
    for (uint16_t i = 0; i < count; ++i)
        m_codes.push_back(ReadCode(file));
}

bool PLXCollisionTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXCollisionTrigger*>(other);
    return o && o->m_event == m_event && o->m_codes == m_codes;
}

bool PLXCollisionTrigger::Matches(PLXTrigger* probe)
{
    auto* o = dynamic_cast<PLXCollisionTrigger*>(probe);
    return o && o->m_event == m_event && !o->m_codes.empty() &&
           std::find(m_codes.begin(), m_codes.end(), o->m_codes.front()) != m_codes.end();
}

void PLXCollisionTrigger::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    for (PLXObjectCode& code : m_codes)
        remap.Remap(code);
}

void PLXCollisionTrigger::Activate(PLXActionList* actions, PLXActionHost* host)
{
    (void)actions;
    auto* object = dynamic_cast<PLXActiveGraphicalObject*>(host);
    if (!object)
        return;
    // Activated again on every show: a partner is added once, and never the host itself.
    for (const PLXObjectCode& code : m_codes) {
        const auto& partners = object->CollisionPartners();
        if (code == object->GetObjectCode() || std::find(partners.begin(), partners.end(), code) != partners.end())
            continue;
        object->AddCollisionPartner(code);
    }
}

#include "PLXCommon/Actions/PLXDropTrigger.h"

#include <algorithm>

#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"

void PLXDropTrigger::Read(RKFolderFile& file)
{
    using namespace PLXTriggerFields;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_dropped = ReadCode(file);
    m_codes.clear();
    if (file.GetVersion() > kListVersion) {
        m_event = Optional(Read32, file, kDefaultEvent);
        m_any = Optional(Read8, file, uint8_t(1));
        if (!m_any) {
            const uint32_t count = Optional(Read32, file, 0u);
            // Missing codes default, so only the record's end bounds a huge count.
            for (uint32_t i = 0; i < count && PLXRecordBytes::Left(file) > 0; ++i)
                m_codes.push_back(Optional(ReadCode, file, PLXObjectCode::Zero()));
        }
    } else {
        m_event = Optional(Read32, file, kDefaultEvent);
        m_codes.push_back(m_dropped);
        m_any = 0;
    }
}

bool PLXDropTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXDropTrigger*>(other);
    if (!o || o->m_event != m_event || o->m_any != m_any || o->m_codes.size() != m_codes.size())
        return false;
    for (const PLXObjectCode& code : m_codes)
        if (std::find(o->m_codes.begin(), o->m_codes.end(), code) == o->m_codes.end())
            return false;
    return true;
}

bool PLXDropTrigger::Matches(PLXTrigger* probe)
{
    auto* o = dynamic_cast<PLXDropTrigger*>(probe);
    if (!o || o->m_event != m_event)
        return false;
    return m_any || std::find(m_codes.begin(), m_codes.end(), o->m_dropped) != m_codes.end();
}

void PLXDropTrigger::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    for (PLXObjectCode& code : m_codes)
        remap.Remap(code);
}

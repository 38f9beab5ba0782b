#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"

#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXSynchronizationTrigger::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    uint8_t b[8];
    file.Read(b, 4);
    m_eventCode = int32_t(RKFileBytes::Get32(b));
    file.Read(b, 8);
    m_source = PLXObjectCode::FromBytes(b);
    try {
        file.Read(b, 4);
        m_value = int32_t(RKFileBytes::Get32(b));
    } catch (const RKFileNonFatalException&) {
        m_value = 0;
    }
}

bool PLXSynchronizationTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXSynchronizationTrigger*>(other);
    return o && o->m_source == m_source && o->m_eventCode == m_eventCode && o->m_value == m_value;
}

void PLXSynchronizationTrigger::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    remap.Remap(m_source);
    PLXTrigger::RemapObjectCodes(remap);
}

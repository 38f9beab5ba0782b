#include "PLXCommon/Actions/PLXQTVRObjectAction.h"

#include <bit>
#include <cstring>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXQTVRObjectAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    m_value = std::bit_cast<float>(R::Or([&] { return R::U32(file); }, uint32_t(0)));
    m_absolute = std::bit_cast<float>(R::Or([&] { return R::U32(file); }, uint32_t(0)));
}

bool PLXQTVRObjectAction::IsEqual(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXQTVRObjectAction*>(other);
    // By their bits, so a stored NaN equals itself.
    return o && PLXObjectAction::Equals(o) && std::memcmp(&m_value, &o->m_value, 4) == 0 &&
           std::memcmp(&m_absolute, &o->m_absolute, 4) == 0;
}

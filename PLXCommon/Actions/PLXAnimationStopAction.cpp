#include "PLXCommon/Actions/PLXAnimationStopAction.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXAnimationStopActionFields {

bool Read32(RKFolderFile& file, uint32_t& out)
{
    uint8_t b[4];
    try {
        file.Read(b, 4);
    } catch (const RKFileNonFatalException&) {
        return false;
    }
    out = RKFileBytes::Get32(b);
    return true;
}

} // namespace PLXAnimationStopActionFields

void PLXAnimationStopAction::Read(RKFolderFile& file)
{
    using PLXAnimationStopActionFields::Read32;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    m_mask = kEveryChannel;
    m_notify = 1;
    uint32_t v = 0;
    if (Read32(file, v))
        m_mask = v;
    if (Read32(file, v))
        m_notify = int32_t(v);
}

bool PLXAnimationStopAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXAnimationStopAction*>(other);
    return o && m_mask == o->m_mask && m_notify == o->m_notify && PLXObjectAction::Equals(o);
}

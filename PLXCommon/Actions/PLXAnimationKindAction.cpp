#include "PLXCommon/Actions/PLXAnimationKindAction.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXAnimationKindAction::PLXAnimationKindAction(const PLXObjectCode& classCode, int32_t actionCode,
                                               const Layout& layout, std::array<int32_t, 3> initial)
    : PLXAnimationAction(classCode, actionCode), m_layout(layout), m_fields(initial)
{
}

void PLXAnimationKindAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadCommon(file);
    for (int32_t i = 0; i < m_layout.count; ++i) {
        const size_t k = size_t(i);
        m_fields[k] = m_layout.widths[k] == 1
                          ? PLXFieldReader::Or([&] { return int32_t(PLXFieldReader::U8(file)); }, m_layout.missing[k])
                          : PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, m_layout.missing[k]);
    }
}

bool PLXAnimationKindAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXAnimationKindAction*>(other);
    if (!o || o->GetObjectCode().classId != GetObjectCode().classId)
        return false;
    for (int32_t i = 0; i < m_layout.count; ++i)
        if (o->m_fields[size_t(i)] != m_fields[size_t(i)])
            return false;
    return PLXAnimationAction::Equals(other);
}

#include "PLXCommon/Actions/PLXAnimationPathAction.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXAnimationPathAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadCommon(file);
    m_path = R::Or([&] { return R::Code(file); }, PLXObjectCode::Zero());
    m_turn = R::Or([&] { return R::U8(file); }, uint8_t(0));
    m_start = R::Or([&] { return R::I32(file); }, 0);
    m_end = R::Or([&] { return R::I32(file); }, int32_t(kWhole));
    file.ReadString(m_text);
}

bool PLXAnimationPathAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXAnimationPathAction*>(other);
    return o && o->m_path == m_path && o->m_turn == m_turn && o->m_start == m_start && o->m_end == m_end &&
           PLXAnimationAction::Equals(other);
}

#include "PLXCommon/Actions/PLXFrameStreamObjectAction.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXFrameStreamObjectAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    m_slide = R::Or([&] { return R::I32(file); }, 0);
    m_events = R::Or([&] { return R::U8(file); }, uint8_t(1));
}

bool PLXFrameStreamObjectAction::IsEqual(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXFrameStreamObjectAction*>(other);
    return o && PLXObjectAction::Equals(o) && m_slide == o->m_slide && m_events == o->m_events;
}

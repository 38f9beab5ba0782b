#include "PLXCommon/Actions/PLXBookmarkAction.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXBookmarkAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    m_object = R::Or([&] { return R::Code(file); }, PLXObjectCode());
}

bool PLXBookmarkAction::IsEqual(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXBookmarkAction*>(other);
    return o && PLXObjectAction::Equals(o) && m_object == o->m_object;
}

#include "PLXCommon/Actions/PLXVideoObjectAction.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXVideoObjectAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    m_first = R::Or([&] { return R::I32(file); }, int32_t(-1));
    m_second = R::Or([&] { return R::I32(file); }, int32_t(-1));
    m_events = R::Or([&] { return R::U8(file); }, uint8_t(1));
    if (file.GetVersion() < kCurrentCodesVersion) {
        switch (GetActionCode()) {
        case 200:
            SetActionCode(kPlay);
            break;
        case 201:
            SetActionCode(kStop);
            break;
        case 204:
            SetActionCode(kSeek);
            break;
        default:
            break;
        }
    }
}

bool PLXVideoObjectAction::IsEqual(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXVideoObjectAction*>(other);
    return o && PLXObjectAction::Equals(o) && m_first == o->m_first && m_second == o->m_second &&
           m_events == o->m_events;
}

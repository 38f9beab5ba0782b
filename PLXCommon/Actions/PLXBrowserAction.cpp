#include "PLXCommon/Actions/PLXBrowserAction.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileException.h"

namespace PLXBrowserActionDetail {

RKString Text(RKFolderFile& file)
{
    RKString s;
    try {
        file.ReadString(s);
    } catch (const RKFileNonFatalException&) {
        return RKString("");
    }
    return s;
}

} // namespace PLXBrowserActionDetail

void PLXBrowserAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    const bool old = file.GetVersion() < kCurrentCodesVersion;
    if (old) {
        const uint8_t index = R::Or([&] { return R::U8(file); }, uint8_t(0));
        if (index <= 6)
            SetActionCode(kNavigate + index);
    }
    m_address = PLXBrowserActionDetail::Text(file);
    m_flag = R::Or([&] { return R::U8(file); }, uint8_t(0));
    m_variable = PLXBrowserActionDetail::Text(file);
    if (old && GetActionCode() == kNavigateToVariable) {
        m_variable = m_address;
        m_address = RKString("");
    }
}

bool PLXBrowserAction::IsEqual(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXBrowserAction*>(other);
    return o && PLXObjectAction::Equals(o) && m_address == o->m_address && m_flag == o->m_flag &&
           m_variable == o->m_variable;
}

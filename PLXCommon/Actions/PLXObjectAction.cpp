#include "PLXCommon/Actions/PLXObjectAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXObjectActionFields {

PLXObjectCode ReadCode(PLXFile& file)
{
    uint8_t b[8];
    file.Read(b, 8);
    return PLXObjectCode::FromBytes(b);
}

int32_t Read32(PLXFile& file)
{
    uint8_t b[4];
    file.Read(b, 4);
    return int32_t(RKFileBytes::Get32(b));
}

} // namespace PLXObjectActionFields

void PLXObjectAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
}

void PLXObjectAction::ReadActionFields(PLXFile& file)
{
    using namespace PLXObjectActionFields;
    m_target = ReadCode(file);
    m_actionCode = Read32(file);
    m_view = ReadCode(file);
    m_page = ReadCode(file);
    m_parameter = 0;
    if (file.GetVersion() > kParameterVersion) {
        try {
            m_parameter = Read32(file);
        } catch (const RKFileNonFatalException&) {
            m_parameter = 0;
        }
    }
}

bool PLXObjectAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXObjectAction*>(other);
    return o && m_target == o->m_target && m_actionCode == o->m_actionCode && m_view == o->m_view &&
           m_page == o->m_page && m_parameter == o->m_parameter;
}

int32_t PLXObjectAction::Attach(PLXActionHost* host)
{
    if (!host)
        return 1;
    if (PLXRecursiveObjectContainer* instance = host->GetPageInstance()) {
        m_view = instance->GetViewCode();
        m_page = instance->GetPageCode();
    }
    if (m_target == kSelf)
        m_target = host->GetHostObjectCode();
    return 1;
}

int32_t PLXObjectAction::GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind)
{
    if (m_actionCode == 1203) {
        kind = 1;
        return 0;
    }
    kind = m_actionCode == 102 ? 4 : 1;
    return AskTargetDuration(page);
}

bool PLXObjectAction::AskDurationOf(PLXRecursiveObjectContainer* page, const PLXObjectCode& code, int32_t& duration)
{
    duration = 0;
    auto* instance = dynamic_cast<PLXPageInstance*>(page);
    PLXPage* shown = instance ? instance->GetPage() : nullptr;
    if (!shown)
        return false;
    // The page's own table of its objects: no search through the tree.
    auto* target = dynamic_cast<PLXObject*>(shown->FindObjectByCode(code));
    if (!target)
        return false;
    // The answer is the duration; the kind (1: a duration) goes back in the argument.
    int32_t kind = 1;
    duration = target->GetActionDuration(this, kind);
    return true;
}

void PLXObjectAction::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    remap.Remap(m_target);
}

int32_t PLXObjectAction::Execute(PLXActionNotifyCallback* callback, int32_t flag)
{
    (void)callback;
    (void)flag;
    auto* copy = static_cast<PLXObjectAction*>(Clone());
    PLXApp* app = PLXApp::GetCurrent();
    if (!app) {
        // No player on this thread: the copy cannot be delivered.
        copy->Abort();
        copy->Release();
        return 1;
    }
    app->QueueRequest(copy);
    return 1;
}

#include "PLXCommon/Actions/PLXSnapshotAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include <string>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXSnapshotList.h"
#include "PLXCommon/Publication/PLXTextExpressionManager.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXSnapshotAction::PLXSnapshotAction() : PLXActionListEntry(PLXObjectCode(3, 128, 0)) {}

PLXSnapshotAction::PLXSnapshotAction(const PLXObjectCode& code)
    : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXSnapshotAction::PLXSnapshotAction(const PLXSnapshotAction& other)
    : PLXActionListEntry(other), m_command(other.m_command), m_fileName(other.m_fileName)
{
}

void PLXSnapshotAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_command = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, 0);
    PLXString::ReadOrDefault(file, m_fileName, "");
}

bool PLXSnapshotAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXSnapshotAction*>(other);
    return o && o->m_command == m_command && o->m_fileName == m_fileName;
}

int32_t PLXSnapshotAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXSnapshotAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

int32_t PLXSnapshotAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (!m_host)
        return 2;
    auto* instance = dynamic_cast<PLXPageInstance*>(m_host->GetPageInstance());
    if (!PLXPlayer::GetCurrentPlayer() || !instance)
        return 1;
    PLXView* view = instance->GetInstanceView();
    if (m_command == kSnapshot) {
        PLXPage* page = instance->GetPage();
        if (!page)
            page = dynamic_cast<PLXPage*>(instance);
        PLXPublication* publication = page ? page->GetPublication() : nullptr;
        if (PLXSnapshotList* store = publication ? publication->GetSnapshotList() : nullptr)
            store->TakeSnapshot(instance, view);
    } else if (m_command == kSaveImage) {
        RKString name = m_fileName;
        PLXTextExpressionManager::ResolveText(name, PLXActionScope::Of(m_host), PLXActionScope::ThisOf(m_host));
        // An authored name is written only where the file-writing check allows.
        std::string native;
        if (PLXFileAccess::MayWrite(name.GetText(), view ? view->GetWindow() : 0, &native))
            PLXSnapshotList::SaveViewImage(RKString(native.c_str()), view);
    }
    return 1;
}

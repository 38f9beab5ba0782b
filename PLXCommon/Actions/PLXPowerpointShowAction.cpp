#include "PLXCommon/Actions/PLXPowerpointShowAction.h"

#include <algorithm>
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKRand.h"

namespace PLXPowerpointShowDetail {

PLXActiveGraphicalObject* Member(PLXRecursiveObjectContainer* instance, const PLXObjectCode& code)
{
    return dynamic_cast<PLXActiveGraphicalObject*>(instance->FindChildByCode(code, true));
}

} // namespace PLXPowerpointShowDetail

PLXPowerpointShowAction::PLXPowerpointShowAction() : PLXActionListEntry(PLXObjectCode(3, 115, 0)) {}

PLXPowerpointShowAction::PLXPowerpointShowAction(const PLXObjectCode& code)
    : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXPowerpointShowAction::PLXPowerpointShowAction(const PLXPowerpointShowAction& other)
    : PLXActionListEntry(other), m_operation(other.m_operation), m_list(other.m_list), m_gotoPage(other.m_gotoPage),
      m_page(other.m_page), m_random(other.m_random)
{
}

void PLXPowerpointShowAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_operation = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(kShowNext));
    m_list = PLXFieldReader::Or([&] { return PLXFieldReader::Code(file); }, PLXObjectCode(0, 0, 0));
    m_gotoPage = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(1));
    m_page = PLXObjectCode(0, 0, 8);
    if (m_gotoPage)
        m_page = PLXFieldReader::Or([&] { return PLXFieldReader::Code(file); }, PLXObjectCode(0, 0, 8));
    m_random = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
}

bool PLXPowerpointShowAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXPowerpointShowAction*>(other);
    return o && o->m_operation == m_operation && o->m_list == m_list && o->m_page == m_page &&
           o->m_gotoPage == m_gotoPage && o->m_random == m_random;
}

int32_t PLXPowerpointShowAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXPowerpointShowAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

void PLXPowerpointShowAction::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    remap.Remap(m_list);
    remap.Remap(m_page);
}

bool PLXPowerpointShowAction::ShowNext(PLXRecursiveObjectContainer* instance,
                                       PLXObjectListObject::PLXObjectListObjectProperties& list)
{
    using PLXPowerpointShowDetail::Member;
    if (!m_random) {
        // Members already shown are passed over because they are shown, not
        // because of the history.
        for (const PLXObjectCode& code : list.GetListed()) {
            PLXActiveGraphicalObject* member = Member(instance, code);
            if (member && !member->IsShown()) {
                member->Show(0);
                list.AppendShown(code);
                return true;
            }
        }
        return false;
    }
    if (list.GetShownCount() >= list.GetListedCount())
        return false;
    // The draw holds the members not in the history; one found missing or
    // already shown leaves it, so the pick always ends.
    std::vector<PLXObjectCode> draw;
    for (const PLXObjectCode& code : list.GetListed())
        if (!list.IsShown(code))
            draw.push_back(code);
    while (!draw.empty()) {
        const size_t index = size_t(RKRand()) % draw.size();
        const PLXObjectCode code = draw[index];
        PLXActiveGraphicalObject* member = Member(instance, code);
        if (member && !member->IsShown()) {
            member->Show(0);
            list.AppendShown(code);
            return true;
        }
        draw.erase(draw.begin() + std::ptrdiff_t(index));
    }
    return false;
}

bool PLXPowerpointShowAction::HideLast(PLXRecursiveObjectContainer* instance,
                                       PLXObjectListObject::PLXObjectListObjectProperties& list)
{
    PLXObjectCode code;
    if (!list.RemoveLastShown(code))
        return false;
    PLXActiveGraphicalObject* member = PLXPowerpointShowDetail::Member(instance, code);
    if (!member || !member->IsShown())
        return false;
    member->Hide(0);
    return true;
}

void PLXPowerpointShowAction::GotoPage(PLXRecursiveObjectContainer* instance)
{
    PLXApp* app = PLXApp::GetCurrent();
    if (!app)
        return;
    auto* action = new PLXPlayerGotoPageAction;
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetActionCode(PLXPlayer::kNavigate);
    action->SetViewCode(instance->GetViewCode());
    action->SetPageCode(instance->GetPageCode());
    action->SetSecondCode(PLXObjectCode(0, 0, 5));
    action->SetDestination(m_page);
    app->ScheduleDelayed(action, 0);
}

int32_t PLXPowerpointShowAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    PLXRecursiveObjectContainer* instance = m_host ? m_host->GetPageInstance() : nullptr;
    if (!instance)
        return 1;
    bool done = false;
    auto* object = dynamic_cast<PLXObjectListObject*>(instance->FindChildByCode(m_list, true));
    if (auto* list = object ? object->GetObjectListProperties() : nullptr) {
        if (m_operation == kShowNext)
            done = ShowNext(instance, *list);
        else if (m_operation == kHideLast)
            done = HideLast(instance, *list);
    }
    if (!done && m_gotoPage)
        GotoPage(instance);
    return 1;
}

#include "PLXCommon/Actions/PLXMultiObjectAction.h"

#include <algorithm>

#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXMultiObjectAction::~PLXMultiObjectAction()
{
    m_targets.clear();
}

void PLXMultiObjectAction::Read(RKFolderFile& file)
{
    m_targets.clear();
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadTargets(file);
}

void PLXMultiObjectAction::ReadTargets(RKFolderFile& file)
{
    m_targets.clear();
    ReadActionFields(file);
    const int16_t count = PLXFieldReader::Or([&] { return int16_t(PLXFieldReader::U16(file)); }, int16_t(0));
    // A count past the record's end keeps the codes that are there.
    for (int32_t i = 0; i < count; ++i) {
        try {
            m_targets.push_back(PLXFieldReader::Code(file));
        } catch (const RKFileNonFatalException&) {
            break;
        }
    }
}

bool PLXMultiObjectAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXMultiObjectAction*>(other);
    return o && o->m_targets == m_targets && PLXProlongedObjectAction::Equals(o);
}

void PLXMultiObjectAction::Detach(PLXActionHost* host)
{
    // The waiter is dropped unnotified; copies still running report to nobody.
    m_pending.Set(nullptr);
    PLXProlongedObjectAction::Detach(host);
}

int32_t PLXMultiObjectAction::GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind)
{
    kind = 1;
    int32_t longest = 0;
    for (const PLXObjectCode& code : m_targets) {
        int32_t duration = 0;
        if (AskDurationOf(page, code, duration))
            longest = std::max(longest, duration);
    }
    return longest;
}

void PLXMultiObjectAction::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    for (PLXObjectCode& code : m_targets)
        remap.Remap(code);
    PLXProlongedObjectAction::RemapObjectCodes(remap);
}

PLXProlongedObjectAction* PLXMultiObjectAction::CloneForTarget(const PLXObjectCode& code)
{
    auto* copy = new PLXProlongedObjectAction;
    copy->SetTarget(code);
    copy->SetActionCode(GetActionCode());
    copy->SetViewCode(GetViewCode());
    copy->SetPageCode(GetPageCode());
    copy->SetParameter(GetParameter());
    return copy;
}

int32_t PLXMultiObjectAction::Execute(PLXActionNotifyCallback* callback, int32_t flag)
{
    m_outstanding = 0;
    for (const PLXObjectCode& code : m_targets) {
        PLXProlongedObjectAction* copy = CloneForTarget(code);
        if (!copy)
            continue;
        // A transition copy goes to the queue as one action for its target.
        int32_t answer = dynamic_cast<PLXMultiObjectAction*>(copy) ? copy->PLXProlongedObjectAction::Execute(this, flag)
                                                                   : copy->Execute(this, flag);
        copy->Release();
        if (answer == 0)
            ++m_outstanding;
    }
    if (m_outstanding == 0)
        return 1;
    m_pending.Set(callback);
    return 0;
}

void PLXMultiObjectAction::Notify(int32_t result)
{
    m_pending.FinishOne(result, m_outstanding);
}

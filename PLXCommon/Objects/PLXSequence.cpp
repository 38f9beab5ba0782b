#include "PLXCommon/Objects/PLXSequence.h"

#include <algorithm>
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Animation/PLXSequenceTrack.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"

// ---- properties

PLXSequence::PLXSequenceProperties::PLXSequenceProperties(const PLXSequenceProperties& other)
    : PLXObjectObjectProperties(other), repeatCount(other.repeatCount), autoStart(other.autoStart),
      objectCode(other.objectCode)
{
    for (PLXSequenceTrack* t : other.m_tracks)
        m_tracks.push_back(t->Clone());
}

PLXSequence::PLXSequenceProperties::~PLXSequenceProperties()
{
    ReleaseTracks();
}

void PLXSequence::PLXSequenceProperties::ReleaseTracks()
{
    std::vector<PLXSequenceTrack*> tracks = std::move(m_tracks);
    m_tracks.clear();
    for (PLXSequenceTrack* t : tracks)
        t->Release();
}

// Framed, as every object's properties are: the unnamed properties record
// holds the own fields and the tracks first and the object level's record
// after them. Only the order differs from the kinds that start with their
// base.
void PLXSequence::PLXSequenceProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    ReleaseTracks();
    repeatCount = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(1));
    autoStart = R::Or([&] { return R::U8(file); }, uint8_t(0));
    objectCode = R::Or([&] { return R::Code(file); }, PLXObjectCode::Zero());
    const int32_t count = R::Or([&] { return R::I32(file); }, int32_t(0));
    // A stored count larger than the tracks there ends at the first missing one.
    for (int32_t i = 0; i < count; ++i) {
        auto* track = new PLXSequenceTrack(nullptr);
        try {
            track->Read(file);
        } catch (const RKFileNonFatalException&) {
            track->Release();
            break;
        } catch (...) {
            track->Release();
            throw;
        }
        m_tracks.push_back(track);
    }
    PLXObjectObjectProperties::Read(file);
}

void PLXSequence::PLXSequenceProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXSequenceProperties*>(&other);
    if (!o || o == this)
        return;
    repeatCount = o->repeatCount;
    autoStart = o->autoStart;
    objectCode = o->objectCode;
    ReleaseTracks();
    for (PLXSequenceTrack* t : o->m_tracks)
        m_tracks.push_back(t->Clone());
    PLXObjectObjectProperties::CopyFrom(other);
}

// ---- sequence

PLXSequence::PLXSequence(const PLXObjectCode& code) : PLXObject(code) {}

PLXSequence::PLXSequence(const PLXSequence& other) : PLXObject(other), PLXScriptObject(), RKUpdateTarget() {}

PLXSequence::~PLXSequence()
{
    SetUpdating(false, 0);
}

void PLXSequence::OwnTracks()
{
    if (PLXSequenceProperties* p = GetSequenceProperties())
        for (PLXSequenceTrack* t : p->GetTracks())
            t->SetOwner(this);
}

int32_t PLXSequence::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    const int32_t code = action ? action->GetActionCode() : 0;
    switch (code) {
    case kStartRequest:
        StartSequence(true);
        return 1;
    case 1201:
    case 1202:
        return 1;
    case kStopRequest:
        StopSequence();
        return 1;
    default:
        return PLXObject::ReceiveAction(action, context);
    }
}

void PLXSequence::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXObject::Attach(pageInstance, flag);
    m_state = kStopped;
    OwnTracks();
    if (IsAttachedToRunView())
        if (PLXSequenceProperties* p = GetSequenceProperties())
            for (PLXSequenceTrack* t : p->GetTracks())
                if (t->GetEntryCount() > 0)
                    t->AttachActions(this);
    m_pageStarted = false;
}

void PLXSequence::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    m_state = kStopped;
    PLXObject::Detach(pageInstance);
    if (PLXSequenceProperties* p = GetSequenceProperties())
        for (PLXSequenceTrack* t : p->GetTracks())
            if (t->IsRunning()) {
                t->DetachActions(this);
                t->RequestStop();
                t->Stop();
            }
    m_runningTracks.clear();
    SetUpdating(false, 0);
}

bool PLXSequence::HasInitiallyVisibleGraphicalParent(bool& hasParent)
{
    auto* parent = dynamic_cast<PLXGraphicalObject*>(GetParent());
    hasParent = parent != nullptr;
    return parent && parent->IsVisibleAtStart();
}

void PLXSequence::Start()
{
    m_repeatsLeft = 0;
    PLXSequenceProperties* p = GetSequenceProperties();
    if (IsAttachedToRunView() && p && p->autoStart) {
        bool hasParent = false;
        const bool visible = HasInitiallyVisibleGraphicalParent(hasParent);
        if (!hasParent || visible)
            StartSequence(true);
    }
    m_pageStarted = true;
    PLXObject::Start();
}

void PLXSequence::Show(int32_t depth)
{
    PLXObject::Show(depth);
    PLXSequenceProperties* p = GetSequenceProperties();
    bool hasParent = false;
    HasInitiallyVisibleGraphicalParent(hasParent);
    if (m_pageStarted && IsAttachedToRunView() && p && p->autoStart && hasParent)
        StartSequence(true);
}

void PLXSequence::Hide(int32_t depth)
{
    StopSequence();
    PLXObject::Hide(depth);
}

void PLXSequence::StartSequence(bool resetRepeats)
{
    if (m_state != kStopped)
        return;
    PLXSequenceProperties* p = GetSequenceProperties();
    m_stopRequested = false;
    if (resetRepeats)
        m_repeatsLeft = p ? p->repeatCount : 0;
    m_runningTracks.clear();
    if (p)
        for (PLXSequenceTrack* t : p->GetTracks())
            if (t->GetEntryCount() > 0) {
                t->SetOwner(this);
                t->Start();
                m_runningTracks.push_back(t);
            }
    m_startTime = 0xFFFFFFFFu;
    m_state = kRunning;
    SetUpdating(true, 0);
}

void PLXSequence::StopSequence()
{
    m_stopRequested = true;
    if (PLXSequenceProperties* p = GetSequenceProperties())
        for (PLXSequenceTrack* t : p->GetTracks())
            t->RequestStop();
}

bool PLXSequence::UpdateScheduled(uint32_t time, uint32_t& next)
{
    next = 0xFFFFFFFFu;
    if (m_state != kRunning)
        return true;
    if (m_startTime == 0xFFFFFFFFu)
        m_startTime = time;
    const uint32_t elapsed = time - m_startTime;
    for (;;) {
        PLXSequenceTrack* winner = nullptr;
        uint32_t best = 0;
        for (size_t i = 0; i < m_runningTracks.size();) {
            PLXSequenceTrack* t = m_runningTracks[i];
            int32_t at = -1;
            if (!t->IsRunning() || !t->GetNextTime(&at)) {
                t->Stop();
                m_runningTracks.erase(m_runningTracks.begin() + std::ptrdiff_t(i));
                continue;
            }
            ++i;
            if (t->GetState() == PLXSequenceTrack::kWaiting)
                continue; // no time while its action runs
            // Unsigned: an entry at -1 comes last; on a tie the earlier track wins.
            if (!winner || uint32_t(at) < best) {
                winner = t;
                best = uint32_t(at);
            }
        }
        if (!winner)
            break;
        if (elapsed <= best) {
            next = m_startTime + best;
            break;
        }
        winner->Advance();
        // The action may have left the page or stopped the sequence for good.
        if (m_state != kRunning)
            return true;
    }
    if (!m_runningTracks.empty())
        return true;
    m_state = kStopped;
    if (m_stopRequested) {
        SetUpdating(false, 0);
    } else if (m_repeatsLeft > 0 || m_repeatsLeft == -1) {
        if (m_repeatsLeft != -1)
            --m_repeatsLeft;
        StartSequence(false);
        next = 0;
    }
    return true;
}

int32_t PLXSequence::GetActionDuration(PLXObjectAction* action, int32_t& kind)
{
    if (kind > 4) {
        kind = action && action->GetTarget() == GetObjectCode() ? 4 : 1;
        return 0;
    }
    if (kind == 4)
        return 0;
    if (m_inDurationQuery) {
        kind = 1;
        return 0;
    }
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_inDurationQuery);
    PLXSequenceProperties* p = GetSequenceProperties();
    if (p && p->repeatCount == -1) {
        kind = 3;
        return 0;
    }
    int64_t longest = 0;
    if (p)
        for (PLXSequenceTrack* t : p->GetTracks())
            longest = std::max<int64_t>(longest, t->GetDuration());
    if (p && p->repeatCount > 0)
        longest *= int64_t(p->repeatCount) + 1;
    kind = 1;
    return int32_t(std::min<int64_t>(longest, INT32_MAX));
}

// ---- script

namespace PLXSequenceScript {

PLXSequence* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXSequence*>(thisValue.GetObjectChecked());
}

RKScriptStatus& Start(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                      const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXSequence* s = This(thisValue))
        s->StartSequence(true);
    return status;
}

RKScriptStatus& Stop(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                     const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXSequence* s = This(thisValue))
        s->StopSequence();
    return status;
}

} // namespace PLXSequenceScript

const PLXScriptMethodEntry PLXSequence::MethodTable[] = {
    {"Start", PLXSequenceScript::Start, 0, 646},
    {"Stop", PLXSequenceScript::Stop, 0, 393},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXSequence::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable});
}

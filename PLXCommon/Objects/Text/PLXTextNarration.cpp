// Narration: the text's sound plays while one marked passage after another
// takes the narration style, each until its cue time counted from the
// moment the sound started.
#include <algorithm>
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXSoundObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationObjectAction.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "platform/RKSysClock.h"

namespace PLXTextNarrationDetail {

int32_t CueCount(const PLXText::PLXTextProperties* p)
{
    return p ? int32_t(std::min(p->cueIds.size(), p->cueTimes.size())) : 0;
}

} // namespace PLXTextNarrationDetail

void PLXText::QueueNarrationSound(int32_t code)
{
    PLXTextProperties* p = GetTextProperties();
    PLXApp* app = PLXApp::GetCurrent();
    if (!p || !app)
        return;
    auto* sound = new PLXSoundObjectAction;
    sound->SetTarget(p->narrationSound);
    sound->SetActionCode(code);
    sound->SetViewCode(GetViewCode());
    sound->SetPageCode(GetPageCode());
    app->QueueRequest(sound);
}

void PLXText::PlayNarration()
{
    if (PLXTextNarrationDetail::CueCount(GetTextProperties()) == 0)
        return;
    if (m_narrating) {
        m_cueIndex = -1;
        StepNarration();
    }
    m_narrating = true;
    m_cueIndex = -1;
    SetCaret(0);
    QueueNarrationSound(PLXSoundObjectAction::kPlay);
}

void PLXText::StopNarration()
{
    if (PLXTextNarrationDetail::CueCount(GetTextProperties()) == 0)
        return;
    QueueNarrationSound(PLXSoundObjectAction::kStop);
    m_narrating = false;
    StepNarration();
}

void PLXText::RefreshNarrationRange()
{
    InvalidateLayout();
    RebuildLayout();
    OnDisplayChanged();
}

void PLXText::StepNarration()
{
    PLXTextProperties* p = GetTextProperties();
    const int32_t n = PLXTextNarrationDetail::CueCount(p);
    if (n == 0)
        return;
    int32_t s = 0, e = 0;
    if (m_cueIndex < 0 || !m_narrating) {
        for (int32_t i = 0; i < n; ++i)
            RemoveLinkStyle(p->cueIds[size_t(i)]);
        m_narrating = false;
        const int32_t last = m_cueIndex - 1 < 0 ? n - 1 : m_cueIndex - 1;
        SelectLinkRuns(p->cueIds[size_t(last)]);
        GetSelection(&s, &e);
        ClearSelection();
        RefreshNarrationRange();
        return;
    }
    if (m_cueIndex > 0) {
        const int32_t previous = p->cueIds[size_t(m_cueIndex - 1)];
        RemoveLinkStyle(previous);
    }
    SetLinkStyle(p->cueIds[size_t(m_cueIndex)], p->narrationStyle);
    if (SelectLinkRuns(p->cueIds[size_t(m_cueIndex)]) && GetSelection(&s, &e)) {
        ClearSelection();
        ScrollToShowCharacter(s);
    }
    RefreshNarrationRange();
    if (PLXApp* app = PLXApp::GetCurrent()) {
        auto* step = new PLXObjectAction(PLXObjectCode(0, 0, 0));
        step->SetTarget(GetObjectCode());
        step->SetActionCode(510);
        step->SetViewCode(GetViewCode());
        step->SetPageCode(GetPageCode());
        // A cue time already passed steps at once.
        const int64_t delay = int64_t(p->cueTimes[size_t(m_cueIndex)]) + int64_t(m_narrationStart) -
                              int64_t(RKSysTimeGetTime());
        app->ScheduleDelayed(step, uint32_t(std::clamp<int64_t>(delay, 0, INT32_MAX)));
    }
    if (++m_cueIndex >= n)
        m_cueIndex = -1;
}

bool PLXText::ReceiveNarrationAction(PLXObjectAction* action)
{
    const int32_t code = action->GetActionCode();
    const bool mine = action->GetTarget() == GetObjectCode();
    if (code == 510 && mine) {
        StepNarration();
        return true;
    }
    if (code == 370 && mine) {
        PlayNarration();
        return true;
    }
    if (code == 371 && mine) {
        StopNarration();
        return true;
    }
    if (code != 700 && code != 701)
        return false;
    auto* sync = dynamic_cast<PLXSynchronizationObjectAction*>(action);
    PLXTextProperties* p = GetTextProperties();
    if (!sync || !p || !m_narrating || m_cueIndex != -1 || sync->GetSource() != p->narrationSound)
        return false;
    if (code == 700) {
        // The sound started: the first cue now. Its step is the only one
        // the start makes, or a single cue would end as it begins.
        m_cueIndex = 0;
        m_narrationStart = RKSysTimeGetTime();
        StepNarration();
        return false;
    }
    StepNarration();
    return false;
}

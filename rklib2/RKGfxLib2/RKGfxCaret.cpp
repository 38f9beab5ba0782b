#include "rklib2/RKGfxLib2/RKGfxCaret.h"

#include <algorithm>

#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"

RKGfxCaret::RKGfxCaret(IRKGfxDrawContextParent* parent, IRKGfxSession* session) : RKGfxDrawContext(parent, session)
{
    SetDepth(2, true);
}

RKGfxCaret::~RKGfxCaret() = default;

bool RKGfxCaret::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxCaret))
        return Answer(static_cast<IRKGfxCaret*>(this), out);
    return RKGfxDrawContext::QueryInterface(iid, out);
}

void RKGfxCaret::InvalidateBounds()
{
    if (!m_parent)
        return;
    RKRect b;
    GetBounds(b);
    m_parent->InvalidateFromChild(RegionOfBounds(b), this, false);
}

void RKGfxCaret::SetLine(const RKPoint& from, const RKPoint& to)
{
    if (from == m_from && to == m_to)
        return;
    InvalidateBounds();
    m_from = from;
    m_to = to;
    InvalidateBounds();
    SetChangedFlags(RKGfxChangeBounds);
}

void RKGfxCaret::GetLine(RKPoint& from, RKPoint& to)
{
    from = m_from;
    to = m_to;
}

void RKGfxCaret::Show(bool blink)
{
    RKGfxDrawContext::Show(true);
    if (blink) {
        // Shown already, the line must still appear at once.
        if (!m_phase) {
            m_phase = true;
            InvalidateBounds();
        }
        SetUpdating(true, int32_t(RKSysGetCaretBlinkTime()), 0);
    }
}

void RKGfxCaret::Hide(bool stopBlink)
{
    RKGfxDrawContext::Hide(true);
    if (stopBlink)
        SetUpdating(false, 0, 0);
}

void RKGfxCaret::SetWidth(int32_t width)
{
    m_width = std::clamp(width, 0, 0x10000);
    InvalidateBounds();
    SetChangedFlags(RKGfxChangeBounds);
}

void RKGfxCaret::GetBounds(RKRect& out)
{
    out = RKRect(std::min(m_from.x, m_to.x) - m_width, std::min(m_from.y, m_to.y) - m_width,
                 std::max(m_from.x, m_to.x) + 1 + m_width, std::max(m_from.y, m_to.y) + 1 + m_width);
}

void RKGfxCaret::Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    if (!m_phase || !target)
        return;
    RKGfxDC* dc = target->GetDC(false);
    if (!dc)
        return;
    // Inverting twice restores: only the area being redrawn may be touched.
    dc->SetClipRegion(request.updateRegion);
    dc->SetROP2(6); // R2_NOT
    dc->SetPen(m_width, 0xFFFFFF, 0);
    dc->MoveTo(m_from.x, m_from.y);
    dc->LineTo(m_to.x, m_to.y);
    dc->RestoreROP2();
    dc->ClearClip();
    target->ReleaseDC();
}

void RKGfxCaret::Update(uint32_t)
{
    if (m_state.changedMask & RKGfxChangeBounds)
        GetBounds(m_state.bounds);
    m_state.changedMask = 0;
}

bool RKGfxCaret::UpdateScheduled(uint32_t time, uint32_t& next)
{
    m_phase = !m_phase;
    InvalidateBounds();
    next = time + RKSysGetCaretBlinkTime();
    return true;
}

#include "rklib2/RKGfxObject/RKGfxIconImage.h"

#include <cmath>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysIcon.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKGfxIconImageDetail {

int32_t Scaled(int32_t v, float scale)
{
    const double p = std::trunc(double(v) * scale);
    if (!(p == p))
        return 0;
    return p >= 2147483647.0 ? INT32_MAX : p <= -2147483648.0 ? INT32_MIN : int32_t(p);
}

// 0 and the never-due value mark states of their own: a due time that
// lands on one moves on to 1.
uint32_t DueTime(uint32_t t)
{
    return t == 0 || t == RKGfxIconImage::kNever ? 1 : t;
}

} // namespace RKGfxIconImageDetail

bool RKGfxIconImage::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxIconImage))
        return Answer(static_cast<IRKGfxIconImage*>(this), out);
    return RKGfxImageBase::QueryInterface(iid, out);
}

void RKGfxIconImage::SetSource(IRKGfxIconImageSource* source)
{
    m_source = source;
    m_iconRect = RKRect(0, 0, 0, 0);
    m_frameIndex = 0;
    const RKSysHICON icon = m_source ? m_source->GetIcon() : 0;
    if (!icon)
        return;
    RKSysIconInfo info;
    if (!RKSysGetIconInfo(icon, &info))
        return;
    m_hotspot = RKPoint(int32_t(info.xHotspot), int32_t(info.yHotspot));
    RKSysBitmapDesc desc{};
    if (info.colour && info.colour->GetObject(&desc))
        m_iconRect = RKRect(0, 0, desc.bmWidth, desc.bmHeight);
    else
        m_iconRect = RKRect(0, 0, 32, 32);
    m_iconRect.Offset(-m_hotspot.x, -m_hotspot.y);
    RKSysGdiObject::DeleteObject(info.colour);
    RKSysGdiObject::DeleteObject(info.mask);
}

void RKGfxIconImage::SetFrames(int32_t count, const uint32_t* rates, const uint32_t* steps)
{
    m_frameCount = count;
    if (count < 2)
        return;
    m_frameRates.assign(size_t(count), 0);
    m_frameSequence.assign(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        m_frameRates[size_t(i)] = rates ? rates[i] : 0;
        m_frameSequence[size_t(i)] = steps ? steps[i] : uint32_t(i);
    }
}

void RKGfxIconImage::GetRect(RKRect& out)
{
    using RKGfxIconImageDetail::Scaled;
    out = RKRect(Scaled(m_iconRect.left, m_scaleX), Scaled(m_iconRect.top, m_scaleY), Scaled(m_iconRect.right, m_scaleX),
                 Scaled(m_iconRect.bottom, m_scaleY));
}

void RKGfxIconImage::AddUser()
{
    RKGfxImageBase::AddUser();
    if (m_frameCount > 1)
        m_nextFrameTime = 0;
}

uint32_t RKGfxIconImage::GetStep() const
{
    if (m_frameIndex >= 0 && size_t(m_frameIndex) < m_frameSequence.size())
        return m_frameSequence[size_t(m_frameIndex)];
    return uint32_t(m_frameIndex);
}

void RKGfxIconImage::Advance(uint32_t now)
{
    using RKGfxIconImageDetail::DueTime;
    // Frames beyond the arrays held (a count raised without new arrays) are none.
    if (m_frameCount < 2 || m_frameRates.size() < size_t(m_frameCount)) {
        m_nextFrameTime = kNever;
        return;
    }
    if (m_nextFrameTime == 0) {
        m_frameIndex = 0;
        m_nextFrameTime = DueTime(now + m_frameRates[0] * 16u);
        return;
    }
    if (m_nextFrameTime == kNever)
        return;
    // Compared by signed difference: the clock wraps after 49.7 days.
    if (int32_t(now - m_nextFrameTime) >= 0) {
        m_frameIndex = m_frameIndex + 1 >= m_frameCount ? 0 : m_frameIndex + 1;
        m_nextFrameTime = DueTime(m_nextFrameTime + m_frameRates[size_t(m_frameIndex)] * 16u);
    }
}

void RKGfxIconImage::ScheduleRepaint(uint32_t now)
{
    if (m_nextFrameTime == kNever || m_nextFrameTime == 0 || GetListeners().empty()) {
        if (m_repaintAsked)
            SetUpdating(false, 0);
        m_repaintAsked = false;
        return;
    }
    // A frame already due is asked for at once.
    const int32_t wait = int32_t(m_nextFrameTime - now);
    SetUpdating(true, wait > 0 ? wait : 0);
    m_repaintAsked = true;
}

bool RKGfxIconImage::UpdateScheduled(uint32_t, uint32_t& next)
{
    next = kNever;
    m_repaintAsked = false;
    if (m_nextFrameTime != kNever)
        NotifyFrame(0);
    return true;
}

void RKGfxIconImage::Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
                          const RKGfxDrawRequest& request)
{
    if (!m_source || !target)
        return;
    const uint32_t now = RKSysTimeGetTime();
    Advance(now);
    ScheduleRepaint(now);
    RKGfxObjectRect area;
    area.SetRect(source);
    area.Transform(chain);
    RKRect r = area.GetOuterRect();
    const RKSysHICON icon = m_source->GetIcon();
    RKGfxDC* dc = target->GetDC(true);
    if (!dc)
        return;
    dc->SetClipRegion(request.updateRegion);
    RKPoint origin;
    dc->GetOrigin(origin);
    r.Offset(-origin.x, -origin.y);
    // At the system size unscaled, still showing the animation's frame.
    const bool scaled = m_scaleX != 1.0f || m_scaleY != 1.0f;
    const int32_t w = scaled ? r.Width() : 0, h = scaled ? r.Height() : 0;
    const uint32_t flags = scaled ? RKSYS_DI_NORMAL : RKSYS_DI_NORMAL | RKSYS_DI_DEFAULTSIZE;
    const bool drawn = RKSysDrawIconEx(dc->GetHDC(), r.left, r.top, icon, w, h, GetStep(), nullptr, flags);
    // A target with an alpha plane learns where the picture now covers it.
    if (drawn)
        if (RKSysDC* mask = dc->GetMaskHDC())
            RKSysDrawIconCoverage(mask, r.left, r.top, icon, w, h, GetStep(), flags);
    dc->ClearClip();
    target->ReleaseDC();
    if (!drawn) {
        RKTRACE("%s(%d): ", "rklib2/RKGfxObject/RKGfxIconImage", __LINE__);
        RKTRACE("DrawIconEx .. failed\n");
    }
}

IRKUnknown* RKCreateGfxIconImage(void*)
{
    return static_cast<IRKGfxImage*>(new RKGfxIconImage);
}

#include "rklib2/RKGfxObject/RKGfxShadow.h"

#include <algorithm>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxObject/RKShadowComposite.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

RKGfxShadow::RKGfxShadow()
{
    SetDepth(40);
}

bool RKGfxShadow::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxShadow))
        return Answer(static_cast<IRKGfxShadow*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

void RKGfxShadow::Changed()
{
    if (!GetHost())
        return;
    MarkChanged(0xFF);
    Invalidate();
}

void RKGfxShadow::SetOffset(const RKPoint& offset)
{
    // Far offsets would push the client rectangle past the 32-bit range.
    constexpr int32_t kLimit = 1 << 24;
    m_offset = RKPoint(std::clamp(offset.x, -kLimit, kLimit), std::clamp(offset.y, -kLimit, kLimit));
    Changed();
}

void RKGfxShadow::SetOpacity(int32_t opacity)
{
    m_opacity = std::clamp(opacity, 0, 255);
    Changed();
}

void RKGfxShadow::SetColour(uint32_t colour)
{
    m_colour = colour;
    if (GetHost())
        Invalidate();
}

void RKGfxShadow::SetSoftness(int32_t softness)
{
    m_softness = std::clamp(softness, 0, 5);
    Changed();
}

RKPoint RKGfxShadow::Extent() const
{
    return RKPoint(m_offset.x > 0 ? m_offset.x + 7 : m_offset.x - 7, m_offset.y > 0 ? m_offset.y + 7 : m_offset.y - 7);
}

void RKGfxShadow::GetBounds(RKRect& out)
{
    if (!GetHost()) {
        out = RKRect(0, 0, 0, 0);
        return;
    }
    RKGfxObject::GetBounds(out);
    // Moved past the offset on the far side, and reaching back to what the
    // drawing covers on the near side (the moved box, grown for the soft
    // edge): what it paints there is redrawn when it comes, goes or changes.
    RKRect reach = out + m_offset;
    if (m_softness != 0)
        reach.Inflate(4, 4);
    out += Extent();
    out.Union(reach);
}

void RKGfxShadow::UpdateDrawState(RKGfxDrawContextState& state)
{
    const RKPoint e = Extent();
    state.flags = 0x18;
    state.unclipped = 1;
    state.hasMargins = true;
    if (e.x < 0)
        state.marginLeft = -e.x;
    else
        state.marginRight = e.x;
    if (e.y < 0)
        state.marginTop = -e.y;
    else
        state.marginBottom = e.y;
    // A soft edge reaches 4 back past a shorter offset: what changes under
    // the shadow repaints it that far on the other side too.
    if (m_softness != 0) {
        constexpr int32_t kEdge = 4;
        if (e.x < 0 && m_offset.x + kEdge > 0)
            state.marginRight = m_offset.x + kEdge;
        else if (e.x > 0 && kEdge - m_offset.x > 0)
            state.marginLeft = kEdge - m_offset.x;
        if (e.y < 0 && m_offset.y + kEdge > 0)
            state.marginBottom = m_offset.y + kEdge;
        else if (e.y > 0 && kEdge - m_offset.y > 0)
            state.marginTop = kEdge - m_offset.y;
    }
}

void RKGfxShadow::DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect, int32_t)
{
    if (!target || !target->HasAlphaPlane())
        return;
    RKGfxObjectRect area = GetArea();
    area.Transform(chain);
    const RKRect box = area.GetOuterRect();
    RKRect sbox = box + m_offset;
    if (m_softness != 0)
        sbox.Inflate(4, 4);
    if (!sbox.Intersect(rect) || !sbox.Intersect(target->GetRect()))
        return;
    if (m_softness == 0) {
        RKRect u = sbox - m_offset;
        u.Union(sbox);
        if (!u.Intersect(target->GetRect()))
            return;
        RKDibLockScope pixels(target, u, 0);
        RKGfxSurfaceLock alpha(target, u, 0, 0);
        if (!pixels.GetBuffer() || !alpha.GetBits())
            return;
        // Coverage is read only inside the locked rectangle.
        RKRect clip = sbox;
        RKRect reach = u + m_offset;
        if (!clip.Intersect(reach))
            return;
        if (m_opacity == 255)
            RKShadowComposite::HardOpaque(pixels.GetBuffer(), alpha.GetBits(), box, m_offset, m_colour, clip);
        else
            RKShadowComposite::HardTranslucent(pixels.GetBuffer(), alpha.GetBits(), box, m_offset, m_colour, clip,
                                               m_opacity);
        return;
    }
    RKRect c = sbox - m_offset;
    if (!c.Intersect(target->GetRect()))
        return;
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKAlphaSurface> temporary;
    if (!app || !app->CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, temporary) || !temporary ||
        !temporary->Init(c))
        return;
    {
        // The target's alpha is read over c and written over the shadow's
        // place, so both are locked.
        RKRect both = c;
        both.Union(sbox);
        RKGfxSurfaceLock alpha(target, both, 0, 0);
        RKGfxSurfaceLock mask(temporary.Get(), c, 0, 0);
        if (alpha.GetBits() && mask.GetBits()) {
            RKShadowBlur(alpha.GetBits(), alpha.GetBits(), mask.GetBits(), c, c, RKShadowKernelFor(m_softness),
                         m_offset);
            RKDibLockScope pixels(target, both, 0);
            if (pixels.GetBuffer()) {
                if (m_opacity == 255)
                    RKShadowComposite::SoftOpaque(mask.GetBits(), pixels.GetBuffer(), alpha.GetBits(), c, m_colour,
                                                  m_offset);
                else
                    RKShadowComposite::SoftTranslucent(mask.GetBits(), pixels.GetBuffer(), alpha.GetBits(), c,
                                                       m_colour, m_offset, m_opacity);
            }
        }
    }
    temporary->Close();
}

IRKUnknown* RKCreateGfxShadow(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxShadow);
}

#include "rklib2/RKGfxObject/RKGfxVectorAnim.h"

#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

bool RKGfxVectorAnim::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxVectorAnim))
        return Answer(static_cast<IRKGfxVectorAnim*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

void RKGfxVectorAnim::Register()
{
    if (m_movie && GetHost())
        m_movie->SetView(static_cast<IRKGfxVectorAnim*>(this));
}

bool RKGfxVectorAnim::Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource)
{
    if (!RKGfxObject::Init(group, sizeSource))
        return false;
    Register();
    return true;
}

void RKGfxVectorAnim::Close()
{
    if (m_movie) {
        m_movie->Close();
        m_movie.Release();
    }
    RKGfxObject::Close();
}

void RKGfxVectorAnim::SetMovie(IRKUnknown* player)
{
    m_movie.Release();
    if (player)
        player->QueryInterface(IID_IRKGfxVectorAnimPlayer, m_movie.GetVoidAddressOf());
    Register();
}

bool RKGfxVectorAnim::FrameMapping(RKMatrix4x4& out)
{
    RKRect frame;
    if (!m_movie || !m_movie->GetFrameRect(frame))
        return false;
    // A frame without width cannot be fitted to the area: nothing is shown.
    if (frame.Width() == 0)
        return false;
    const RKFloatRect& a = GetArea().GetRect();
    const float s = a.Width() / float(frame.Width());
    out.SetIdentity();
    out[0] = s;
    out[5] = s;
    out[10] = 0.0f;
    RKFloatPoint c;
    a.GetCenter(c);
    out[3] = c.x;
    out[7] = c.y;
    out.SetFlags(RK_MATRIX_SCALE_XY | RK_MATRIX_SCALE_Z | RK_MATRIX_TRANSLATE_XY);
    return true;
}

void RKGfxVectorAnim::DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                                  const RKGfxDrawRequest& request)
{
    RKMatrix4x4 m;
    if (!target || !FrameMapping(m))
        return;
    RKGfxTransformChain c(m);
    c.Append(chain);
    m_movie->Draw(target, c, request);
}

void RKGfxVectorAnim::InvalidateRegion(const RKGfxRegion& region)
{
    IRKGfxDrawContextHost* host = GetHost();
    if (!host || !GetSizeSource())
        return;
    // The frame's drawn area moved: the host takes the bounds again, or it
    // would keep drawing only where the movie was first.
    if (!region.IsEmpty())
        MarkChanged(RKGfxChangeBounds);
    RKGfxRegion copy(region);
    RKMatrix4x4 m;
    if (FrameMapping(m))
        copy.Transform(RKGfxTransformChain(m), true);
    int32_t n = 0;
    const RKRect* rects = copy.GetRects(&n);
    for (int32_t i = 0; i < n; ++i)
        host->InvalidateRect(rects[i]);
}

void RKGfxVectorAnim::GetBounds(RKRect& out)
{
    IRKGfxDrawContextHost* host = GetHost();
    RKMatrix4x4 m;
    if (!m_movie || !GetSizeSource() || !host || !FrameMapping(m))
        return;
    RKFloatRect b;
    m_movie->GetBounds(b);
    RKRect r;
    RKGfxRegion region(b.GetRect(r));
    RKGfxTransformChain c(m);
    if (RKGfxTransformChain* hostChain = host->GetTransformChain())
        c.Append(*hostChain);
    region.Transform(c, true);
    out = region.GetBounds();
}

void RKGfxVectorAnim::UpdateDrawState(RKGfxDrawContextState& state)
{
    state.flags = RKDrawStateDirect | RKDrawStateAppliesOpacity;
    if (!m_contained) {
        state.flags |= RKDrawStateNeedsAlphaFill;
        state.unclipped = 1;
    }
}

IRKUnknown* RKCreateGfxVectorAnim(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxVectorAnim);
}

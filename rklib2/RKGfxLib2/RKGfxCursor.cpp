#include "rklib2/RKGfxLib2/RKGfxCursor.h"

#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

RKGfxCursor::RKGfxCursor(IRKGfxDrawContextParent* parent, IRKGfxSession* session)
    : RKGfxDrawContext(parent, session)
{
    SetDepth(1, true);
}

RKGfxCursor::~RKGfxCursor() = default;

bool RKGfxCursor::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxCursor))
        return Answer(static_cast<IRKGfxCursor*>(this), out);
    return RKGfxDrawContext::QueryInterface(iid, out);
}

void RKGfxCursor::InvalidateBox()
{
    InvalidateDeviceRect(RKRect(m_position.x - m_imageSize.x, m_position.y - m_imageSize.y,
                                m_position.x + m_imageSize.x, m_position.y + m_imageSize.y));
}

int32_t RKGfxCursor::SetPosition(const RKPoint& position)
{
    if (position == m_position)
        return 0;
    RKRect before;
    GetBounds(before);
    InvalidateDeviceRect(before);
    m_position = position;
    RKRect after;
    GetBounds(after);
    InvalidateDeviceRect(after);
    SetChangedFlags(RKGfxChangeBounds);
    return 0;
}

int32_t RKGfxCursor::SetImage(IRKGfxImage* image)
{
    if (m_image)
        m_image->RemoveUser();
    m_image = image;
    InvalidateBox();
    m_imageSize = RKPoint(0, 0);
    if (m_image) {
        m_image->AddUser();
        RKRect bounds;
        m_image->GetRect(bounds);
        m_imageSize = RKPoint(bounds.Width(), bounds.Height());
        InvalidateBox();
        RKInterfacePtr<IRKGfxIconImage> icon;
        if (m_image->QueryInterface(IID_IRKGfxIconImage, icon.GetVoidAddressOf()))
            SetUpdating(true, 0, 0);
    }
    SetChangedFlags(RKGfxChangeBounds);
    return 0;
}

void RKGfxCursor::GetBounds(RKRect& out)
{
    if (!m_image) {
        out = RKRect(0, 0, 0, 0);
        return;
    }
    m_image->GetRect(out);
    out.Offset(m_position.x, m_position.y);
}

void RKGfxCursor::Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    if (!m_image)
        return;
    RKMatrix4x4 m;
    m.SetIdentity();
    RKGfxTransform t;
    t.TranslateMatrix(float(m_position.x), float(m_position.y), 0.0f);
    RKGfxTransformChain chain;
    t.FillChain(chain);
    RKRect bounds;
    m_image->GetRect(bounds);
    m_image->Draw(target, bounds, chain, request);
}

void RKGfxCursor::Close()
{
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    if (m_image) {
        m_image->RemoveUser();
        m_image.Release();
    }
    SetUpdating(false, 0, 0);
    RKGfxDrawContext::Close();
}

void RKGfxCursor::Update(uint32_t)
{
    if (m_state.changedMask & RKGfxChangeBounds)
        GetBounds(m_state.bounds);
    m_state.changedMask = 0;
}

bool RKGfxCursor::UpdateScheduled(uint32_t, uint32_t& next)
{
    RKInterfacePtr<IRKGfxIconImage> icon;
    if (!m_image || !m_image->QueryInterface(IID_IRKGfxIconImage, icon.GetVoidAddressOf())) {
        next = 0xFFFFFFFFu;
        return true;
    }
    InvalidateBox();
    next = icon->GetNextFrameTime();
    return true;
}

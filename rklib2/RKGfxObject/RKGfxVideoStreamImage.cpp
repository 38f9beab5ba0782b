#include "rklib2/RKGfxObject/RKGfxVideoStreamImage.h"

#include <new>
#include <vector>

#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKGfxLib2/IRKDXVideoStream.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace RKGfxVideoStreamImageDetail {

// The listeners as they are now, each with a reference of its own: a
// listener told something may let the image go.
class HeldListeners {
public:
    explicit HeldListeners(const std::vector<IRKGfxImageObject*>& listeners) : m_list(listeners)
    {
        for (IRKGfxImageObject* l : m_list)
            l->AddRef();
    }
    ~HeldListeners()
    {
        for (IRKGfxImageObject* l : m_list)
            l->Release();
    }
    HeldListeners(const HeldListeners&) = delete;
    HeldListeners& operator=(const HeldListeners&) = delete;
    const std::vector<IRKGfxImageObject*>& Get() const { return m_list; }

private:
    std::vector<IRKGfxImageObject*> m_list;
};

} // namespace RKGfxVideoStreamImageDetail

bool RKGfxVideoStreamImage::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxVideoStreamImage))
        return Answer(static_cast<IRKGfxVideoStreamImage*>(this), out);
    return RKGfxImageBase::QueryInterface(iid, out);
}

void RKGfxVideoStreamImage::SetStream(IRKVideoStream* stream)
{
    RKInterfacePtr<IRKVideoStream> held(stream);
    if (m_stream)
        m_stream->SetOwner(nullptr);
    m_stream = held;
    if (m_stream)
        m_stream->SetOwner(static_cast<IRKGfxVideoStreamImage*>(this));
}

void RKGfxVideoStreamImage::UpdateRect()
{
    const RKSysBitmapInfoHeader* format = m_stream ? m_stream->GetFormat() : nullptr;
    if (!format)
        return;
    // A bottom-up format has a negative height; the frame is as tall either way.
    const int32_t height = format->biHeight < 0 ? -format->biHeight : format->biHeight;
    m_frameRect = RKRect(0, 0, format->biWidth, height);
}

void RKGfxVideoStreamImage::CreateCopy(RKInterfacePtr<IRKGfxVideoStreamImage>& out)
{
    if (GetListeners().empty())
        return;
    RKInterfacePtr<RKGfxVideoStreamImage> copy;
    copy.Attach(new (std::nothrow) RKGfxVideoStreamImage);
    if (!copy)
        return;
    copy->m_stream = m_stream; // the stream's owner stays this image
    copy->m_frameRect = m_frameRect;
    copy->m_isCopy = true;
    m_directOutput = true;
    RKInterfacePtr<IRKGfxImageObject> clone;
    GetListeners().front()->Clone(clone);
    if (clone) {
        copy->AddListener(clone.Get());
        clone->SetImage(static_cast<IRKGfxImage*>(copy.Get()));
    }
    copy->UpdateRect();
    out = static_cast<IRKGfxVideoStreamImage*>(copy.Get());
}

void RKGfxVideoStreamImage::OnNewFrame(int32_t value)
{
    NotifyFrame(value);
}

void RKGfxVideoStreamImage::SetDirectOutput(bool direct)
{
    m_directOutput = direct;
    RKGfxVideoStreamImageDetail::HeldListeners held(GetListeners());
    for (IRKGfxImageObject* l : held.Get()) {
        RKInterfacePtr<IRKGfxDrawContext> context;
        if (l->QueryInterface(IID_IRKGfxDrawContext, context.GetVoidAddressOf()) && context)
            context->SetChangedFlags(1);
    }
}

void RKGfxVideoStreamImage::OnVideoRectChanged(const RKRect& rect)
{
    m_videoRect = rect;
    // The drawables showing the frame draw it again in its new place.
    NotifyFrame(0);
}

void RKGfxVideoStreamImage::UpdateAxisAlignment()
{
    bool aligned = false;
    RKInterfacePtr<IRKDXVideoStream> dx;
    if (m_stream && m_stream->QueryInterface(IID_IRKDXVideoStream, dx.GetVoidAddressOf()) && dx) {
        // An overlay, the hardware's (0) or the session's (1), shows the frame
        // upright, and so does the copy into the page (2).
        const int32_t mode = dx->GetMode();
        aligned = mode == 0 || mode == 1 || mode == 2;
    }
    RKGfxVideoStreamImageDetail::HeldListeners held(GetListeners());
    for (IRKGfxImageObject* l : held.Get())
        l->SetAxisAligned(aligned);
}

void RKGfxVideoStreamImage::Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
                                 const RKGfxDrawRequest& request)
{
    if (!m_stream)
        return;
    if (!m_isCopy) {
        m_stream->Draw(target, source, &chain, request);
        return;
    }
    RKInterfacePtr<IRKDXVideoStream> dx;
    if (m_stream->QueryInterface(IID_IRKDXVideoStream, dx.GetVoidAddressOf()) && dx)
        dx->DrawToTarget(target, source, &chain, 0);
}

void RKGfxVideoStreamImage::Close()
{
    RKInterfacePtr<IRKGfxImage> self(static_cast<IRKGfxImage*>(this));
    {
        RKGfxVideoStreamImageDetail::HeldListeners held(GetListeners());
        for (IRKGfxImageObject* l : held.Get())
            l->SetImage(nullptr);
    }
    // A stream that outlives the image must not tell it of frames; a copy's
    // stream belongs to the image that made the copy.
    if (m_stream && !m_isCopy)
        m_stream->SetOwner(nullptr);
    m_stream.Release();
}

RKGfxVideoStreamImage::~RKGfxVideoStreamImage()
{
    if (m_stream && !m_isCopy)
        m_stream->SetOwner(nullptr);
}

void RKGfxVideoStreamImage::GetOpaqueRegion(RKGfxRegion& region)
{
    // A keyed or alpha frame lets the page behind it show.
    if (m_stream && !m_stream->IsTransparent())
        region.SetInfinite();
}

IRKUnknown* RKCreateGfxVideoStreamImage(void*)
{
    return static_cast<IRKGfxImage*>(new (std::nothrow) RKGfxVideoStreamImage);
}

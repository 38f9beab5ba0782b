#include "rklib2/RKDSVideo/RKFlashVideoStream.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/RKSysDC.h"
#include "platform/RKSysFlash.h"
#include "platform/RKSysMediaStream.h"
#include "platform/RKSysRegion.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVideoLib/IRKVideoPreviewImage.h"

namespace RKFlashVideoStreamImpl {

RKSysRect ToSys(const RKRect& r)
{
    return RKSysRect{r.left, r.top, r.right, r.bottom};
}

bool EndsWithFlv(const char* name)
{
    const std::string n(name ? name : "");
    if (n.size() < 4)
        return false;
    std::string tail = n.substr(n.size() - 4);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return tail == ".flv";
}

int32_t Edge(float v, bool upper)
{
    const float nearest = std::round(v);
    if (std::fabs(v - nearest) < 0.01f)
        return int32_t(nearest);
    return int32_t(upper ? std::ceil(v) : std::floor(v));
}

// Takes the target's context (drawing also marks an alpha plane) for a scope.
class ContextScope {
public:
    explicit ContextScope(IRKGfxDCOwner* owner) : m_owner(owner), m_dc(owner ? owner->GetDC(true) : nullptr) {}
    ~ContextScope()
    {
        if (m_owner)
            m_owner->ReleaseDC();
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    RKGfxDC* Get() const { return m_dc; }

private:
    IRKGfxDCOwner* m_owner;
    RKGfxDC* m_dc;
};

} // namespace RKFlashVideoStreamImpl

RKFlashVideoStream::~RKFlashVideoStream()
{
    Close();
}

bool RKFlashVideoStream::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKVideoStream)
        return Answer(static_cast<IRKVideoStream*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKFlashVideoStream::Open(const char* file, IRKGfxSession*, const RKRect& rect, int32_t keyColor,
                              int32_t keyTolerance)
{
    m_keyColor = keyColor;
    m_keyTolerance = keyTolerance;
    if (!ProbeMovie(file))
        return false;
    m_frameFormat = RKSysBitmapInfo{};
    m_frameFormat.bmiHeader.biSize = 40;
    m_frameFormat.bmiHeader.biWidth = m_movieRect.right - m_movieRect.left;
    m_frameFormat.bmiHeader.biHeight = m_movieRect.bottom - m_movieRect.top;
    m_frameFormat.bmiHeader.biPlanes = 1;
    m_frameFormat.bmiHeader.biBitCount = 24;
    if (!CreateControl())
        return false;
    void* p = nullptr;
    if (m_control->QueryInterface(RKSysCom::IID_IViewObject, &p) == RKSysCom::kOk)
        m_viewObject = static_cast<RKSysViewObject*>(p);
    RKSysWndClass existing;
    if (!RKSysGetClassInfo(kWindowClass, existing)) {
        RKSysWndClass wc;
        wc.className = kWindowClass;
        wc.style = RK_CS_DBLCLKS;
        wc.proc = RKSysDefWindowProc;
        wc.background = 0xFFFFFFFFu; // the null brush
        if (!RKSysRegisterClass(wc))
            return false;
    }
    m_hostWindow = RKSysCreateWindowEx(0, kWindowClass, "PLX_RENDER", RK_WS_POPUP, 0, 0,
                                       m_frameFormat.bmiHeader.biWidth, m_frameFormat.bmiHeader.biHeight, 0, 0);
    if (!m_hostWindow || !EmbedControl(RKSysCom::kVerbShow, 0, rect))
        return false;
    if (m_owner)
        m_owner->UpdateRect();
    return LoadSource(file, "LoadEmbedded", m_onlinePlayer);
}

void RKFlashVideoStream::Close()
{
    RKFlashPlayer::Close();
    if (m_viewObject)
        m_viewObject->Release();
    m_viewObject = nullptr;
    ReleaseControl();
    if (m_hostWindow)
        RKSysDestroyWindow(m_hostWindow);
    m_hostWindow = 0;
    if (m_surface) {
        m_surface->Close();
        m_surface.Release();
    }
}

void RKFlashVideoStream::GetFrameInfo(int32_t& count, int32_t& unitUs)
{
    // A rate below one frame a second, or a source without a count, still
    // answers without dividing by zero.
    count = m_sourceKind == SourceMovie ? m_frameCount : kUnknownFrames;
    unitUs = m_frameRate > 0 ? 1000000 / m_frameRate : 0;
}

bool RKFlashVideoStream::Update(uint32_t now, RKRect& dirty, uint32_t& next)
{
    dirty = RKRect(-1000, -1000, 1000, 1000);
    next = now + (m_frameRate > 0 ? uint32_t(1000 / m_frameRate) : 1000u);
    return !(m_sourceKind == SourceFLV && m_playRequested && !m_moviePlaying);
}

void RKFlashVideoStream::GetTimes(int32_t& position, int32_t& length)
{
    position = RKFlashPlayer::GetPosition();
    length = RKFlashPlayer::GetLength();
}

void RKFlashVideoStream::Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                              const RKGfxDrawRequest& state)
{
    if (!m_viewObject || !target)
        return;
    const RKGfxTransformChain identity;
    const RKGfxTransformChain& chain = transform ? *transform : identity;
    if (m_keyColor == -1 && !(chain.GetKindFlags() & (kKindShear | kKindTurn)))
        DrawDirect(target, rect, chain, state);
    else
        DrawThroughSurface(target, rect, chain, state);
}

void RKFlashVideoStream::DrawDirect(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain& chain,
                                    const RKGfxDrawRequest& state)
{
    m_lastDrawUsedSurface = false;
    m_lastDrawStraight = false;
    RKGfxObjectRect area;
    area.SetRect(rect);
    area.Transform(chain);
    // The outer rectangle, with edges that float arithmetic put a hair past
    // a whole pixel kept on it (else the picture is stretched by one pixel).
    const RKFloatRect& f = area.GetRect();
    RKRect r(RKFlashVideoStreamImpl::Edge(f.left, false), RKFlashVideoStreamImpl::Edge(f.top, false),
             RKFlashVideoStreamImpl::Edge(f.right, true), RKFlashVideoStreamImpl::Edge(f.bottom, true));
    const RKRect& clip = state.updateRegion.GetBounds();
    r = RKRect(std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
               std::min(r.bottom, clip.bottom));
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    PlaceControl(RKSysRect{0, 0, r.right - r.left, r.bottom - r.top});
    if (target->HasAlphaPlane()) {
        RKInterfacePtr<IRKAlphaSurface> plane;
        target->GetAlphaSurface(plane);
        if (plane)
            plane->FillRect(r, 255);
    }
    if (DrawFrameStraight(target, r, state)) {
        m_lastDrawStraight = true;
        return;
    }
    RKFlashVideoStreamImpl::ContextScope scope(target);
    if (!scope.Get() || !scope.Get()->GetHDC())
        return;
    RKSysDC* dc = scope.Get()->GetHDC();
    std::unique_ptr<RKSysRegion> region = state.updateRegion.CreateGDIRegion();
    dc->SelectClipRgn(region.get());
    RKPoint origin;
    scope.Get()->GetOrigin(origin);
    const RKSysRect bounds{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    RKSysOleDraw(m_viewObject, RKSysCom::kAspectTransparent, dc, &bounds);
    dc->SelectClipRgn(nullptr);
}

bool RKFlashVideoStream::DrawFrameStraight(IRKGfxDrawTarget* target, const RKRect& r, const RKGfxDrawRequest& state)
{
    // The control's own drawing copies the frame 1:1 there, every pixel of
    // it: the converter writing the page's rows gives the same bytes.
    int32_t width = 0, height = 0;
    if (!RKSysFlash::GetVideoFrameSize(m_viewObject, width, height) || r.right - r.left != width ||
        r.bottom - r.top != height || !target->GetRect().ContainsRect(r))
        return false;
    if (!state.updateRegion.CoversRect(r))
        return false;
    RKInterfacePtr<IRKDIBSurface> dib;
    if (!target->QueryInterface(IID_IRKDIBSurface, dib.GetVoidAddressOf()) || !dib)
        return false;
    RKGfxPixelFormat format;
    target->GetPixelFormat(format);
    if (format.fourCC != 0 || format.bitsPerPixel != 32 || format.redMask != 0xFF0000u ||
        format.greenMask != 0xFF00u || format.blueMask != 0xFFu)
        return false;
    const uint8_t* bits = static_cast<const uint8_t*>(dib->GetBits());
    const uint64_t size = dib->GetBitsBytes();
    RKDibLockScope lock(target, r, 0);
    RKGfxPixelBuffer* buffer = lock.GetBuffer();
    if (!buffer || !bits || buffer->pitch <= 0)
        return false;
    RKSysMediaPicture p = RKSysMediaBgrxPicture(width, height);
    p.data = buffer->GetPixelAddress(r.left, r.top);
    p.pitch = buffer->pitch;
    const int64_t row = int64_t(width) * 4;
    if (p.data < bits || p.pitch < row)
        return false;
    const uint64_t end = uint64_t(p.data - bits) + uint64_t(p.pitch) * uint64_t(height - 1) + uint64_t(row);
    if (end > size)
        return false;
    p.slack = size_t(size - end);
    if (p.pitch == row && RKSysMediaStream::ConvertsInPlace(p))
        return RKSysFlash::ConvertVideoFrame(m_viewObject, p);
    // Other rows take the control's frame row by row, as its drawing would.
    return RKSysFlash::CopyVideoFrame(m_viewObject, p);
}

void RKFlashVideoStream::DrawThroughSurface(IRKGfxDrawTarget* target, const RKRect& rect,
                                            const RKGfxTransformChain& chain, const RKGfxDrawRequest& state)
{
    m_lastDrawUsedSurface = true;
    if (!m_surface) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxSession> session;
        target->GetSession(session);
        if (!app || !app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, m_surface, session.Get()) ||
            !m_surface)
            return;
        if (m_keyColor != -1)
            m_surface->SetAlphaMode(1);
        m_surface->Create(rect);
    } else {
        const RKRect& have = m_surface->GetRect();
        if (rect.right - rect.left > have.right - have.left || rect.bottom - rect.top > have.bottom - have.top) {
            bool changed = false;
            m_surface->SetRect(rect, &changed);
        }
    }
    {
        RKFlashVideoStreamImpl::ContextScope scope(m_surface.Get());
        if (!scope.Get() || !scope.Get()->GetHDC())
            return;
        const RKSysRect bounds = RKFlashVideoStreamImpl::ToSys(rect);
        PlaceControl(bounds);
        RKSysOleDraw(m_viewObject, RKSysCom::kAspectTransparent, scope.Get()->GetHDC(), &bounds);
    }
    if (m_keyColor != -1)
        m_surface->AlphaFromColourKey(rect, uint32_t(m_keyColor), m_keyTolerance);
    m_surface->Draw(target, rect, chain, state, 0);
}

bool RKFlashVideoStream::OpenPreview(const char* file, int32_t& time, IRKGfxImage* image, const RKRect& rect,
                                     int32_t keyColor, int32_t keyTolerance, int32_t size[2])
{
    if (RKFlashVideoStreamImpl::EndsWithFlv(file))
        return false;
    RKInterfacePtr<IRKVideoPreviewImage> preview;
    if (!image || !image->QueryInterface(IID_IRKVideoPreviewImage, preview.GetVoidAddressOf()))
        return false;
    RKInterfacePtr<IRKGfxSession> session;
    preview->GetSession(session);
    if (!Open(file, session.Get(), rect, keyColor, keyTolerance))
        return false;
    try {
        int32_t count = 0, unit = 0;
        GetFrameInfo(count, unit);
        const int64_t total = int64_t(count) * int64_t(unit);
        if (time == -1)
            time = int32_t(total / 2000);
        Seek(time);
        time = int32_t(total / 1000);
        const RKRect whole(0, 0, m_frameFormat.bmiHeader.biWidth, m_frameFormat.bmiHeader.biHeight);
        if (keyColor != -1 || GetTransparentColor() != -1 || HasAlpha())
            preview->SetTransparent(true);
        preview->SetSize(whole);
        RKInterfacePtr<IRKGfxDrawTarget> target;
        preview->GetDrawTarget(target);
        if (target)
            Draw(target.Get(), whole, nullptr, RKGfxDrawRequest(RKGfxRegion(whole), 255));
        size[0] = whole.right;
        size[1] = whole.bottom;
    } catch (...) {
        Close();
        return false;
    }
    Close();
    return true;
}

IRKUnknown* RKCreateFlashVideoStream(void*)
{
    return static_cast<IRKVideoStream*>(new (std::nothrow) RKFlashVideoStream);
}

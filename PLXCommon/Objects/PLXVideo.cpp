#include "PLXCommon/Objects/PLXVideo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <climits>

#include "PLXCommon/Actions/PLXVideoObjectAction.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXPublicationFileHandle.h"
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Video/PLXInternalVideoStream.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKApp/RKApp.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKDSVideo/IRKAMovie.h"
#include "rklib2/RKDSVideo/IRKDSVideoStream.h"
#include "rklib2/RKDSVideo/IRKWndVideoPlayer.h"
#include "rklib2/RKDSVideo/RKDSVideoLibrary.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/IRKDXVideoStream.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxVideoStreamImage.h"
#include "rklib2/RKGfxLib2/IRKVideoStream.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptExecutionContext.h"

namespace PLXVideoDetail {

// Streams and players asked for by class id that no module of this program
// registers; a library loaded by name may.
constexpr RKGUID kQuicktimeStream = RKMakeGUID("{EE810270-5694-4A53-AD4C-07CBE09DB1AB}");
constexpr RKGUID kQuicktimePlayer = RKMakeGUID("{72F8DE06-CEE0-431C-8C09-1E8795BB7937}");

// Resource type codes the object tells apart.
enum Type : uint32_t {
    kAvi = 6, kFlc = 7, kMpeg = 10, kMov = 11, kInternalA = 12, kInternalB = 13, kSwf = 19, kMng = 21, kMp4 = 26,
    kAsf = 27, kFlv = 28,
};

uint32_t TypeOf(const PLXResourceIdentifier& id)
{
    return id.GetType().GetCode();
}

// The time of the application's clock.
uint32_t Now()
{
    RKApp* app = RKApp::GetCurrent();
    return app ? app->GetCurrentTime() : 0;
}

int32_t Sat(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The window players' idle message, and how often a playing one gets it.
constexpr uint32_t kIdleMessage = 0x7FFF;
constexpr uint32_t kIdleEveryMs = 10;

// Unsigned minimum of due times: -1 is the largest.
uint32_t Sooner(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}

} // namespace PLXVideoDetail

// Framed: the unnamed properties record holds the video's own fields first,
// then the active level's record.
void PLXVideo::PLXVideoProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    flags = R::U16(file);
    loopCount = int16_t(R::U16(file));
    keyLow = R::I32(file);
    silent = R::Or([&] { return R::U8(file); }, uint8_t(0));
    if (file.GetVersion() > kExtraBytesVersion) {
        extra1 = R::Or([&] { return R::U8(file); }, uint8_t(255));
        extra2 = R::Or([&] { return R::U8(file); }, uint8_t(255));
    }
    this->file.Read(file);
    keyHigh = R::Or([&] { return R::I32(file); }, int32_t(0));
    extraWord = R::Or([&] { return R::U32(file); }, uint32_t(0x00080008));
    online = R::Or([&] { return R::U8(file); }, uint8_t(0));
    onlineEmbedded = R::Or([&] { return R::U8(file); }, uint8_t(1));
    PLXActiveGraphicalObjectProperties::Read(file);
}

void PLXVideo::PLXVideoProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXVideoProperties*>(&other); o && o != this) {
        flags = o->flags;
        loopCount = o->loopCount;
        keyLow = o->keyLow;
        silent = o->silent;
        extra1 = o->extra1;
        extra2 = o->extra2;
        file = o->file;
        keyHigh = o->keyHigh;
        extraWord = o->extraWord;
        online = o->online;
        onlineEmbedded = o->onlineEmbedded;
    }
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
}

PLXVideo::PLXVideo(const PLXObjectCode& code) : PLXActiveGraphicalObject(code) {}

PLXVideo::PLXVideo(const PLXVideo& other) : PLXActiveGraphicalObject(other) {}

PLXVideo::~PLXVideo()
{
    SetUpdating(false, 0, 0);
    UnregisterWindowMoves();
    m_sourceName.DetachOwner(this);
    m_stream.Release();
    m_windowPlayer.Release();
}

PLXVideo::PLXVideoProperties* PLXVideo::GetVideoProperties()
{
    return dynamic_cast<PLXVideoProperties*>(GetProperties());
}

int32_t PLXVideo::ChoosePresentation(const PLXVideoProperties& p)
{
    if (p.online)
        return p.onlineEmbedded ? kWindowPlayer : kDrawnStreamPresentation;
    if (p.flags & kWindowPresentation)
        return kWindowPlayer;
    return (p.flags & kDrawnStream) ? kDrawnStreamPresentation : kOverlayStream;
}

int32_t PLXVideo::DrawModeFor(uint16_t flags)
{
    switch (flags & kScaleMask) {
    case 0:
        return IRKGfxImageObject::kTopLeft;
    case 1:
        return IRKGfxImageObject::kTiled;
    case 2:
        return (flags & kKeepAspect) ? IRKGfxImageObject::kFitted : IRKGfxImageObject::kStretched;
    default:
        return IRKGfxImageObject::kCentred;
    }
}

void PLXVideo::PlaceInArea(int32_t scaleMode, bool keepAspect, const RKRect& video, const RKRect& area, RKRect& target,
                           RKRect& inner, int32_t& clipLeft, int32_t& clipTop)
{
    using PLXVideoDetail::Sat;
    // In 64 bits: damaged rectangles may span the whole 32-bit range.
    const int64_t vw = video.Width(), vh = video.Height();
    const int64_t aw = area.Width(), ah = area.Height();
    int64_t l = 0, t = 0, r = 0, b = 0;
    switch (scaleMode & kScaleMask) {
    case 0:
        r = vw, b = vh;
        break;
    case 2:
        r = aw, b = ah;
        if (keepAspect) {
            // The area's size fitted to the video's proportions, centred.
            const int64_t fitW = vh != 0 ? vw * ah / vh : 0;
            const int64_t fitH = vw != 0 ? vh * aw / vw : 0;
            if (fitW < aw) {
                l = (aw - fitW) >> 1;
                r = l + fitW;
            }
            if (fitH < ah) {
                t = (ah - fitH) >> 1;
                b = t + fitH;
            }
        }
        break;
    case 3: {
        const int64_t dx = (aw - vw) / 2, dy = (ah - vh) / 2;
        l = dx, t = dy, r = aw - dx, b = ah - dy;
        break;
    }
    default:
        break;
    }
    inner = RKRect(0, 0, Sat(r - l), Sat(b - t));
    l += area.left, r += area.left, t += area.top, b += area.top;
    const int64_t cl = std::max<int64_t>(area.left - l, 0), ct = std::max<int64_t>(area.top - t, 0);
    clipLeft = Sat(cl);
    clipTop = Sat(ct);
    target = RKRect(Sat(std::max<int64_t>(l, area.left)), Sat(std::max<int64_t>(t, area.top)),
                    Sat(std::min<int64_t>(r, area.right)), Sat(std::min<int64_t>(b, area.bottom)));
    inner.Offset(-cl, -ct);
}

bool PLXVideo::InRunView()
{
    PLXView* view = GetView();
    return view && view->IsRunView();
}

int32_t PLXVideo::KeyLow() const
{
    auto* p = const_cast<PLXVideo*>(this)->GetVideoProperties();
    return p && (p->flags & kColourKey) ? p->keyLow : -1;
}

int32_t PLXVideo::KeyHigh() const
{
    auto* p = const_cast<PLXVideo*>(this)->GetVideoProperties();
    return p && (p->flags & kColourKey) ? p->keyHigh : 0;
}

void PLXVideo::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    if (PLXVideoProperties* p = GetVideoProperties())
        m_presentation = ChoosePresentation(*p);
    m_startPosition = 0;
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
}

void PLXVideo::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    Close();
    PLXActiveGraphicalObject::Detach(pageInstance);
}

void PLXVideo::OnGraphicsSessionCreated()
{
    PLXVideoProperties* p = GetVideoProperties();
    if (!p)
        return;
    if (m_presentation == kWindowPlayer && InRunView()) {
        // Exclusive full screen has no child windows: the overlay stream shows it.
        RKInterfacePtr<IPLXPageGraphicsSession> page = GetView()->GetGraphicsSession();
        if (page && page->GetMode() == 2)
            m_presentation = kOverlayStream;
    }
    if (m_presentation == kWindowPlayer)
        return;
    if (!InRunView())
        Open();
    else if (!IsInitiallyVisible(false) || (GetDisplayState() == kShown && !(p->flags & kCloseOnStop)))
        Open();
}

void PLXVideo::Start()
{
    PLXVideoProperties* p = GetVideoProperties();
    if (p && m_presentation == kWindowPlayer) {
        m_loopsLeft = 0;
        if (InRunView() && IsInitiallyVisible(false) && GetDisplayState() == kShown && !(p->flags & kCloseOnStop))
            Open();
    }
    if (p && InRunView() && GetDisplayState() == kShown && (p->flags & kAutoPlay))
        Play(0, -1, true);
    PLXActiveGraphicalObject::Start();
}

void PLXVideo::ShowCompleted()
{
    PLXActiveGraphicalObject::ShowCompleted();
    if (!m_opened)
        Open();
    PLXVideoProperties* p = GetVideoProperties();
    if (p && (p->flags & kAutoPlay) && InRunView() && GetDisplayState() == kShown)
        Play(0, -1, true);
}

void PLXVideo::HideWithAction(PLXObjectAction* action)
{
    Stop(true, false, true);
    PLXActiveGraphicalObject::HideWithAction(action);
}

void PLXVideo::OnHidden()
{
    PLXActiveGraphicalObject::OnHidden();
    if (!InRunView())
        return;
    if (m_presentation == kWindowPlayer)
        Close();
    else if (m_stream)
        Seek(kAbsolute, 0);
}

void PLXVideo::Hide(int32_t depth)
{
    Close();
    PLXActiveGraphicalObject::Hide(depth);
}

void PLXVideo::SetRect(const RKRect& rect, bool redraw)
{
    PLXActiveGraphicalObject::SetRect(rect, redraw);
    if (m_presentation == kWindowPlayer) {
        PositionWindow();
    } else if (m_stream) {
        RKRect r;
        GetRect(r);
        m_stream->SetRect(r);
    }
}

bool PLXVideo::MatchesChildClass(const PLXObjectCode& code)
{
    if (code.kind == 1 && code.classId == 16 && !dynamic_cast<PLXScrollbar*>(GetParent()))
        return true;
    return PLXActiveGraphicalObject::MatchesChildClass(code);
}

void PLXVideo::BuildGraphics()
{
    PLXActiveGraphicalObject::BuildGraphics();
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (!session || !m_frameDrawable)
        return;
    RKInterfacePtr<IRKGfxObject> drawable;
    if (m_frameDrawable->QueryInterface(IID_IRKGfxObject, drawable.GetVoidAddressOf()) && drawable) {
        drawable->Hide();
        if (PLXObjectContext* context = session->GetObjectContext())
            context->AddGfxObject(drawable.Get());
        drawable->Show(true);
    }
    if (m_streamImage) {
        RKInterfacePtr<IRKGfxImage> image;
        if (m_streamImage->QueryInterface(IID_IRKGfxImage, image.GetVoidAddressOf()))
            m_frameDrawable->SetImage(image.Get());
    }
}

void PLXVideo::GetContentRect(RKRect& out)
{
    GetClientRect(out);
    RKRect ref;
    GetRect(ref);
    using PLXVideoDetail::Sat;
    if (m_stream) {
        out = RKRect(ref.left, ref.top, Sat(int64_t(ref.left) + m_frameRect.Width()),
                     Sat(int64_t(ref.top) + m_frameRect.Height()));
    } else if (m_windowPlayer) {
        RKRect video(0, 0, 0, 0);
        m_windowPlayer->GetRect(&video);
        out = RKRect(ref.left, ref.top, Sat(int64_t(ref.left) + video.Width()), Sat(int64_t(ref.top) + video.Height()));
    }
}

void PLXVideo::OnClientRectChanged()
{
    if (m_windowPlayer) {
        PositionWindow();
        return;
    }
    if (!m_frameDrawable)
        return;
    const int32_t mode = m_frameDrawable->GetPlacement();
    if (mode != IRKGfxImageObject::kTopLeft && mode != IRKGfxImageObject::kCentred)
        return;
    // The ratio of the authored to the current size, in floating point: an
    // enlarged object gives a fraction rather than 0.
    RKRect page, own;
    GetPageRect(page);
    GetRect(own);
    const int32_t ow = own.Width(), oh = own.Height();
    const float rx = ow != 0 ? float(page.Width()) / float(ow) : 1.0f;
    const float ry = oh != 0 ? float(page.Height()) / float(oh) : 1.0f;
    m_frameDrawable->SetOffset(RKFloatPoint(float(GetScrollX()) * rx, float(GetScrollY()) * ry));
}

void PLXVideo::Open()
{
    Close();
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (!session)
        return;
    RegisterWindowMoves();
    PLXVideoProperties* p = GetVideoProperties();
    if (!p || p->file.IsEmpty())
        return;
    ResolveSource(p->file);
    if (m_presentation != kWindowPlayer) {
        OpenStreamPresentation();
        if (m_stream && InRunView()) {
            m_stream->Seek(0);
            RKRect dirty(0, 0, -1, -1);
            uint32_t next = 0xFFFFFFFFu;
            m_stream->Update(PLXVideoDetail::Now(), dirty, next);
            InvalidateFrame();
        }
    }
    else
        OpenWindowPresentation(m_source);
    UpdateScrollbars();
}

void PLXVideo::ResolveSource(const PLXResourceIdentifier& file)
{
    m_sourceName.SetName(file);
    // Only a name with variables in it is resolved: resolving makes a file
    // name of any other, which would lose a stored resource number or an
    // internal sequence's type.
    const std::string name = file.GetName().GetText();
    if (name.find('<') != std::string::npos && name.find('>') != std::string::npos)
        m_sourceName.Resolve(m_source);
    else
        m_source = file;
}

void PLXVideo::OnResourceIdentifierChanged(PLXVirtualResourceIdentifier* identifier)
{
    if (identifier != &m_sourceName || !m_opened)
        return;
    const bool wasPlaying = m_playing != 0;
    const int32_t start = m_startPosition, end = m_endPosition;
    Close();
    Open();
    if (wasPlaying)
        Play(start, end, true);
}

void PLXVideo::RegisterWindowMoves()
{
    UnregisterWindowMoves();
    if (IPLXObjectGraphicsSession* session = GetGraphicsSession())
        session->GetGfxSession(m_moveSession);
    if (m_moveSession)
        m_moveSession->AddWindowPositionNotify(&m_moveNotify);
}

void PLXVideo::UnregisterWindowMoves()
{
    if (m_moveSession)
        m_moveSession->RemoveWindowPositionNotify(&m_moveNotify);
    m_moveSession.Release();
}

void PLXVideo::OnWindowMoved()
{
    if (m_presentation == kOverlayStream && m_frameDrawable)
        InvalidateFrame();
}

void PLXVideo::PrepareFrameDrawable()
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    PLXObjectContext* context = session ? session->GetObjectContext() : nullptr;
    if (!context)
        return;
    RKInterfacePtr<IRKGfxObject> drawable;
    if (!m_frameDrawable) {
        if (!context->CreateGfxObject(CLSID_RKGfxImageObject, IID_IRKGfxObject, drawable.GetVoidAddressOf()) ||
            !drawable)
            return;
        drawable->QueryInterface(IID_IRKGfxImageObject, m_frameDrawable.GetVoidAddressOf());
        drawable->Show(true);
    } else if (m_frameDrawable->QueryInterface(IID_IRKGfxObject, drawable.GetVoidAddressOf()) && drawable &&
               !context->HoldsGfxObject(drawable.Get())) {
        // Added again only to graphics rebuilt without it: a second entry
        // would keep it past the context.
        drawable->Hide();
        context->AddGfxObject(drawable.Get());
        drawable->Show(true);
    }
    if (m_frameDrawable)
        if (PLXVideoProperties* p = GetVideoProperties())
            m_frameDrawable->SetPlacement(DrawModeFor(p->flags));
}

void PLXVideo::OpenStreamPresentation()
{
    m_stream.Release();
    PLXVideoProperties* p = GetVideoProperties();
    if (!p || !GetGraphicsSession())
        return;
    PrepareFrameDrawable();
    if (!m_streamImage) {
        RKApp* app = RKApp::GetCurrent();
        if (!app || !app->CreateInstance(CLSID_RKGfxVideoStreamImage, IID_IRKGfxVideoStreamImage,
                                         m_streamImage.GetVoidAddressOf()))
            return;
    }
    if (m_frameDrawable) {
        RKInterfacePtr<IRKGfxImage> image;
        if (m_streamImage->QueryInterface(IID_IRKGfxImage, image.GetVoidAddressOf()))
            m_frameDrawable->SetImage(image.Get());
    }
    // A failed open leaves nothing held but the drawable, which survives
    // as it survives a close.
    if (!OpenStream(m_source))
        ReleaseStreamImage();
}

void PLXVideo::ReleaseStreamImage()
{
    if (!m_streamImage)
        return;
    RKInterfacePtr<IRKGfxImage> image;
    if (m_streamImage->QueryInterface(IID_IRKGfxImage, image.GetVoidAddressOf()) && image)
        image->Close();
    m_streamImage.Release();
}

bool PLXVideo::OpenStream(const PLXResourceIdentifier& identifier)
{
    using namespace PLXVideoDetail;
    PLXVideoProperties* p = GetVideoProperties();
    if (!p)
        return false;
    if (p->online)
        return OpenFlashStream(identifier);
    switch (TypeOf(identifier)) {
    case kFlc:
        return OpenFlcStream(identifier);
    case kMov:
    case kMp4:
        return OpenQuicktimeStream(identifier);
    case kAvi:
    case kMpeg:
    case kAsf:
        return OpenDirectShowStream(identifier);
    case kInternalA:
    case kInternalB:
        return OpenInternalStream(identifier);
    case kSwf:
    case kFlv:
        return OpenFlashStream(identifier);
    default:
        return false; // mng and every other type open nothing
    }
}

void PLXVideo::KeepStream(IRKVideoStream* stream)
{
    m_opened = 1;
    stream->GetFrameInfo(m_frameCount, m_frameTime);
    if (const RKSysBitmapInfoHeader* f = stream->GetFormat())
        m_frameRect = RKRect(0, 0, f->biWidth, f->biHeight < 0 ? -f->biHeight : f->biHeight);
    m_stream = stream;
}

bool PLXVideo::OpenDirectShowStream(const PLXResourceIdentifier& identifier)
{
    RKApp* app = RKApp::GetCurrent();
    PLXVideoProperties* p = GetVideoProperties();
    RKInterfacePtr<IRKVideoStream> stream;
    if (!app || !p || !app->CreateInstance(CLSID_RKDSVideoStream, IID_IRKVideoStream, stream) || !stream)
        return false;
    stream->SetCallback(&m_callback);
    RKInterfacePtr<IRKDSVideoStream> ds;
    stream->QueryInterface(IID_IRKDSVideoStream, ds.GetVoidAddressOf());
    stream->SetNoAudio(p->silent != 0);
    int32_t keyLow = -1;
    bool overlayAllowed = InRunView();
    if ((p->flags & kColourKey) && m_presentation == kDrawnStreamPresentation) {
        keyLow = p->keyLow;
        overlayAllowed = false;
    }
    if (p->flags & kNoOverlay)
        overlayAllowed = false;
    RKInterfacePtr<IRKDXVideoStream> dx;
    if (stream->QueryInterface(IID_IRKDXVideoStream, dx.GetVoidAddressOf()) && dx)
        dx->SetPreferredMode(m_presentation != kOverlayStream ? 3 : (overlayAllowed ? 0 : 1));
    if (m_streamImage)
        m_streamImage->SetStream(stream.Get());
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    RKInterfacePtr<IRKGfxSession> gfx;
    if (session)
        session->GetGfxSession(gfx);
    RKRect rect;
    GetRect(rect);
    bool opened = false;
    try {
        if (identifier.HasResourceNumber()) {
            auto handle = std::make_unique<PLXPublicationFileHandle>(identifier.GetPart());
            if (handle->Open(true) && handle->GetCompiledFile() && ds) {
                opened = ds->OpenStream(handle->GetCompiledFile(), uint32_t(identifier.GetResourceNumber()),
                                        gfx.Get(), rect, keyLow, p->keyHigh);
                if (opened)
                    m_embeddedHandle = std::move(handle);
            }
        } else {
            RKString name;
            if (!identifier.ResolveName(name))
                name = identifier.GetName();
            opened = stream->Open(name.GetText(), gfx.Get(), rect, keyLow, p->keyHigh);
        }
    } catch (RKException* e) {
        delete e;
        opened = false;
    }
    if (!opened)
        return false;
    KeepStream(stream.Get());
    return true;
}

bool PLXVideo::OpenQuicktimeStream(const PLXResourceIdentifier& identifier)
{
    RKApp* app = RKApp::GetCurrent();
    PLXVideoProperties* p = GetVideoProperties();
    RKInterfacePtr<IRKVideoStream> stream;
    if (app && p && app->CreateInstance(PLXVideoDetail::kQuicktimeStream, IID_IRKVideoStream, stream) && stream) {
        if (m_streamImage)
            m_streamImage->SetStream(stream.Get());
        stream->SetNoAudio(p->silent != 0);
        const bool overlayAllowed = InRunView() && !(p->flags & (kColourKey | kNoOverlay));
        RKInterfacePtr<IRKDXVideoStream> dx;
        stream->SetCallback(&m_callback);
        if (stream->QueryInterface(IID_IRKDXVideoStream, dx.GetVoidAddressOf()) && dx)
            dx->SetPreferredMode(m_presentation != kOverlayStream ? 3 : (overlayAllowed ? 0 : 1));
        RKInterfacePtr<IRKGfxSession> gfx;
        GetGraphicsSession()->GetGfxSession(gfx);
        RKRect rect;
        GetRect(rect);
        RKString name;
        if (!identifier.ResolveName(name))
            name = identifier.GetName();
        if (stream->Open(name.GetText(), gfx.Get(), rect, KeyLow(), p->keyHigh)) {
            KeepStream(stream.Get());
            return true;
        }
    }
    // Without QuickTime the container is FFmpeg's to read.
    return OpenDirectShowStream(identifier);
}

bool PLXVideo::OpenFlcStream(const PLXResourceIdentifier& identifier)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKVideoStream> stream;
    if (!app || !app->CreateInstance(CLSID_RKFlcVideoStream, IID_IRKVideoStream, stream) || !stream)
        return false;
    if (m_streamImage)
        m_streamImage->SetStream(stream.Get());
    RKInterfacePtr<IRKGfxSession> gfx;
    GetGraphicsSession()->GetGfxSession(gfx);
    RKString name;
    if (!identifier.ResolveName(name))
        name = identifier.GetName();
    if (!stream->Open(name.GetText(), gfx.Get(), RKRect(0, 0, -1, -1), KeyLow(), KeyHigh()))
        return false;
    KeepStream(stream.Get());
    return true;
}

bool PLXVideo::OpenInternalStream(const PLXResourceIdentifier& identifier)
{
    PLXVideoProperties* p = GetVideoProperties();
    RKInterfacePtr<PLXInternalVideoStream> stream;
    stream.Attach(new PLXInternalVideoStream(identifier));
    if (m_streamImage)
        m_streamImage->SetStream(stream.Get());
    stream->SetNoAudio(p && p->silent != 0);
    RKInterfacePtr<IRKGfxSession> gfx;
    GetGraphicsSession()->GetGfxSession(gfx);
    if (!stream->Open(nullptr, gfx.Get(), RKRect(0, 0, -1, -1), KeyLow(), KeyHigh()))
        return false;
    KeepStream(stream.Get());
    return true;
}

bool PLXVideo::OpenFlashStream(const PLXResourceIdentifier& identifier)
{
    // FLV files and addresses play; Flash movies fail their open and the
    // online site's videos end at once (nothing of theirs runs here).
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKVideoStream> stream;
    if (!app || !app->CreateInstance(CLSID_RKFlashVideoStream, IID_IRKVideoStream, stream) || !stream)
        return false;
    PLXVideoProperties* p = GetVideoProperties();
    if (m_streamImage)
        m_streamImage->SetStream(stream.Get());
    RKString name;
    if (!identifier.ResolveName(name))
        name = identifier.GetName();
    RKString id;
    if (p && p->online)
        name = ConvertOnlineVideoUrl(name, id);
    RKInterfacePtr<IRKGfxSession> gfx;
    GetGraphicsSession()->GetGfxSession(gfx);
    if (!stream->Open(name.GetText(), gfx.Get(), RKRect(0, 0, -1, -1), KeyLow(), KeyHigh()))
        return false;
    KeepStream(stream.Get());
    return true;
}

RKString PLXVideo::ConvertOnlineVideoUrl(const RKString& url, RKString& videoId)
{
    videoId = RKString();
    const std::string host = OnlineHost();
    const std::string watch = "http://" + host + "/watch?v=";
    const std::string secure = "https://" + host + "/watch?v=";
    const std::string text = url.GetText();
    std::string id;
    bool wasSecure = false;
    if (text.compare(0, watch.size(), watch) == 0) {
        id = text.substr(watch.size());
    } else if (text.compare(0, secure.size(), secure) == 0) {
        id = text.substr(secure.size());
        wasSecure = true;
    }
    if (id.empty())
        return url;
    if (size_t amp = id.find('&'); amp != std::string::npos)
        id.resize(amp);
    // A secure address stays secure.
    const std::string scheme = wasSecure ? "https://" : "http://";
    PLXVideoProperties* p = GetVideoProperties();
    if (p && p->onlineEmbedded)
        return RKString((scheme + host + "/v/" + id + "?version=2").c_str());
    videoId = RKString(id.c_str());
    return RKString((scheme + host + "/apiplayer?version=2").c_str());
}

void PLXVideo::Close()
{
    if (m_opened) {
        if (m_playing)
            Stop(false, false, true);
        if (m_windowPlayer) {
            m_windowPlayer->Close();
            m_windowPlayer.Release();
            DestroyChildWindow();
            m_opened = 0;
        } else {
            if (m_stream) {
                m_stream->Close();
                m_stream.Release();
            }
            ReleaseStreamImage();
        }
        m_embeddedHandle.reset();
        m_opened = 0;
    }
    UnregisterWindowMoves();
    m_sourceName.DropWatches();
}

void PLXVideo::InvalidateFrame()
{
    if (m_frameDrawable)
        m_frameDrawable->OnImageFrame(0);
}

void PLXVideo::Notify(int32_t code, bool)
{
    if (code == 0)
        SetUpdating(true, 0, 0);
}

void PLXVideo::Play(int32_t startMs, int32_t endMs, bool event)
{
    if (m_playing) {
        SetUpdating(true, 0, 0);
        if (startMs == -1 && endMs == -1)
            return;
        Stop(true, false, event);
    }
    if (!m_opened)
        Open();
    PLXVideoProperties* p = GetVideoProperties();
    if (!m_opened || !p)
        return;
    bool started = false;
    if (m_stream && !m_windowPlayer) {
        m_loopsLeft = p->loopCount;
        m_startPosition = startMs;
        m_endPosition = endMs;
        if (startMs != -1)
            m_stream->Seek(startMs);
        m_stream->Play(PLXVideoDetail::Now());
        SetUpdating(true, 0, 0);
        m_playing = 1;
        if (p->silent) {
            m_stream->SetAudioLeft(false);
            m_stream->SetAudioRight(false);
        }
        started = true;
    } else if (m_windowPlayer) {
        m_loopsLeft = p->loopCount;
        if (m_windowPlayer->Play(startMs, endMs)) {
            m_playing = 1;
            SetUpdating(true, 0, 0);
            m_startPosition = startMs;
            m_endPosition = endMs;
            if (p->silent) {
                m_windowPlayer->SetAudioLeft(0);
                m_windowPlayer->SetAudioRight(0);
            }
            started = true;
        }
    }
    if (started && event)
        PostSynchronizationEvent(kStartEvent);
}

void PLXVideo::Stop(bool keep, bool rewind, bool event)
{
    if (!m_opened)
        return;
    if (event)
        PostSynchronizationEndEvent(kStopEvent);
    if (m_windowPlayer) {
        if (rewind) {
            m_windowPlayer->Seek(0, 0);
            m_windowPlayer->NeedsUpdate();
        }
        m_windowPlayer->Stop();
    }
    m_playing = 0;
    if (m_stream) {
        if (rewind) {
            m_stream->Seek(0);
            RKRect dirty(0, 0, -1, -1);
            uint32_t next = 0xFFFFFFFFu;
            m_stream->Update(PLXVideoDetail::Now(), dirty, next);
            InvalidateFrame();
        }
        m_stream->Stop();
    }
    PLXVideoProperties* p = GetVideoProperties();
    if ((m_presentation == kWindowPlayer || !keep) && p && (p->flags & kCloseOnStop))
        Close();
}

int32_t PLXVideo::SeekTarget(int32_t mode, int32_t ms, int32_t position, int32_t length)
{
    int64_t target;
    switch (mode) {
    case kAbsolute:
        target = ms;
        break;
    case kRelative:
        target = int64_t(position) + ms;
        break;
    case kFromEnd:
        target = int64_t(length) + ms;
        break;
    default:
        target = position;
        break;
    }
    if (target < 0)
        target = 0;
    if (uint64_t(target) > uint64_t(uint32_t(length)))
        target = uint32_t(length);
    return int32_t(target);
}

void PLXVideo::Seek(int32_t mode, int32_t ms)
{
    if (!m_opened)
        return;
    if (m_windowPlayer) {
        m_windowPlayer->Seek(mode, ms);
        return;
    }
    if (!m_stream)
        return;
    int32_t pos = 0, len = 0;
    m_stream->GetTimes(pos, len);
    m_stream->Seek(SeekTarget(mode, ms, pos, len));
    if (m_playing)
        SetUpdating(true, 0, 0);
    RKRect dirty(0, 0, -1, -1);
    uint32_t next = 0xFFFFFFFFu;
    m_stream->Update(PLXVideoDetail::Now(), dirty, next);
    InvalidateFrame();
}

int32_t PLXVideo::GetPositionMs()
{
    if (m_stream) {
        int32_t pos = 0, len = 0;
        m_stream->GetTimes(pos, len);
        return pos;
    }
    return m_windowPlayer ? m_windowPlayer->GetPosition() : -1;
}

int32_t PLXVideo::GetLengthMs()
{
    if (m_stream) {
        int32_t pos = 0, len = 0;
        m_stream->GetTimes(pos, len);
        return len;
    }
    return m_windowPlayer ? m_windowPlayer->GetLength() : -1;
}

bool PLXVideo::UpdateScheduled(uint32_t now, uint32_t& next)
{
    uint32_t due = 0xFFFFFFFFu;
    if (m_stream && m_playing) {
        bool looped = false;
        RKRect r(0, 0, -1, -1);
        due = now;
        bool playing = m_stream->Update(PLXVideoDetail::Now(), r, due);
        if (playing && m_endPosition != -1 && uint32_t(GetPositionMs()) >= uint32_t(m_endPosition))
            playing = false;
        if (!playing && m_loopsLeft != 0) {
            if (m_loopsLeft != -1)
                --m_loopsLeft;
            m_stream->Seek(m_startPosition == -1 ? 0 : m_startPosition);
            m_stream->Play(PLXVideoDetail::Now());
            playing = true;
            looped = true;
        }
        m_playing = playing ? 1 : 0;
        if (!playing) {
            PLXVideoProperties* p = GetVideoProperties();
            Stop(false, p && (p->flags & kRewindAtEnd), true);
        }
        if (looped || (r.right > r.left && r.bottom > r.top))
            InvalidateFrame();
    } else if (m_windowPlayer) {
        // A playing window player is given the periodic idle message that
        // lets a movie layer run; players that need none let it pass.
        if (m_playing) {
            m_windowPlayer->HandleMessage(PLXVideoDetail::kIdleMessage, 0, 0);
            due = now + PLXVideoDetail::kIdleEveryMs;
        }
        if (m_windowPlayer->NeedsUpdate())
            due = now;
        // A player may go on answering finished once stopped: the end is
        // taken once.
        if (m_windowPlayer && m_playing && m_windowPlayer->IsFinished())
            OnPlayerFinished();
    }
    next = PLXVideoDetail::Sooner(next, due);
    uint32_t baseNext = next;
    PLXActiveGraphicalObject::UpdateScheduled(now, baseNext);
    next = PLXVideoDetail::Sooner(next, baseNext);
    return false;
}

int32_t PLXVideo::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (!AcceptsInput() || !action || !HasClassCode(action->GetTarget()))
        return 0;
    if (auto* video = dynamic_cast<PLXVideoObjectAction*>(action)) {
        switch (video->GetActionCode()) {
        case PLXVideoObjectAction::kPlay:
            Play(video->GetFirstValue(), video->GetSecondValue(), video->GetEventFlag());
            return 1;
        case PLXVideoObjectAction::kStop:
            Stop(false, false, video->GetEventFlag());
            return 1;
        case PLXVideoObjectAction::kSeek:
            Seek(video->GetSecondValue(), video->GetFirstValue());
            return 1;
        case PLXVideoObjectAction::kRewind:
            Stop(false, true, video->GetEventFlag());
            return 1;
        default:
            break;
        }
    }
    return PLXActiveGraphicalObject::ReceiveAction(action, context);
}

// ---- script

namespace PLXVideoScript {

PLXVideo* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXVideo*>(thisValue.GetObjectChecked());
}

// Seconds to milliseconds, truncated toward zero; -1 stays -1.
int32_t Ms(double seconds)
{
    if (seconds == -1.0)
        return -1;
    const double ms = seconds * 1000.0;
    if (!(ms > -2147483648.0 && ms < 2147483647.0))
        return ms > 0 ? 2147483647 : (ms < 0 ? int32_t(-2147483647 - 1) : 0);
    return int32_t(ms);
}

double Arg(RKScriptValue* args, int32_t count, int32_t i)
{
    return args && i < count && !args[i].IsUndefined() ? args[i].ToNumber() : 0.0;
}

bool Has(RKScriptValue* args, int32_t count, int32_t i)
{
    return args && i < count && !args[i].IsUndefined();
}

void Return(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& value)
{
    if (context)
        context->SetReturnValue(value);
    status.Set(RKScriptStatusReturn);
}

RKScriptStatus& Play(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXVideo* v = This(thisValue))
        v->Play(Has(args, count, 0) ? Ms(Arg(args, count, 0)) : -1, Has(args, count, 1) ? Ms(Arg(args, count, 1)) : -1,
                Has(args, count, 2) ? args[2].ToBoolean() : true);
    return status;
}

RKScriptStatus& Stop(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXVideo* v = This(thisValue))
        v->Stop(false, Has(args, count, 0) && args[0].ToBoolean(), Has(args, count, 1) ? args[1].ToBoolean() : true);
    return status;
}

RKScriptStatus& Go(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                   const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXVideo* v = This(thisValue);
    if (!v || !Has(args, count, 0))
        return status;
    const int32_t ms = Ms(Arg(args, count, 0));
    if (ms == -1)
        v->Seek(PLXVideo::kFromEnd, 0);
    else
        v->Seek(PLXVideo::kAbsolute, ms);
    return status;
}

RKScriptStatus& IsPlaying(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXVideo* v = This(thisValue))
        Return(status, context, RKScriptValue::MakeBoolean(v->IsPlaying()));
    return status;
}

RKScriptStatus& GetPosition(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXVideo* v = This(thisValue)) {
        const int32_t ms = v->GetPositionMs();
        Return(status, context, RKScriptValue(ms == -1 ? -1.0 : ms / 1000.0));
    }
    return status;
}

RKScriptStatus& GetLength(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXVideo* v = This(thisValue)) {
        const int32_t ms = v->GetLengthMs();
        Return(status, context, RKScriptValue(ms == -1 ? -1.0 : ms / 1000.0));
    }
    return status;
}

RKScriptStatus& GetLengthBytes(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXVideo* v = This(thisValue))
        Return(status, context, RKScriptValue(v->GetLengthBytes()));
    return status;
}

RKScriptStatus& GetBufferLength(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                                const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXVideo* v = This(thisValue))
        Return(status, context, RKScriptValue(v->GetBufferLength()));
    return status;
}

RKScriptStatus& Seek(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXVideo* v = This(thisValue);
    if (v && Has(args, count, 0)) {
        RKString keyword;
        args[0].ToString(keyword);
        v->SeekByKeyword(keyword.GetText(), Arg(args, count, 1));
    }
    return status;
}

} // namespace PLXVideoScript

void PLXVideo::SeekByKeyword(const char* keyword, double seconds)
{
    std::string k = keyword ? keyword : "";
    for (char& c : k)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    const bool held = m_stream || m_windowPlayer;
    const double ms = seconds * 1000.0;
    if (k == "forward") {
        if (!held)
            return;
        const double target = double(GetPositionMs()) + ms;
        if (target < double(GetLengthMs()))
            Seek(kAbsolute, int32_t(target));
    } else if (k == "backward") {
        if (!held)
            return;
        const double target = double(GetPositionMs()) - ms;
        Seek(kAbsolute, target <= 0 ? 0 : int32_t(std::min(target, 2147483647.0)));
    } else if (k == "to") {
        const double v = std::fabs(ms);
        if (held && v > 0)
            Seek(kAbsolute, int32_t(std::min(v, 2147483647.0)));
    } else if (k == "start") {
        Seek(kAbsolute, 0);
    } else if (k == "end") {
        Seek(kFromEnd, 0);
    }
}

int32_t PLXVideo::GetLengthBytes()
{
    if (m_stream)
        return m_stream->GetLengthBytes();
    return m_windowPlayer ? m_windowPlayer->GetBytesTotal() : -1;
}

int32_t PLXVideo::GetBufferLength()
{
    if (m_stream)
        return m_stream->GetBufferLength();
    return m_windowPlayer ? m_windowPlayer->GetBytesLoaded() : -1;
}

const PLXScriptMethodEntry PLXVideo::MethodTable[] = {
    {"Play", PLXVideoScript::Play, 0, 371},
    {"Stop", PLXVideoScript::Stop, 0, 551},
    {"Go", PLXVideoScript::Go, 0, 374},
    {"IsPlaying", PLXVideoScript::IsPlaying, 1, 609},
    {"GetPosition", PLXVideoScript::GetPosition, 1, 375},
    {"GetLength", PLXVideoScript::GetLength, 1, 376},
    {"GetLengthBytes", PLXVideoScript::GetLengthBytes, 1, -1},
    {"GetBufferLength", PLXVideoScript::GetBufferLength, 1, -1},
    {"Seek", PLXVideoScript::Seek, 0, 377},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXVideo::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXActiveGraphicalObject::GetMethodTable(),
                                         PLXGraphicalObject::MethodTable, PLXObject::MethodTable,
                                         PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}

// ---- window presentation

PLXRunView* PLXVideo::GetRunView()
{
    return InRunView() ? dynamic_cast<PLXRunView*>(GetView()) : nullptr;
}

void PLXVideo::OpenWindowPresentation(const PLXResourceIdentifier& file)
{
    using namespace PLXVideoDetail;
    if (&file != &m_source)
        m_source = file;
    RKString name;
    if (!file.ResolveName(name))
        name = file.GetName();
    PLXRunView* view = GetRunView();
    if (!view)
        return;
    RKRect rect;
    GetRect(rect);
    m_childWindow = view->CreateChildWindow(rect, this);
    if (m_childWindow) {
        RKSysSetWindowLong(m_childWindow, RK_GWL_STYLE, int32_t(RK_WS_CHILD | RK_WS_CLIPSIBLINGS | RK_WS_CLIPCHILDREN));
        RKSysSetWindowPos(m_childWindow, 0, 0, 0, 0, 0, RK_SWP_NOSIZE | RK_SWP_NOMOVE | RK_SWP_NOZORDER);
    }
    RKApp* app = RKApp::GetCurrent();
    PLXVideoProperties* p = GetVideoProperties();
    const uint32_t type = TypeOf(file);
    if (app && p && (type == kSwf || type == kFlv || p->online)) {
        RKInterfacePtr<IRKWndVideoPlayer> flash;
        if (app->CreateInstance(CLSID_RKFlashWndPlayer, IID_IRKWndVideoPlayer, flash) && flash) {
            RKString target = name;
            RKString id;
            if (p->online)
                target = ConvertOnlineVideoUrl(name, id);
            if (flash->Open(target.GetText(), m_childWindow, rect, true)) {
                m_windowPlayer = flash;
                m_opened = 1;
            }
        }
    }
    if (app && (type == kMov || type == kMp4 || type == kSwf)) {
        RKInterfacePtr<IRKWndVideoPlayer> quicktime;
        if (app->CreateInstance(kQuicktimePlayer, IID_IRKWndVideoPlayer, quicktime) && quicktime &&
            quicktime->Open(name.GetText(), m_childWindow, rect, true)) {
            m_windowPlayer = quicktime;
            m_opened = 1;
        }
    }
    if (!m_windowPlayer)
        OpenDirectShowPlayer(file, name);
    if (!m_windowPlayer) {
        DestroyChildWindow();
        return;
    }
    PositionWindow();
    RKSysShowWindow(m_childWindow, RK_SW_SHOW);
}

bool PLXVideo::OpenDirectShowPlayer(const PLXResourceIdentifier& file, const RKString& name)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKWndVideoPlayer> player;
    if (!app || !app->CreateInstance(CLSID_RKAMovie, IID_IRKWndVideoPlayer, player) || !player)
        return false;
    RKRect rect;
    GetRect(rect);
    bool opened = false;
    if (file.HasResourceNumber()) {
        auto handle = std::make_unique<PLXPublicationFileHandle>(file.GetPart());
        RKInterfacePtr<IRKAMovie> movie;
        if (handle->Open(true) && handle->GetCompiledFile() &&
            player->QueryInterface(IID_IRKAMovie, movie.GetVoidAddressOf()) && movie &&
            movie->OpenStream(handle->GetCompiledFile(), uint32_t(file.GetResourceNumber()), m_childWindow, rect)) {
            opened = true;
            m_embeddedHandle = std::move(handle);
        }
    } else if (player->Open(name.GetText(), m_childWindow, rect, false)) {
        opened = true;
        player->Show(true);
    }
    if (!opened)
        return false;
    m_opened = 1;
    m_windowPlayer = player;
    return true;
}

void PLXVideo::DestroyChildWindow()
{
    if (!m_childWindow)
        return;
    if (PLXRunView* view = dynamic_cast<PLXRunView*>(GetView()))
        view->DestroyChildWindow(m_childWindow);
    m_childWindow = 0;
}

void PLXVideo::GetWindowArea(RKRect& area)
{
    PLXView* view = GetView();
    if (view && view->GetViewKind() != 1) {
        GetPageRect(area);
        view->ScaleRectToWindow(area);
    } else {
        GetRect(area);
    }
    SubtractScrollbars(area);
}

void PLXVideo::ScaleRectForView(RKRect& rect)
{
    PLXView* view = GetView();
    if (!view || view->GetViewKind() == 1)
        return;
    RKRect page, own;
    GetPageRect(page);
    SubtractScrollbars(page);
    GetRect(own);
    SubtractScrollbars(own);
    ScaleAboutCentres(rect, page, own);
}

void PLXVideo::ScaleAboutCentres(RKRect& rect, const RKRect& from, const RKRect& to)
{
    const int64_t fw = from.Width(), fh = from.Height();
    // A rectangle without a size leaves the rectangle as it is.
    if (fw == 0 || fh == 0)
        return;
    const int64_t tw = to.Width(), th = to.Height();
    const int64_t fcx = (int64_t(from.left) + from.right) / 2, fcy = (int64_t(from.top) + from.bottom) / 2;
    const int64_t tcx = (int64_t(to.left) + to.right) / 2, tcy = (int64_t(to.top) + to.bottom) / 2;
    // Multiplied first, in 128 bits: both factors may be near 2^32.
    auto map = [](int64_t v, int64_t centre, int64_t target, int64_t num, int64_t den) {
        const __int128 m = __int128(v - centre) * num / den + target;
        return int32_t(std::clamp<__int128>(m, INT32_MIN, INT32_MAX));
    };
    rect = RKRect(map(rect.left, fcx, tcx, tw, fw), map(rect.top, fcy, tcy, th, fh), map(rect.right, fcx, tcx, tw, fw),
                  map(rect.bottom, fcy, tcy, th, fh));
}

void PLXVideo::PositionWindow()
{
    if (m_presentation != kWindowPlayer || !m_windowPlayer || !m_childWindow)
        return;
    PLXVideoProperties* p = GetVideoProperties();
    if (!p)
        return;
    using PLXVideoDetail::Sat;
    RKRect video(0, 0, 0, 0);
    m_windowPlayer->GetRect(&video);
    video = RKRect(0, 0, video.Width(), video.Height());
    RKRect area;
    GetWindowArea(area);
    RKRect target, inner;
    int32_t clipLeft = 0, clipTop = 0;
    PlaceInArea(p->flags & kScaleMask, (p->flags & kKeepAspect) != 0, video, area, target, inner, clipLeft, clipTop);
    ScaleRectForView(target);
    int32_t sx = 0, sy = 0;
    if (PLXRunView* view = GetRunView()) {
        sx = view->GetHorizontalScrollPosition();
        sy = view->GetVerticalScrollPosition();
    }
    RKSysMoveWindow(m_childWindow, Sat(int64_t(target.left) - sx), Sat(int64_t(target.top) - sy), target.Width(),
                    target.Height(), true);
    // The object's scroll position, in window pixels outside a plain view.
    int64_t scrollX = GetScrollX(), scrollY = GetScrollY();
    PLXView* view = GetView();
    if (view && view->GetViewKind() != 1) {
        RKRect own;
        GetRect(own);
        SubtractScrollbars(own);
        const int64_t ow = own.Width(), oh = own.Height();
        scrollX = ow != 0 ? scrollX * area.Width() / ow : scrollX;
        scrollY = oh != 0 ? scrollY * area.Height() / oh : scrollY;
    }
    // inner came back already moved by the cut; take the scroll first.
    inner.Offset(int64_t(clipLeft) - scrollX, int64_t(clipTop) - scrollY);
    ScaleRectForView(inner);
    inner.Offset(-int64_t(clipLeft), -int64_t(clipTop));
    m_windowPlayer->SetRect(&inner);
}

bool PLXVideo::FilterMessage(uint32_t message, uint32_t word, uint32_t data)
{
    if (!m_windowPlayer)
        return false;
    const bool handled = m_windowPlayer->HandleMessage(message, RKSysWPARAM(word), RKSysLPARAM(data));
    if (handled && m_windowPlayer && m_windowPlayer->IsFinished())
        OnPlayerFinished();
    return handled;
}

void PLXVideo::OnPlayerFinished()
{
    if (m_loopsLeft != 0 && m_opened && m_windowPlayer) {
        if (m_loopsLeft != -1)
            --m_loopsLeft;
        m_windowPlayer->Stop();
        if (m_startPosition == -1)
            m_windowPlayer->Seek(0, 0);
        m_windowPlayer->Play(m_startPosition, m_endPosition);
        SetUpdating(true, 0, 0);
        return;
    }
    Stop(false, false, true);
}

#include "PLXCommon/View/PLXPageGraphicsSession.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXBorderAppearance.h"
#include "PLXCommon/Appearance/PLXImageAppearance.h"
#include "PLXCommon/Appearance/PLXTextureElement.h"
#include "PLXCommon/Appearance/PLXVideoManager.h"
#include "rklib2/RKVideoLib/IRKVideoStream.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXImageRequest.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/View/PLXBlockingTransition.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysColors.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxCursor.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/IRKOffscreen.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSurfaceOwner.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace PLXPageGraphicsSessionDetail {

struct Version {
    uint32_t platformId = 0, major = 0, minor = 0;
};
Version g_testVersion;

Version SystemVersion()
{
    if (g_testVersion.major != 0)
        return g_testVersion;
    RKSysOSVersionInfo info{};
    info.dwOSVersionInfoSize = sizeof info;
    Version v;
    if (RKSysGetVersionEx(info)) {
        v.platformId = info.dwPlatformId;
        v.major = info.dwMajorVersion;
        v.minor = info.dwMinorVersion;
    }
    return v;
}

// The transitions module's session, made by class id; where none is
// registered a transition is not shown and the page simply appears.
constexpr RKGUID kTransitionSessionClsid = RKMakeGUID("{D208DA0E-3A0D-4077-8B34-F2AA7D1744FE}");

constexpr RKGUID kGraduatedFillIid = RKMakeGUID("{8B1CA82B-81D6-4E98-BDD5-B4F0798E1175}");

template <class I>
RKInterfacePtr<I> Query(IRKUnknown* object, RKREFIID iid)
{
    RKInterfacePtr<I> out;
    if (object)
        object->QueryInterface(iid, out.GetVoidAddressOf());
    return out;
}

// A zoom that places nothing (not finite, zero, negative) is taken as 1.
float SaneZoom(float z)
{
    return std::isfinite(z) && z > 0.0f ? z : 1.0f;
}

} // namespace PLXPageGraphicsSessionDetail

using PLXPageGraphicsSessionDetail::Query;

PLXPageGraphicsSession::PLXPageGraphicsSession(PLXView* view)
    : m_view(view), m_backgroundColour(int32_t(RKSysGetSysColor(RK_COLOR_APPWORKSPACE)))
{
}

PLXPageGraphicsSession::PLXPageGraphicsSession(PLXView* view, bool offscreen) : PLXPageGraphicsSession(view)
{
    m_offscreen = offscreen;
}

PLXPageGraphicsSession::PLXPageGraphicsSession(uint32_t window) : PLXPageGraphicsSession(static_cast<PLXView*>(nullptr))
{
    m_window = window;
}

uint32_t PLXPageGraphicsSession::GetWindow() const
{
    return m_view ? m_view->GetWindow() : m_window;
}

PLXPageGraphicsSession::~PLXPageGraphicsSession()
{
    ReleaseSnapshot();
    for (IRKGfxObjectSizeNotify* l : m_sizeListeners)
        l->Release();
    for (IPLXPageZoomChangeNotify* l : m_zoomListeners)
        l->Release();
}

bool PLXPageGraphicsSession::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxGetObjectSize))
        return Answer(static_cast<IRKGfxGetObjectSize*>(this), out);
    if (out && IsEqualGUID(iid, IID_IPLXPageGraphicsSession))
        return Answer(static_cast<IPLXPageGraphicsSession*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void PLXPageGraphicsSession::SetVersionForTesting(uint32_t platformId, uint32_t major, uint32_t minor)
{
    PLXPageGraphicsSessionDetail::g_testVersion = {platformId, major, minor};
}

int32_t PLXPageGraphicsSession::ChooseGfxMode(int32_t openMode, uint32_t platformId, uint32_t major, uint32_t minor)
{
    switch (openMode) {
    case 0:
    case 2:
    case 3:
        return openMode;
    case 1: {
        bool eightOrLater = (platformId == RK_VER_PLATFORM_WIN32_NT && major > 6) || (major == 6 && minor >= 2);
        return eightOrLater ? 0 : 1;
    }
    default:
        return 0;
    }
}

void PLXPageGraphicsSession::WindowAreaFromView()
{
    RKSysRect client{0, 0, 0, 0};
    RKSysGetClientRect(GetWindow(), client);
    m_windowArea.SetRect(RKRect(client.left, client.top, client.right, client.bottom));
}

RKInterfacePtr<IRKGfxDrawContextGroup> PLXPageGraphicsSession::MakeGroup()
{
    RKInterfacePtr<IRKGfxDrawContextGroup> group;
    if (m_rootGroup)
        m_rootGroup->CreateChildAndQuery(CLSID_RKGfxDrawContextGroup, IID_IRKGfxDrawContextGroup,
                                         group.GetVoidAddressOf());
    return group;
}

RKInterfacePtr<IRKGfxObject> PLXPageGraphicsSession::MakeDrawable(RKREFCLSID classId, IRKGfxDrawContextGroup* group,
                                                                  IRKGfxGetObjectSize* size, int32_t layer)
{
    RKInterfacePtr<IRKGfxObject> object;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !group || !app->CreateInstance(classId, IID_IRKGfxObject, object) || !object)
        return {};
    if (!object->Init(group, size)) {
        object->Close();
        return {};
    }
    object->SetDepth(layer);
    return object;
}

template <class T>
void PLXPageGraphicsSession::DetachDrawable(RKInterfacePtr<T>& drawable)
{
    if (!drawable)
        return;
    if (auto object = Query<IRKGfxObject>(drawable.Get(), IID_IRKGfxObject))
        object->Close();
    drawable.Release();
}

bool PLXPageGraphicsSession::Open(const RKRect& pageRect, int32_t mode, int32_t passThrough)
{
    m_openMode = mode;
    m_pageArea.SetRect(pageRect);
    WindowAreaFromView();
    m_gfxSession.Release();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->CreateInstance(CLSID_RKGfxSession, IID_IRKGfxSession, m_gfxSession) || !m_gfxSession)
        return false;
    auto version = PLXPageGraphicsSessionDetail::SystemVersion();
    int32_t gfxMode = ChooseGfxMode(mode, version.platformId, version.major, version.minor);
    uint32_t window = GetWindow();
    // A mode the display cannot give (no accelerated surfaces here) would
    // leave the window without a screen: fall back to drawing through GDI.
    if (!m_gfxSession->Init(window, gfxMode, passThrough) && gfxMode != 0)
        m_gfxSession->Init(window, 0, passThrough);
    m_gfxSession->OnWindowMoved();
    m_gfxSession->EnableCaret(true);

    m_pageSize.Release();
    if (!app->CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, m_pageSize) || !m_pageSize)
        return false;
    m_pageSize->SetObjectRect(m_pageArea);

    // The screen draws its children through the session's off-screen
    // buffer; the tree hangs there, else straight under the screen.
    auto screenGroup = Query<IRKGfxDrawContextGroup>(m_gfxSession->GetOffscreenParent().Get(), IID_IRKGfxDrawContextGroup);
    if (!screenGroup)
        screenGroup = Query<IRKGfxDrawContextGroup>(m_gfxSession->GetScreen().Get(), IID_IRKGfxDrawContextGroup);
    m_rootGroup.Release();
    if (screenGroup)
        screenGroup->CreateChildAndQuery(CLSID_RKGfxDrawContextGroup, IID_IRKGfxDrawContextGroup,
                                         m_rootGroup.GetVoidAddressOf());
    if (!m_rootGroup)
        return false;
    m_rootGroup->SetSizeSource(static_cast<IRKGfxGetObjectSize*>(this));
    m_rootGroup->SetMode(RKGfxGroupDirectClipped);
    m_rootGroup->SetDepth(500, true);

    auto windowBackground = MakeDrawable(CLSID_RKGfxBackground, m_rootGroup.Get(),
                                         static_cast<IRKGfxGetObjectSize*>(this), 200);
    if (!windowBackground)
        return false;
    windowBackground.QueryInto(IID_IRKGfxBackground, m_windowBackground);
    if (m_backgroundColour != -1) {
        RKInterfacePtr<IRKGfxFillColour> fill;
        m_windowBackground->GetColourFill(fill);
        if (fill)
            fill->SetColour(uint32_t(m_backgroundColour));
    } else {
        windowBackground->Hide();
    }

    // The window image shows a picture around the page; without the image
    // drawable the window area keeps its colour.
    if (auto image = MakeDrawable(CLSID_RKGfxImageObject, m_rootGroup.Get(), static_cast<IRKGfxGetObjectSize*>(this),
                                  150))
        m_windowImage = image.Get();

    m_pageObjectsGroup = MakeGroup();
    m_pageBackgroundGroup = MakeGroup();
    m_topGroup = MakeGroup();
    if (!m_pageObjectsGroup || !m_pageBackgroundGroup || !m_topGroup)
        return false;
    m_pageBackgroundMode = m_pageBackgroundGroup->GetMode();
    m_pageObjectsGroup->SetSizeSource(m_pageSize.Get());
    m_pageObjectsGroup->SetMode(RKGfxGroupDirect);
    if (auto context = Query<IRKGfxDrawContext>(m_pageObjectsGroup.Get(), IID_IRKGfxDrawContext))
        context->Hide(true);
    m_pageBackgroundGroup->SetDepth(200, true);
    m_pageBackgroundGroup->SetSizeSource(m_pageSize.Get());
    m_topGroup->SetMode(RKGfxGroupDirectClipped);
    m_topGroup->SetSizeSource(m_pageSize.Get());

    Relayout();
    SetZoom(m_zoomX, m_zoomY, m_zoomKind, true, false);
    return true;
}

void PLXPageGraphicsSession::SetPage(PLXPageInstance* instance, bool direct)
{
    PLXRecursiveObjectContainer* container = instance;
    PLXPage* page = container ? dynamic_cast<PLXPage*>(container->GetInstancePage()) : nullptr;
    SetPageAppearance(page ? page->GetBackgroundAppearance(true) : nullptr,
                      page ? page->GetImageAppearance(true) : nullptr, page ? page->GetBorderAppearance(true) : nullptr,
                      page ? page->GetTextureElement(true) : nullptr, instance);
    bool wantsDirect = direct;
    if (auto border = Query<IRKGfxBorder>(m_pageBorder.Get(), IID_IRKGfxBorder); border && border->IsShaped())
        wantsDirect = true;
    if (direct != m_directMode) {
        m_directMode = direct;
        auto object = Query<IRKGfxObject>(m_windowBackground.Get(), IID_IRKGfxObject);
        if (m_directMode) {
            PLXPublication* publication = page ? page->GetPublication() : nullptr;
            PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr;
            const bool option = props && (props->behaviourFlags & PLXPublicationProperties::kNoScreenSaver);
            if (m_gfxSession)
                m_gfxSession->EnterDirectMode(m_pageBackground || m_pageImage, option);
            if (object)
                object->Hide();
        } else {
            if (m_gfxSession)
                m_gfxSession->LeaveDirectMode();
            if (object)
                object->Show(false);
        }
    }
    if (m_directMode && m_gfxSession)
        m_gfxSession->SyncScreen();
    if (m_zoomKind == 1 && m_pageObjectsGroup)
        m_pageObjectsGroup->SetMode(wantsDirect ? RKGfxGroupBuffered : RKGfxGroupDirectClipped);
}

int32_t PLXPageGraphicsSession::BorderKindFor(int32_t style)
{
    // A style outside the known ones draws no border.
    return (style >= 0 && style <= 6) || style == 100 || style == 101 ? style : 0;
}

PLXResourceIdentifier PLXPageGraphicsSession::BorderShapeName(const PLXResourceIdentifier& identifier)
{
    if (identifier.GetType() != PLXResourceType(3) || !identifier.IsFileName())
        return identifier;
    // The outline is stored beside the picture as a vector file of the same name.
    std::string name = identifier.GetName().GetText();
    const size_t slash = name.find_last_of("\\/:");
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    name += ".plv";
    PLXResourceIdentifier out = identifier;
    out.SetFileName(name.c_str(), identifier.GetPart());
    return out;
}

PLXResourceIdentifier PLXPageGraphicsSession::ResolveInPage(const PLXResourceIdentifier& identifier,
                                                           PLXPageInstance* instance)
{
    PLXVirtualResourceIdentifier name;
    name.SetNoWatch(true);
    name.SetName(identifier);
    PLXResourceIdentifier out;
    name.Resolve(out, instance ? instance->GetScriptGlobalObject() : nullptr);
    return out;
}

bool PLXPageGraphicsSession::SetPageAppearance(PLXBackgroundAppearance* background, PLXAppearanceElement* image,
                                               PLXAppearanceElement* border, PLXAppearanceElement* texture,
                                               PLXPageInstance* instance)
{
    // A graduated background or a texture buffers the group for their page
    // only: the next page's look starts from the group's own mode.
    if (m_pageBackgroundGroup && m_pageBackgroundGroup->GetMode() != m_pageBackgroundMode)
        m_pageBackgroundGroup->SetMode(m_pageBackgroundMode);
    RKInterfacePtr<IRKGfxFill> fill;
    if (background)
        fill = background->GetFill();
    if (background && fill) {
        if (!m_pageBackground) {
            auto object = MakeDrawable(CLSID_RKGfxBackground, m_pageBackgroundGroup.Get(), m_pageSize.Get(), 200);
            if (!object)
                return false;
            object.QueryInto(IID_IRKGfxBackground, m_pageBackground);
        }
        m_pageBackground->SetFill(fill.Get());
        if (Query<IRKUnknown>(fill.Get(), PLXPageGraphicsSessionDetail::kGraduatedFillIid))
            m_pageBackgroundGroup->SetMode(RKGfxGroupBuffered);
    } else {
        DetachDrawable(m_pageBackground);
    }
    // Where the image or border drawable cannot be made, the page shows
    // without it.
    if (auto* element = dynamic_cast<PLXImageAppearance*>(image)) {
        if (!m_pageImage)
            if (auto object = MakeDrawable(CLSID_RKGfxImageObject, m_pageBackgroundGroup.Get(), m_pageSize.Get(), 150))
                m_pageImage = object.Get();
        ShowImage(m_pageImage.Get(), ResolveInPage(element->image, instance),
                  PLXImageRequest::FromSettings(element->request, uint32_t(element->requestLastWord)));
    } else {
        DetachDrawable(m_pageImage);
    }
    if (auto* element = dynamic_cast<PLXBorderAppearance*>(border)) {
        if (!m_pageBorder)
            if (auto object = MakeDrawable(CLSID_RKGfxBorder, m_pageBackgroundGroup.Get(), m_pageSize.Get(), 50))
                m_pageBorder = object.Get();
        ApplyBorder(*element, instance);
    } else {
        DetachDrawable(m_pageBorder);
    }
    auto* textureElement = dynamic_cast<PLXTextureElement*>(texture);
    if (!textureElement || textureElement->image.IsEmpty()) {
        DetachDrawable(m_pageTexture);
        return true;
    }
    if (!m_pageTexture) {
        auto object = MakeDrawable(CLSID_RKGfxTexture, m_pageBackgroundGroup.Get(), m_pageSize.Get(), 90);
        if (!object)
            return false;
        m_pageTexture = object.Get();
        m_pageBackgroundGroup->SetMode(RKGfxGroupBuffered);
    }
    ApplyTexture(*textureElement, instance);
    return true;
}

void PLXPageGraphicsSession::ApplyBorder(const PLXBorderAppearance& element, PLXPageInstance* instance)
{
    auto border = Query<IRKGfxBorder>(m_pageBorder.Get(), IID_IRKGfxBorder);
    if (!border)
        return;
    const int32_t kind = BorderKindFor(element.style);
    border->SetBorder(kind, element.flag, float(element.width), float(element.secondSize), element.colour,
                      element.secondColour, element.bevelAlpha, 0, uint32_t(element.edges));
    border->SetPen(Query<IRKVectorPenProperties>(element.pen.Get(), IID_IRKVectorPenProperties).Get());
    if (kind != PLXBorderAppearance::kMask || element.shapeName.IsEmpty())
        return;
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    if (!images)
        return;
    PLXImageRequest request;
    request.reserved1 = 0;
    RKInterfacePtr<IRKGfxImage> shape =
        images->GetImage(ResolveInPage(BorderShapeName(element.shapeName), instance), request, m_gfxSession.Get());
    if (auto vector = Query<IRKGfxVectorImage>(shape.Get(), IID_IRKGfxVectorImage))
        border->SetVectorImage(vector.Get());
}

void PLXPageGraphicsSession::ApplyTexture(const PLXTextureElement& element, PLXPageInstance* instance)
{
    auto texture = Query<IRKGfxTexture>(m_pageTexture.Get(), IID_IRKGfxTexture);
    if (!texture)
        return;
    const PLXResourceIdentifier resolved = ResolveInPage(element.image, instance);
    RKInterfacePtr<IRKVideoStream> video;
    {
        PLXVideoManager videos;
        if (!videos.OpenInternalVideoStream(video, resolved, m_gfxSession.Get()))
            video.Release();
    }
    RKInterfacePtr<IRKGfxImage> picture;
    if (!video) {
        PLXApp* app = PLXApp::GetCurrent();
        if (PLXImageManager* images = app ? app->GetImageManager() : nullptr) {
            PLXImageRequest request;
            request.reserved1 = 0;
            RKInterfacePtr<IRKGfxImage> image = images->GetImage(resolved, request, m_gfxSession.Get());
            // Only pictures of pixels serve as a relief.
            if (Query<IRKGfxBitmapImage>(image.Get(), IID_IRKGfxBitmapImage))
                picture = image;
        }
    }
    auto resource =
        Query<IRKGfxGreyscaleTextureResource>(m_pageTexture.Get(), IID_IRKGfxGreyscaleTextureResource);
    if (resource && video)
        resource->SetVideoSource(video.Get(), element.imageFlag != 0,
                                 m_view && m_view->GetViewKind() == PLXView::kRunView);
    else if (resource && picture)
        resource->SetImageSource(picture.Get(), element.imageFlag != 0);
    const float strength = TextureSpeed(element);
    texture->SetStrength(strength);
}

float PLXPageGraphicsSession::TextureSpeed(const PLXTextureElement& element)
{
    const float speed = float(element.depth) / 10.0f;
    return element.invert ? -speed : speed;
}

int32_t PLXPageGraphicsSession::PlacementForRequest(const PLXImageRequest& request)
{
    switch (request.reserved1) {
    case 0:
        return IRKGfxImageObject::kTopLeft;
    case 1:
        return request.reserved2 ? IRKGfxImageObject::kFitted : IRKGfxImageObject::kStretched;
    case 2:
        return IRKGfxImageObject::kTiled;
    case 3:
        return IRKGfxImageObject::kCentred;
    default:
        return -1;
    }
}

void PLXPageGraphicsSession::ShowImage(IRKUnknown* drawable, const PLXResourceIdentifier& identifier,
                                       const PLXImageRequest& request)
{
    auto object = Query<IRKGfxImageObject>(drawable, IID_IRKGfxImageObject);
    if (!object)
        return;
    // The drawable shows the manager's image, or none: never the picture of
    // an earlier page when this one's cannot be had.
    struct Receiver : PLXImageVisitor {
        IRKGfxImageObject* object;
        bool given = false;
        void Visit(IRKGfxImage* image) override
        {
            object->SetImage(image);
            given = true;
        }
    } receiver;
    receiver.object = object.Get();
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* manager = app ? app->GetImageManager() : nullptr;
    if (!manager || !manager->VisitImage(receiver, identifier, request, m_gfxSession.Get()) || !receiver.given)
        object->SetImage(nullptr);
    // A mode that names no placement keeps the drawable's own.
    int32_t placement = PlacementForRequest(request);
    if (placement >= 0)
        object->SetPlacement(placement);
}

bool PLXPageGraphicsSession::SetBackgroundImage(const PLXResourceIdentifier& identifier, const PLXImageRequest& request)
{
    if (identifier == m_backgroundImageId && request == m_backgroundImageRequest)
        return false;
    ShowImage(m_windowImage.Get(), identifier, request);
    m_backgroundImageId = identifier;
    m_backgroundImageRequest = request;
    return true;
}

void PLXPageGraphicsSession::Close()
{
    if (m_pageBackgroundGroup) {
        DetachDrawable(m_pageBackground);
        DetachDrawable(m_pageImage);
        DetachDrawable(m_pageBorder);
        DetachDrawable(m_pageTexture);
        if (auto context = Query<IRKGfxDrawContext>(m_pageBackgroundGroup.Get(), IID_IRKGfxDrawContext))
            context->Close();
        m_pageBackgroundGroup.Release();
    }
    DetachDrawable(m_windowBackground);
    DetachDrawable(m_windowImage);
    for (RKInterfacePtr<IRKGfxDrawContextGroup>* g : {&m_pageObjectsGroup, &m_topGroup, &m_rootGroup}) {
        if (!*g)
            continue;
        if (auto context = Query<IRKGfxDrawContext>(g->Get(), IID_IRKGfxDrawContext))
            context->Close();
        g->Release();
    }
    if (m_gfxSession) {
        m_gfxSession->Close();
        m_gfxSession.Release();
    }
    m_pageSize.Release();
}

bool PLXPageGraphicsSession::Update(bool composeOnly)
{
    if (!m_gfxSession)
        return false;
    m_gfxSession->UpdateScreen(composeOnly ? 1 : 0);
    return true;
}

void PLXPageGraphicsSession::Paint(const RKRect& windowRect)
{
    if (m_gfxSession)
        m_gfxSession->InvalidateScreenRect(windowRect);
}

void PLXPageGraphicsSession::RefreshDisplay()
{
    if (m_gfxSession)
        m_gfxSession->RefreshDisplay();
}

void PLXPageGraphicsSession::ZoomToFit(const RKRect& displayRect)
{
    const RKFloatRect& page = m_pageArea.GetRect();
    float w = page.right - page.left, h = page.bottom - page.top;
    // A page without width or height keeps zoom 1 on that axis.
    float zx = w > 0.0f ? float(displayRect.Width()) / w : 1.0f;
    float zy = h > 0.0f ? float(displayRect.Height()) / h : 1.0f;
    SetZoom(zx, zy, 1, false, false);
}

void PLXPageGraphicsSession::ApplyPageTransform()
{
    RKGfxTransform transform;
    transform.Offset(m_pageOffset.x, m_pageOffset.y, 0.0f);
    transform.Scale(m_zoomX, m_zoomY, 1.0f);
    for (IRKGfxDrawContextGroup* g : {m_pageObjectsGroup.Get(), m_pageBackgroundGroup.Get()})
        if (auto owner = Query<IRKGfxTransformOwner>(g, IID_IRKGfxTransformOwner))
            owner->SetTransform(transform);
}

void PLXPageGraphicsSession::Relayout()
{
    if (!m_gfxSession)
        return;
    m_gfxSession->OnWindowMoved();
    WindowAreaFromView();
    ApplyPageTransform();
    if (auto owner = Query<IRKGfxTransformOwner>(m_rootGroup.Get(), IID_IRKGfxTransformOwner))
        owner->SetPosition(RKFloatPoint(0.0f, 0.0f));
    std::vector<IRKGfxObjectSizeNotify*> listeners = m_sizeListeners;
    for (IRKGfxObjectSizeNotify* l : listeners)
        l->OnObjectSizeChanged(static_cast<IRKGfxGetObjectSize*>(this));
}

void PLXPageGraphicsSession::SetPageOffset(const RKFloatPoint& offset)
{
    m_pageOffset = offset;
    Relayout();
}

void PLXPageGraphicsSession::SetPageRect(const RKRect& rect)
{
    m_pageArea.SetRect(rect);
    if (m_pageSize)
        m_pageSize->SetObjectRect(m_pageArea);
    Relayout();
}

RKPoint PLXPageGraphicsSession::GetPageSize()
{
    RKRect r = m_pageArea.GetOuterRect();
    return RKPoint(r.Width(), r.Height());
}

void PLXPageGraphicsSession::SetZoom(float zoomX, float zoomY, int32_t kind, bool force, bool direct)
{
    m_zoomX = PLXPageGraphicsSessionDetail::SaneZoom(zoomX);
    m_zoomY = PLXPageGraphicsSessionDetail::SaneZoom(zoomY);
    ApplyPageTransform();
    direct = direct || m_directMode;
    if ((kind != m_zoomKind || force) && m_pageObjectsGroup) {
        if (kind == 0)
            m_pageObjectsGroup->SetMode(RKGfxGroupTransformedClipped);
        else if (kind == 1)
            m_pageObjectsGroup->SetMode(direct ? RKGfxGroupBuffered : RKGfxGroupDirectClipped);
        m_zoomKind = kind;
    }
    std::vector<IPLXPageZoomChangeNotify*> listeners = m_zoomListeners;
    for (IPLXPageZoomChangeNotify* l : listeners)
        l->OnZoomChanged();
}

void PLXPageGraphicsSession::GetZoom(float& zoomX, float& zoomY, int32_t& kind)
{
    zoomX = m_zoomX;
    zoomY = m_zoomY;
    kind = m_zoomKind;
}

void PLXPageGraphicsSession::SetBackgroundColour(int32_t colour)
{
    bool wasSet = m_backgroundColour != -1;
    m_backgroundColour = colour;
    if (!m_windowBackground)
        return;
    if (colour != -1) {
        RKInterfacePtr<IRKGfxFillColour> fill;
        m_windowBackground->GetColourFill(fill);
        if (fill)
            fill->SetColour(uint32_t(colour));
        // The fill changed under the drawable: have it drawn again.
        RKInterfacePtr<IRKGfxFill> base;
        fill.QueryInto(IID_IRKGfxFill, base);
        m_windowBackground->SetFill(base.Get());
    }
    auto object = Query<IRKGfxObject>(m_windowBackground.Get(), IID_IRKGfxObject);
    if (!object)
        return;
    if (colour == -1 && wasSet)
        object->Hide();
    else if (colour != -1 && !wasSet)
        object->Show(false);
}

void PLXPageGraphicsSession::ShowPageObjects(bool show)
{
    if (auto context = Query<IRKGfxDrawContext>(m_pageObjectsGroup.Get(), IID_IRKGfxDrawContext)) {
        if (show)
            context->Show(true);
        else
            context->Hide(true);
    }
}

bool PLXPageGraphicsSession::RenderToTarget(IRKGfxDrawTarget* target, const RKRect& rect, bool keepZoom)
{
    if (!target || !m_pageObjectsGroup || rect.IsEmpty())
        return false;
    const int32_t mode = m_pageObjectsGroup->GetMode();
    float zx, zy;
    int32_t kind;
    GetZoom(zx, zy, kind);
    auto restore = [&] {
        m_pageObjectsGroup->SetMode(mode);
        if (!keepZoom)
            SetZoom(zx, zy, kind, false, false);
    };
    try {
        m_pageObjectsGroup->SetMode(RKGfxGroupBufferedClipped);
        RKPoint page = GetPageSize();
        if (!keepZoom && page.x > 0 && page.y > 0)
            SetZoom(float(rect.Width()) / float(page.x), float(rect.Height()) / float(page.y), 1, false, false);
        m_pageObjectsGroup->RenderBuffer();
        RKInterfacePtr<IRKGfxSurface> surface;
        if (auto owner = Query<IRKGfxSurfaceOwner>(m_pageObjectsGroup.Get(), IID_IRKGfxSurfaceOwner))
            owner->GetSurface(surface);
        if (!surface) {
            restore();
            return false;
        }
        RKRect r = surface->GetRect();
        RKGfxTransform move;
        if (keepZoom && r.Width() > 0 && r.Height() > 0) {
            float sx = float(rect.Width()) / float(r.Width()), sy = float(rect.Height()) / float(r.Height());
            move.Offset(float(rect.left) - float(r.left) * sx, float(rect.top) - float(r.top) * sy, 0.0f);
            move.Scale(sx, sy, 1.0f);
        } else {
            move.Offset(float(rect.left - r.left), float(rect.top - r.top), 0.0f);
        }
        RKGfxTransformChain chain;
        move.GetChain(chain);
        surface->Draw(target, r, chain, RKGfxDrawRequest(RKGfxRegion(rect), 255), 0);
        restore();
        return true;
    } catch (...) {
        restore();
        throw;
    }
}

void PLXPageGraphicsSession::AddZoomChangeNotify(IPLXPageZoomChangeNotify* listener)
{
    if (!listener || std::find(m_zoomListeners.begin(), m_zoomListeners.end(), listener) != m_zoomListeners.end())
        return;
    listener->AddRef();
    m_zoomListeners.push_back(listener);
}

void PLXPageGraphicsSession::RemoveZoomChangeNotify(IPLXPageZoomChangeNotify* listener)
{
    auto it = std::find(m_zoomListeners.begin(), m_zoomListeners.end(), listener);
    if (it == m_zoomListeners.end())
        return;
    m_zoomListeners.erase(it);
    listener->Release();
}

void PLXPageGraphicsSession::AddSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    if (!listener)
        return;
    listener->AddRef();
    m_sizeListeners.push_back(listener);
}

void PLXPageGraphicsSession::RemoveSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    auto it = std::find(m_sizeListeners.begin(), m_sizeListeners.end(), listener);
    if (it == m_sizeListeners.end())
        return;
    m_sizeListeners.erase(it);
    listener->Release();
}

void PLXPageGraphicsSession::TakeSnapshot()
{
    ReleaseSnapshot();
    if (!m_gfxSession)
        return;
    RKInterfacePtr<IRKGfxSurface> surface;
    if (auto owner = Query<IRKGfxSurfaceOwner>(m_gfxSession->GetScreen().Get(), IID_IRKGfxSurfaceOwner))
        owner->GetSurface(surface);
    if (!surface)
        return;
    surface->Clone(m_snapshot);
    if (m_snapshot)
        return;
    // A window's surface that cannot copy itself is copied by drawing it.
    RKInterfacePtr<IRKGfxSurface> copy = m_gfxSession->CreateSurface();
    if (!copy)
        return;
    RKRect rect = surface->GetRect();
    try {
        copy->Create(rect);
    } catch (...) {
        return;
    }
    surface->DrawAt(copy.Get(), rect, RKPoint(0, 0), RKGfxRegion(rect), 255, RKGfxDrawIgnoreSourceAlpha);
    m_snapshot = copy;
}

void PLXPageGraphicsSession::ReleaseSnapshot()
{
    if (!m_snapshot)
        return;
    m_snapshot->Close();
    m_snapshot.Release();
}

void PLXPageGraphicsSession::GetScreenRect(RKRect& out)
{
    RKInterfacePtr<IRKGfxSurface> surface;
    if (m_gfxSession)
        if (auto owner = Query<IRKGfxSurfaceOwner>(m_gfxSession->GetScreen().Get(), IID_IRKGfxSurfaceOwner))
            owner->GetSurface(surface);
    out = surface ? surface->GetRect() : RKRect(0, 0, 0, 0);
}

void PLXPageGraphicsSession::StartTransition(RKInterfacePtr<IRKTransitionSession>& out, PLXTransition* transition,
                                             const RKRect* rect, int32_t kind)
{
    out.Release();
    if (m_transitionRunning || !transition || !m_gfxSession)
        return;
    RKApp* app = RKApp::GetCurrent();
    const uint32_t f = transition->QueryFlags(kind, false);
    bool direct = (f & 0x1) == 0;
    m_screenAccessOn = false;
    if (direct && (f & 0x40)) {
        if (m_gfxSession->BeginScreenAccess())
            m_screenAccessOn = true;
        else
            direct = false;
    }
    bool buffer = (f & 0x4) != 0;
    bool full = (f & 0x2) != 0 || kind == 16 || m_gfxSession->GetMode() == 2;
    // A direct page without a background or an image leaves nothing to keep.
    if (m_directMode && !(m_pageBackground || m_pageImage)) {
        full = true;
        direct = false;
    }
    if (m_gfxSession->IsScreenLocked()) {
        direct = false;
        buffer = true;
    }
    const bool rootTarget = (f & 0x8) != 0;
    // The screen group takes no video-memory surface in this layer, so a
    // stretch request never switches the device's stretching on.
    m_offscreenLocked = false;
    m_screenStretchOn = false;
    RKInterfacePtr<IRKGfxSurface> rootSurface;
    if (rootTarget)
        if (auto owner = Query<IRKGfxSurfaceOwner>(m_rootGroup.Get(), IID_IRKGfxSurfaceOwner))
            owner->GetSurface(rootSurface);
    auto make = [&] {
        RKInterfacePtr<IRKTransitionSession> session;
        if (!app || !app->CreateInstance(PLXPageGraphicsSessionDetail::kTransitionSessionClsid,
                                         IID_IRKTransitionSession, session))
            session.Release();
        return session;
    };
    if (!buffer || direct) {
        RKInterfacePtr<IRKTransitionSession> session = make();
        if (!session)
            return; // no transition session: no transition
        RKInterfacePtr<IRKOffscreen> offscreen = m_gfxSession->GetOffscreen();
        bool started = false;
        if (direct) {
            started = true;
        } else {
            if (!m_snapshot)
                TakeSnapshot();
            if (m_gfxSession->LockOffscreen(1)) {
                started = true;
                m_offscreenLocked = true;
            }
        }
        if (started) {
            auto screenGroup =
                Query<IRKGfxDrawContextGroup>(m_gfxSession->GetScreen().Get(), IID_IRKGfxDrawContextGroup);
            if (!direct && (!full || rect) && m_snapshot) {
                // The old picture lies under the transition.
                RKInterfacePtr<IRKGfxSurface> target;
                if (auto owner = Query<IRKGfxSurfaceOwner>(offscreen.Get(), IID_IRKGfxSurfaceOwner))
                    owner->GetSurface(target);
                if (target) {
                    const RKRect r = m_snapshot->GetRect();
                    m_snapshot->DrawAt(target.Get(), r, RKPoint(0, 0), RKGfxRegion(r), 255, 0);
                }
            }
            transition->CreateBlocks(session.Get(), kind);
            session->Start(screenGroup.Get(), m_snapshot.Get(), uint32_t(transition->durationMs), kind,
                           rootSurface.Get(), -1, rect, (f & 0x80) == 0, !full, transition->timingCurve);
            m_transitionRunning = true;
            out = session;
            return;
        }
    }
    // The group route: the transition runs inside the page-objects group.
    RKInterfacePtr<IRKTransitionSession> session = make();
    if (!session)
        return;
    if (kind == 16) {
        m_gfxSession->UpdateScreen(1);
        TakeSnapshot();
        kind = 2;
    }
    transition->CreateBlocks(session.Get(), kind);
    session->Start(m_pageObjectsGroup.Get(), m_snapshot.Get(), uint32_t(transition->durationMs), kind,
                   rootSurface.Get(), -1, rect, (f & 0x80) == 0, false, transition->timingCurve);
    m_transitionRunning = true;
    out = session;
}

void PLXPageGraphicsSession::EndTransition()
{
    if (!m_transitionRunning)
        return;
    if (m_offscreenLocked && m_gfxSession)
        m_gfxSession->UnlockOffscreen();
    if (m_screenAccessOn && m_gfxSession)
        m_gfxSession->EndScreenAccess();
    m_transitionRunning = false;
}

void PLXPageGraphicsSession::RunTransition(PLXTransition* transition, const RKRect* rect, int32_t kind)
{
    RKApp* app = RKApp::GetCurrent();
    RKUpdateTargetRegistry* targets = app ? app->GetUpdateTargetRegistry() : nullptr;
    RKInterfacePtr<IRKTransitionSession> session;
    StartTransition(session, transition, rect, kind);
    if (!session)
        return;
    constexpr uint32_t kFrameMs = 16;
    uint32_t last = RKSysTimeGetTime();
    const uint32_t start = last;
    const uint32_t limit = PLXBlockingTransition::Limit(transition->durationMs);
    for (bool first = true;; first = false) {
        uint32_t now = RKSysTimeGetTime();
        // A virtual clock moves only when advanced: each frame moves it on.
        if (!first && now == last && RKSysIsVirtualClock()) {
            RKSysAdvanceVirtualClock(kFrameMs);
            now = RKSysTimeGetTime();
        }
        last = now;
        if (!session->Update(now))
            break;
        if (m_gfxSession)
            m_gfxSession->UpdateScreen(0);
        if (targets)
            targets->Dispatch(RKSysTimeGetTime(), true);
        // The reader's quit or close ends the wait; the main loop acts on it.
        if (uint32_t(RKSysTimeGetTime() - start) > limit || PLXBlockingTransition::QuitWaiting())
            break;
    }
    session->End();
    EndTransition();
}

void PLXPageGraphicsSession::RunPageTransition(PLXTransition* transition, bool show)
{
    RKRect bounds(0, 0, 0, 0);
    if (auto context = Query<IRKGfxDrawContext>(m_pageObjectsGroup.Get(), IID_IRKGfxDrawContext))
        context->GetBounds(bounds);
    RunTransition(transition, &bounds, show ? 4 : 16);
    if (m_gfxSession)
        m_gfxSession->SyncScreen();
}

// ---- printing and the cursor image

void PLXPageGraphicsSession::PrintPage(RKSysDC* dc, const RKRect& rect, int32_t scale)
{
    if (!dc || !m_pageObjectsGroup || scale <= 0 || rect.IsEmpty())
        return;
    // The page's background lies in a group of its own under the objects'
    // group; both are drawn band by band.
    std::vector<IRKGfxDrawContextGroup*> groups;
    if (m_pageBackgroundGroup)
        groups.push_back(m_pageBackgroundGroup.Get());
    groups.push_back(m_pageObjectsGroup.Get());
    std::vector<int32_t> modes;
    for (IRKGfxDrawContextGroup* g : groups)
        modes.push_back(g->GetMode());
    float zx, zy;
    int32_t kind;
    GetZoom(zx, zy, kind);
    const RKFloatPoint offset = m_pageOffset;
    auto restore = [&] {
        m_pageOffset = offset;
        for (size_t i = 0; i < groups.size(); ++i) {
            groups[i]->SetBanding(false, 0, 0);
            groups[i]->SetMode(modes[i]);
        }
        SetZoom(zx, zy, kind, false, false);
        Relayout();
    };
    m_pageOffset = RKFloatPoint(0.0f, 0.0f);
    // The group's surface may be a pixel larger than the zoomed page; the
    // print stays inside its rectangle, off the paper's margins.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
    auto restoreClip = [&] {
        if (saved)
            dc->RestoreDC(saved);
    };
    try {
        for (IRKGfxDrawContextGroup* g : groups)
            g->SetMode(RKGfxGroupBufferedClipped);
        Relayout();
        const RKPoint page = GetPageSize();
        const float z = page.x > 0 ? float(rect.Width()) / float(page.x) / float(scale) : 1.0f;
        SetZoom(z, z, 1, true, true);
        constexpr int32_t kBand = 400;
        for (int32_t n = 0;; ++n) {
            std::vector<RKInterfacePtr<IRKGfxSurface>> surfaces;
            for (IRKGfxDrawContextGroup* g : groups) {
                g->SetBanding(true, kBand, n);
                g->RenderBuffer();
                RKInterfacePtr<IRKGfxSurface> surface;
                if (auto owner = Query<IRKGfxSurfaceOwner>(g, IID_IRKGfxSurfaceOwner))
                    owner->GetSurface(surface);
                if (surface)
                    surfaces.push_back(surface);
            }
            if (!surfaces.empty()) {
                const RKRect a = surfaces.back()->GetRect();
                auto* made = new RKDIBSurface(nullptr, m_gfxSession.Get());
                RKInterfacePtr<IRKGfxSurface> band;
                band.Attach(made);
                if (a.Width() > 0 && a.Height() > 0) {
                    if (!made->CreateWithDepth(a, 32))
                        throw RKGfxSurfaceInitFailedException(band.Get());
                    // White shows where the page draws nothing.
                    band->FillRect(a, 0x00FFFFFF);
                    for (const RKInterfacePtr<IRKGfxSurface>& surface : surfaces) {
                        const RKRect r = surface->GetRect();
                        surface->DrawAt(band.Get(), r, RKPoint(0, 0), RKGfxRegion(a), 255, 0);
                    }
                    RKGfxDC* source = band->GetDC(false);
                    if (source && source->GetHDC())
                        dc->StretchBlt(rect.left, rect.top + n * kBand * scale, rect.Width(), scale * a.Height(),
                                       source->GetHDC(), 0, 0, a.Width(), a.Height(), RKSYS_SRCCOPY);
                    band->ReleaseDC();
                }
            }
            if (int64_t(n + 1) * kBand * scale > rect.Height())
                break;
        }
    } catch (...) {
        restoreClip();
        restore();
        throw;
    }
    restoreClip();
    restore();
}

void PLXPageGraphicsSession::PrintObject(RKSysDC* dc, const RKRect& rect, int32_t scale,
                                         IPLXObjectGraphicsSession* object, int32_t background)
{
    if (!object || scale <= 0)
        return;
    float zx, zy;
    int32_t kind;
    GetZoom(zx, zy, kind);
    RKRect bounds;
    object->GetGfxBounds(bounds);
    if (bounds.Width() > 0 && bounds.Height() > 0) {
        const float z = std::min(float(rect.Width()) / float(bounds.Width()),
                                 float(rect.Height()) / float(bounds.Height())) /
                        float(scale);
        SetZoom(z, z, 1, false, false);
    }
    try {
        object->DrawToDC(dc, rect, float(scale), background);
    } catch (...) {
        // A failing object prints nothing; the page goes on.
    }
    SetZoom(zx, zy, kind, false, false);
}

void PLXPageGraphicsSession::SetCursorImage(const PLXResourceIdentifier& identifier)
{
    if (!m_gfxSession)
        return;
    if (identifier.IsEmpty()) {
        m_gfxSession->SetCursorMode(false, true, false);
        return;
    }
    RKInterfacePtr<IRKGfxCursor> cursor = m_gfxSession->GetCursor();
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    if (!cursor || !images)
        return;
    PLXImageRequest request;
    request.reserved1 = 0;
    request.transparencyMode = PLXImageRequest::TransparentColour;
    request.transparentColour = 0x00FF00FF;
    RKInterfacePtr<IRKGfxImage> image = images->GetImage(identifier, request, m_gfxSession.Get());
    cursor->SetImage(image.Get());
    m_gfxSession->SetCursorMode(true, true, false);
}

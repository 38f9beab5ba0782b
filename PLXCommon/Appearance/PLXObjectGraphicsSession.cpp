#include "PLXCommon/Appearance/PLXObjectGraphicsSession.h"

#include <algorithm>
#include <cmath>

#include "PLXCommon/Appearance/PLXAlphaElement.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXBlurElement.h"
#include "PLXCommon/Appearance/PLXBorderAppearance.h"
#include "PLXCommon/Appearance/PLXButtonAppearanceElement.h"
#include "PLXCommon/Appearance/PLXFlareElement.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXImageAppearance.h"
#include "PLXCommon/Appearance/PLXObjectAppearanceContext.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsOwner.h"
#include "PLXCommon/Appearance/PLXShadowElement.h"
#include "PLXCommon/Appearance/PLXTextureElement.h"
#include "PLXCommon/View/PLXBlockingTransition.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXTransparencyElement.h"
#include "PLXCommon/Appearance/PLXVideoManager.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXImageRequest.h"
#include "platform/RKSysBitmap.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysDisplayBackend.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSurfaceOwner.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "rklib2/RKGfxObject/IRKGfxVectorAnim.h"
#include "vanim/IRKVAMovie.h"
#include "vanim/IRKVAMoviePlayer.h"
#include "vanim/RKVAClassIds.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

namespace PLXObjectGraphicsSessionLocal {
constexpr int32_t kVectorType = 10;
constexpr int32_t kFrameType = 14;
// Headless, each presented frame of a blocking loop moves the virtual clock.
constexpr uint32_t kVirtualFrame = 16;

int32_t BaseOf(int32_t parentId)
{
    // Parent id 0 names no look; stored -1 stays "none".
    return parentId == 0 ? -1 : parentId;
}
}

PLXObjectGraphicsSession::PLXObjectGraphicsSession(PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession* page,
                                                   IPLXObjectGraphicsSession* parent)
    : m_owner(owner), m_page(page)
{
    m_parent = dynamic_cast<PLXObjectGraphicsSession*>(parent);
    if (m_parent)
        m_parent->AddChild(this);
}

PLXObjectGraphicsSession::~PLXObjectGraphicsSession()
{
    if (m_zoomRegistered && m_page)
        m_page->RemoveZoomChangeNotify(this);
    StopTransition();
    DropTransitionSource();
    DropDisplayBlur();
    if (m_objectContext)
        m_objectContext->Close();
    DropSets();
    for (PLXObjectGraphicsSession* c : m_children)
        c->m_parent = nullptr;
    if (m_parent)
        m_parent->RemoveChild(this);
}

bool PLXObjectGraphicsSession::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IPLXObjectGraphicsSession)
        return Answer(static_cast<IPLXObjectGraphicsSession*>(this), out);
    if (iid == IID_IRKGfxObjectSizeNotify)
        return Answer(static_cast<IRKGfxObjectSizeNotify*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void PLXObjectGraphicsSession::RemoveChild(PLXObjectGraphicsSession* child)
{
    std::erase(m_children, child);
}

// ---- visibility

void PLXObjectGraphicsSession::Show()
{
    if (m_shown)
        return;
    if (m_objectContext)
        m_objectContext->Show();
    m_shown = true;
}

void PLXObjectGraphicsSession::Hide()
{
    if (!m_shown)
        return;
    if (m_objectContext)
        m_objectContext->Hide();
    m_shown = false;
}

bool PLXObjectGraphicsSession::IsShown()
{
    for (PLXObjectGraphicsSession* s = this; s; s = s->m_parent)
        if (!s->m_shown)
            return false;
    return true;
}

// ---- sets

void PLXObjectGraphicsSession::SetSet(int32_t number, int32_t baseNumber)
{
    auto& set = m_sets[number];
    if (!set) {
        set = std::make_unique<Set>();
        set->number = number;
    }
    set->base = baseNumber;
    set->identifier.SetOwner(this);
}

void PLXObjectGraphicsSession::DropSets()
{
    for (auto& [number, set] : m_sets)
        set->identifier.DetachOwner(this);
    m_sets.clear();
}

const PLXObjectGraphicsSession::Set* PLXObjectGraphicsSession::GetSet(int32_t number) const
{
    auto it = m_sets.find(number);
    return it == m_sets.end() ? nullptr : it->second.get();
}

void PLXObjectGraphicsSession::ApplyAppearanceElements(PLXGraphicalAppearance* appearance)
{
    if (!appearance)
        return;
    const int32_t number = appearance->GetId();
    SetSet(number, PLXObjectGraphicsSessionLocal::BaseOf(appearance->GetParentId()));
    Set& s = *m_sets[number];
    auto find = [&](int16_t id) { return appearance->FindElement(id); };
    s.background = dynamic_cast<PLXBackgroundAppearance*>(find(PLXAppearanceElement::kBackground));
    s.border = dynamic_cast<PLXBorderAppearance*>(find(PLXAppearanceElement::kBorder));
    s.transparency = dynamic_cast<PLXTransparencyElement*>(find(PLXAppearanceElement::kTransparency));
    s.alpha = dynamic_cast<PLXAlphaElement*>(find(PLXAppearanceElement::kAlpha));
    s.shadow = dynamic_cast<PLXShadowElement*>(find(PLXAppearanceElement::kShadow));
    s.flare = dynamic_cast<PLXFlareElement*>(find(PLXAppearanceElement::kFlare));
    s.blur = dynamic_cast<PLXBlurElement*>(find(PLXAppearanceElement::kBlur));
    s.texture = dynamic_cast<PLXTextureElement*>(find(PLXAppearanceElement::kTexture));
    s.image = dynamic_cast<PLXImageAppearance*>(find(PLXAppearanceElement::kImage));
    s.identifier.SetName(s.image ? s.image->image : PLXResourceIdentifier());
    s.button = dynamic_cast<PLXButtonAppearanceElement*>(find(PLXAppearanceElement::kButtonFace));
    s.movie = find(PLXAppearanceElement::kMovie);
}

void PLXObjectGraphicsSession::SelectSet(int32_t number)
{
    if (m_objectContext && m_sets.count(number))
        m_objectContext->SelectAppearanceContext(number);
    m_currentSet = number;
}

void PLXObjectGraphicsSession::RefreshScaledSets(float factor)
{
    if (!m_objectContext)
        return;
    for (auto& [number, set] : m_sets) {
        if (!m_objectContext->GetAppearanceContext(number))
            continue;
        ApplyBorder(*set, factor);
        ApplyShadow(*set, factor);
        ApplyFlare(*set, factor);
        ApplyBlur(*set, factor);
    }
}

void PLXObjectGraphicsSession::OnZoomChanged()
{
    if (!m_objectContext)
        return;
    for (auto& [number, set] : m_sets) {
        if (!m_objectContext->GetAppearanceContext(number))
            continue;
        ApplyShadow(*set, 1.0f);
        ApplyFlare(*set, 1.0f);
        ApplyBlur(*set, 1.0f);
    }
}

void PLXObjectGraphicsSession::OnResourceIdentifierChanged(PLXVirtualResourceIdentifier* identifier)
{
    if (!m_objectContext)
        return;
    for (auto& [number, set] : m_sets) {
        if (&set->identifier != identifier)
            continue;
        // A picture that fails to load leaves the look as it is.
        try {
            ApplyImage(*set);
        } catch (RKException* e) {
            delete e;
        } catch (...) {
        }
    }
}

PLXScriptGlobalObject* PLXObjectGraphicsSession::GetScope()
{
    return m_owner ? m_owner->GetResourceVariableScope() : nullptr;
}

// ---- attach and detach

void PLXObjectGraphicsSession::Attach()
{
    using namespace PLXObjectGraphicsSessionLocal;
    if (m_objectContext)
        Detach();
    RKInterfacePtr<IRKGfxDrawContextGroup> parentGroup;
    if (m_parent) {
        if (m_parent->m_objectContext)
            parentGroup = m_parent->m_objectContext->GetDrawContextGroup();
    } else if (m_page) {
        parentGroup = m_page->GetPageObjectsGroup();
        if (!parentGroup)
            parentGroup = m_page->GetTopGroup();
    }
    if (!parentGroup)
        return;
    RKInterfacePtr<PLXObjectContext> context;
    context.Attach(new PLXObjectContext(this, parentGroup.Get()));
    if (!context->IsReady()) {
        context->Close();
        return;
    }
    m_objectContext = context;
    m_objectContext->SetModeFlag(m_modeFlag);
    m_objectContext->SetLayer(m_layer);
    // The stored shown state holds across a new attach.
    if (!m_shown)
        m_objectContext->Hide();
    if (m_owner)
        if (auto* next = dynamic_cast<PLXObjectGraphicsSession*>(m_owner->GetNextSiblingSession()))
            PlaceAfterSession(next);
    const int32_t type = m_owner ? m_owner->GetGraphicsObjectType() : 0;
    const int32_t parentType = m_parent && m_parent->m_owner ? m_parent->m_owner->GetGraphicsObjectType() : -1;
    if ((type != kFrameType && !m_parent) || (parentType == kFrameType && type != kVectorType))
        RaiseQuality();
    BuildSets();
    if (m_currentSet != -1 && m_sets.count(m_currentSet))
        m_objectContext->SelectAppearanceContext(m_currentSet);
    SyncToObjectRect();
    UpdateDisplayBlur();
}

void PLXObjectGraphicsSession::BuildSets()
{
    for (auto& [number, set] : m_sets) {
        m_objectContext->CreateAppearanceContext(number, set->base);
        ApplyBackground(*set);
        ApplyBorder(*set, 1.0f);
        ApplyAlpha(*set);
        ApplyTexture(*set);
        ApplyShadow(*set, 1.0f);
        ApplyFlare(*set, 1.0f);
        ApplyBlur(*set, 1.0f);
        ApplyImage(*set);
        ApplyButton(*set);
        // A movie appearance draws nothing.
        ++m_buildCount;
    }
}

namespace PLXObjectGraphicsSessionLocal {

// A drawable made in the appearance context, or empty when it is not made.
template <typename T>
RKInterfacePtr<T> Made(PLXObjectAppearanceContext* c, RKREFCLSID classId, RKREFIID iid, int32_t id, bool outer)
{
    RKInterfacePtr<T> object;
    if (!c->CreateGfxObject(classId, iid, object.GetVoidAddressOf(), id, outer))
        return {};
    return object;
}

} // namespace PLXObjectGraphicsSessionLocal

PLXObjectAppearanceContext* PLXObjectGraphicsSession::ContextOf(const Set& set) const
{
    return m_objectContext ? m_objectContext->GetAppearanceContext(set.number) : nullptr;
}

PLXObjectAppearanceContext* PLXObjectGraphicsSession::ContextFor(const void* element, const Set& set) const
{
    return element ? ContextOf(set) : nullptr;
}

void PLXObjectGraphicsSession::ApplyBackground(const Set& set)
{
    using namespace PLXObjectGraphicsSessionLocal;
    PLXObjectAppearanceContext* c = ContextFor(set.background, set);
    if (!c)
        return;
    auto background =
        Made<IRKGfxBackground>(c, CLSID_RKGfxBackground, IID_IRKGfxBackground, PLXGfxIdBackground, false);
    if (!background)
        return;
    RKInterfacePtr<IRKGfxFill> fill = set.background->GetFill();
    if (fill) {
        background->SetFill(fill.Get());
        if (set.background->GetAlpha() != 255)
            RaiseQuality();
    }
    RKInterfacePtr<IRKGfxObject> drawable;
    if (background.QueryInto(IID_IRKGfxObject, drawable))
        drawable->SetDepth(200);
}

namespace PLXObjectGraphicsSessionLocal {

constexpr int32_t kBorderLayer = 80, kAlphaLayer = 60, kTextureLayer = 90, kShadowLayer = 40, kFlareLayer = 50,
                  kBlurLayer = 75, kDisplayBlurLayer = 74, kImageLayer = 180, kFaceLayer = 190, kEdgeLayer = 85,
                  kOutlineLayer = 84, kTextMovieLayer = 100;

void Layer(IRKUnknown* drawable, int32_t layer)
{
    if (auto d = RKQueryInterface<IRKGfxObject>(drawable, IID_IRKGfxObject))
        d->SetDepth(layer);
}

// A size multiplied by the factor when it is positive.
float ScaledSize(float size, float factor)
{
    return size > 0.0f ? size * factor : size;
}

// Each channel of a 0x00BBGGRR colour scaled and rounded down.
uint32_t ScaleChannels(uint32_t colour, float first, float second, float third)
{
    auto channel = [&](int shift, float f) {
        const float v = float((colour >> shift) & 255u) * f;
        return uint32_t(std::clamp(v, 0.0f, 255.0f)) << shift;
    };
    return channel(0, first) | channel(8, second) | channel(16, third);
}

// Halfway to white: the light end of a generated button face.
uint32_t Lighter(uint32_t colour)
{
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t c = (colour >> shift) & 255u;
        out |= ((c + 255u) / 2u) << shift;
    }
    return out;
}

RKInterfacePtr<IRKGfxFill> SolidFill(uint32_t colour)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxFillColour> fill;
    if (!app || !app->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, fill) || !fill)
        return {};
    fill->SetColour(colour);
    return RKQueryInterface<IRKGfxFill>(fill.Get(), IID_IRKGfxFill);
}

// The picture of a resource through the publication's image cache, or empty.
// Any kind of picture (bitmap, icon, cursor, metafile): the image drawable
// draws each through its image interface.
RKInterfacePtr<IRKGfxImage> Picture(const PLXResourceIdentifier& identifier, IPLXPageGraphicsSession* page,
                                    const PLXImageRequest& request = PLXImageRequest())
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    if (!images || identifier.IsEmpty())
        return {};
    RKInterfacePtr<IRKGfxSession> session;
    if (page)
        session = page->GetGfxSession();
    return images->GetImage(identifier, request, session.Get());
}

} // namespace PLXObjectGraphicsSessionLocal

int32_t PLXObjectGraphicsSession::ButtonStateOf(int32_t number)
{
    if (number == 2)
        return 2;
    return number >= 5 && number <= 7 ? 1 : 0;
}

void PLXObjectGraphicsSession::PageZoom(float& x, float& y)
{
    x = 1.0f, y = 1.0f;
    if (!m_page)
        return;
    float zx = 1.0f, zy = 1.0f;
    int32_t mode = 0;
    m_page->GetZoom(zx, zy, mode);
    if (mode == 1 && std::isfinite(zx) && std::isfinite(zy))
        x = zx, y = zy;
}

RKPoint PLXObjectGraphicsSession::ZoomedPixels(float x, float y, float factor)
{
    float zx = 1.0f, zy = 1.0f;
    PageZoom(zx, zy);
    return RKPoint(RKRoundToPixels(x * zx * factor), RKRoundToPixels(y * zy * factor));
}

void PLXObjectGraphicsSession::RegisterZoom()
{
    if (m_zoomRegistered || !m_page)
        return;
    m_page->AddZoomChangeNotify(this);
    m_zoomRegistered = true;
}

void PLXObjectGraphicsSession::ApplyBorder(const Set& set, float factor)
{
    using namespace PLXObjectGraphicsSessionLocal;
    PLXBorderAppearance* e = set.border;
    PLXObjectAppearanceContext* c = ContextFor(e, set);
    if (!c)
        return;
    RaiseQuality();
    auto border = Made<IRKGfxBorder>(c, CLSID_RKGfxBorder, IID_IRKGfxBorder, PLXGfxIdBorder, false);
    if (!border)
        return;
    const float width = std::max(ScaledSize(float(e->width), factor), 1.0f);
    border->SetBorder(e->style, e->flag, width, ScaledSize(float(e->secondSize), factor), e->colour, e->secondColour,
                      e->bevelAlpha, 0, uint32_t(e->edges));
    border->SetPen(RKQueryInterface<IRKVectorPenProperties>(e->pen.Get(), IID_IRKVectorPenProperties).Get());
    // The mask style's own outline, found as the page's border finds it; a
    // shape that does not load leaves the border's other settings.
    if (e->style == PLXBorderAppearance::kMask && !e->shapeName.IsEmpty()) {
        RKInterfacePtr<IRKGfxImage> shape = Picture(PLXPageGraphicsSession::BorderShapeName(e->shapeName), m_page.Get());
        if (auto vector = RKQueryInterface<IRKGfxVectorImage>(shape.Get(), IID_IRKGfxVectorImage))
            border->SetVectorImage(vector.Get());
    }
    Layer(border.Get(), kBorderLayer);
}

void PLXObjectGraphicsSession::ApplyAlpha(const Set& set)
{
    using namespace PLXObjectGraphicsSessionLocal;
    PLXAlphaElement* e = set.alpha;
    PLXObjectAppearanceContext* c = ContextFor(e, set);
    RKApp* app = RKApp::GetCurrent();
    if (!c || !app)
        return;
    RKInterfacePtr<IRKVideoStream> video;
    if (e->kind == PLXAlphaElement::kFromResource) {
        RKInterfacePtr<IRKGfxSession> gfx;
        GetGfxSession(gfx);
        PLXVideoManager().OpenInternalVideoStream(video, e->source, gfx.Get());
        // Without a video the source would load as a template vector, and
        // there are none here: nothing is made.
        if (!video)
            return;
    }
    auto element =
        Made<IRKGfxAlphaElement>(c, CLSID_RKGfxAlphaElement, IID_IRKGfxAlphaElement, PLXGfxIdAlpha, false);
    if (!element)
        return;
    RKInterfacePtr<IRKGfxFillAlphaEffect> effect;
    if (app->CreateInstance(CLSID_RKGfxFillAlphaEffect, IID_IRKGfxFillAlphaEffect, effect) && effect) {
        if (e->kind != PLXAlphaElement::kFromResource) {
            effect->SetParameter(e->kind);
            effect->SetParameterPair(e->startLevel, e->endLevel);
        }
        element->SetFill(RKQueryInterface<IRKGfxFill>(effect.Get(), IID_IRKGfxFill).Get());
    }
    if (video)
        if (auto resource = RKQueryInterface<IRKGfxGreyscaleTextureResource>(element.Get(),
                                                                             IID_IRKGfxGreyscaleTextureResource))
            resource->SetVideoSource(video.Get(), e->sourceFlag != 0, m_owner ? m_owner->IsViewPlaying() : true);
    Layer(element.Get(), kAlphaLayer);
    RaiseQuality();
}

void PLXObjectGraphicsSession::ApplyTexture(const Set& set)
{
    using namespace PLXObjectGraphicsSessionLocal;
    PLXTextureElement* e = set.texture;
    PLXObjectAppearanceContext* c = ContextFor(e, set);
    if (!c)
        return;
    auto texture = Made<IRKGfxTexture>(c, CLSID_RKGfxTexture, IID_IRKGfxTexture, PLXGfxIdTexture, false);
    if (!texture)
        return;
    const float strength = e->GetSignedDepth();
    texture->SetStrength(strength);
    // A relief's height map is a bitmap.
    if (RKInterfacePtr<IRKGfxBitmapImage> picture =
            RKQueryInterface<IRKGfxBitmapImage>(Picture(e->image, m_page.Get()).Get(), IID_IRKGfxBitmapImage)) {
        auto image = RKQueryInterface<IRKGfxImage>(picture.Get(), IID_IRKGfxImage);
        auto resource = RKQueryInterface<IRKGfxGreyscaleTextureResource>(texture.Get(),
                                                                          IID_IRKGfxGreyscaleTextureResource);
        if (image && resource)
            resource->SetImageSource(image.Get(), e->imageFlag != 0);
    }
    Layer(texture.Get(), kTextureLayer);
}

void PLXObjectGraphicsSession::ApplyShadow(const Set& set, float factor)
{
    using namespace PLXObjectGraphicsSessionLocal;
    PLXShadowElement* e = set.shadow;
    PLXObjectAppearanceContext* c = ContextFor(e, set);
    if (!c)
        return;
    RegisterZoom();
    auto shadow = Made<IRKGfxShadow>(c, CLSID_RKGfxShadow, IID_IRKGfxShadow, PLXGfxIdShadow, true);
    if (!shadow)
        return;
    shadow->SetOpacity(e->GetAlpha());
    if (e->kind == PLXShadowElement::kSoft)
        shadow->SetSoftness(e->softness);
    shadow->SetColour(e->colour);
    const RKPoint d = ZoomedPixels(float(e->distance), float(e->distance), factor);
    const int32_t x = d.x, y = d.y;
    switch (e->direction) {
    case 0: shadow->SetOffset(RKPoint(-x, -y)); break;
    case 1: shadow->SetOffset(RKPoint(x, -y)); break;
    case 3: shadow->SetOffset(RKPoint(-x, y)); break;
    default: shadow->SetOffset(RKPoint(x, y)); break;
    }
    Layer(shadow.Get(), kShadowLayer);
    RaiseQuality();
}

void PLXObjectGraphicsSession::ApplyFlare(const Set& set, float factor)
{
    using namespace PLXObjectGraphicsSessionLocal;
    PLXFlareElement* e = set.flare;
    PLXObjectAppearanceContext* c = ContextFor(e, set);
    if (!c)
        return;
    RegisterZoom();
    auto flare = Made<IRKGfxFlare>(c, CLSID_RKGfxFlare, IID_IRKGfxFlare, PLXGfxIdFlare, true);
    if (!flare)
        return;
    flare->SetOpacity(e->GetAlpha());
    flare->SetColour(e->colour);
    flare->SetSoftness(e->softness);
    flare->SetSpread(ZoomedPixels(float(e->size), float(e->size), factor));
    Layer(flare.Get(), kFlareLayer);
    RaiseQuality();
}

void PLXObjectGraphicsSession::ApplyBlur(const Set& set, float factor)
{
    using namespace PLXObjectGraphicsSessionLocal;
    PLXBlurElement* e = set.blur;
    PLXObjectAppearanceContext* c = ContextFor(e, set);
    if (!c)
        return;
    RegisterZoom();
    if (e->RemovesBlur()) {
        // Also the blur this look would share with its base.
        c->RemoveGfxObject(PLXGfxIdBlur, false, true);
        return;
    }
    auto blur = Made<IRKGfxBlur>(c, CLSID_RKGfxBlur, IID_IRKGfxBlur, PLXGfxIdBlur, true);
    if (!blur)
        return;
    const RKPoint size = ZoomedPixels(float(e->horizontal), float(e->vertical), factor);
    blur->SetHorizontalSize(size.x);
    blur->SetVerticalSize(size.y);
    blur->SetPasses(e->passes);
    Layer(blur.Get(), kBlurLayer);
    RaiseQuality();
}

void PLXObjectGraphicsSession::ApplyImage(Set& set)
{
    using namespace PLXObjectGraphicsSessionLocal;
    PLXImageAppearance* e = set.image;
    PLXObjectAppearanceContext* c = ContextFor(e, set);
    if (!c)
        return;
    auto image = Made<IRKGfxImageObject>(c, CLSID_RKGfxImageObject, IID_IRKGfxImageObject, PLXGfxIdImage, false);
    if (!image)
        return;
    PLXResourceIdentifier resolved;
    set.identifier.Resolve(resolved);
    // The look's own settings: its transparent colour or index and
    // tolerance fetch the picture, its placement places it.
    const PLXImageRequest request = PLXImageRequest::FromSettings(e->request, uint32_t(e->requestLastWord));
    if (RKInterfacePtr<IRKGfxImage> picture = Picture(resolved, m_page.Get(), request))
        image->SetImage(picture.Get());
    const int32_t placement = PLXPageGraphicsSession::PlacementForRequest(request);
    if (placement >= 0)
        image->SetPlacement(placement);
    Layer(image.Get(), kImageLayer);
}

void PLXObjectGraphicsSession::ApplyButton(const Set& set)
{
    using namespace PLXObjectGraphicsSessionLocal;
    PLXObjectAppearanceContext* c = ContextOf(set);
    if (!c)
        return;
    // Looks 2 to 7 without a face of their own take the first along their
    // bases (look 2 only one that is not flat).
    PLXButtonAppearanceElement* e = set.button;
    if (!e && set.number >= 2 && set.number <= 7) {
        std::vector<int32_t> seen{set.number};
        for (const Set* b = GetSet(set.base); b && !e; b = GetSet(b->base)) {
            if (std::find(seen.begin(), seen.end(), b->number) != seen.end())
                break;
            seen.push_back(b->number);
            if (b->button && (set.number != 2 || b->button->kind != 0))
                e = b->button;
        }
    }
    if (!e)
        return;
    RKApp* app = RKApp::GetCurrent();
    if (!app)
        return;
    const int32_t state = ButtonStateOf(set.number);
    auto border = [&](int32_t id, int32_t style, float width, float second, uint32_t colour, uint32_t colour2,
                      int32_t layer) {
        auto b = Made<IRKGfxBorder>(c, CLSID_RKGfxBorder, IID_IRKGfxBorder, id, false);
        if (!b)
            return;
        b->SetBorder(style, 0, width, second, colour, colour2, e->edgeAlpha, 0, 15);
        Layer(b.Get(), layer);
    };
    RaiseQuality();
    if (e->kind == 0) {
        if (auto face = Made<IRKGfxBackground>(c, CLSID_RKGfxBackground, IID_IRKGfxBackground,
                                               PLXGfxIdFaceBackground, false)) {
            if (RKInterfacePtr<IRKGfxFill> fill = SolidFill(e->faceColour))
                face->SetFill(fill.Get());
            Layer(face.Get(), kFaceLayer);
        }
        if (e->borderWidth > 0)
            border(PLXGfxIdFaceBorder, PLXBorderAppearance::kRaised, float(e->borderWidth + (e->edgeFlag ? 1 : 0)),
                   0.0f, e->secondColour, e->edgeColour, kEdgeLayer);
        if (e->edgeFlag)
            border(PLXGfxIdFaceEdge, PLXBorderAppearance::kPlain, 1.0f, 0.0f, e->edgeColour, e->edgeColour,
                   kOutlineLayer);
        return;
    }
    // Kind 3 would take the desktop theme's button; there is no theme
    // service here, so it gets the generated look as kind 2 and the rest do.
    const bool two = e->kind == 2;
    uint32_t colour = e->faceColour;
    if (state == 1)
        colour = two ? ScaleChannels(colour, 0.825f, 0.825f, 0.825f) : ScaleChannels(colour, 0.92f, 0.92f, 0.92f);
    RKInterfacePtr<IRKGfxFillGraduated> gradient;
    auto face = Made<IRKGfxBackground>(c, CLSID_RKGfxBackground, IID_IRKGfxBackground, PLXGfxIdFaceBackground, false);
    if (face &&
        app->CreateInstance(CLSID_RKGfxFillGraduated, IID_IRKGfxFillGraduated, gradient) && gradient) {
        const uint32_t dark = ScaleChannels(colour, 0.8f, 0.8f, 0.8f);
        std::vector<uint32_t> colours;
        std::vector<int32_t> positions;
        if (two) {
            colours = {Lighter(colour), colour, dark};
            positions = {0, 128, 255};
        } else {
            colours = {Lighter(colour), colour, colour, dark};
            positions = {0, 64, 192, 255};
        }
        gradient->SetColours(colours.data(), int32_t(colours.size()));
        gradient->SetPositions(positions.data());
        gradient->SetAngle(state == 1 ? 180 : 0);
        if (auto fill = RKQueryInterface<IRKGfxFill>(gradient.Get(), IID_IRKGfxFill))
            face->SetFill(fill.Get());
        Layer(face.Get(), kFaceLayer);
    }
    border(PLXGfxIdFaceEdge, PLXBorderAppearance::kPlain, 1.0f, 3.0f, e->edgeColour, e->edgeColour,
           kOutlineLayer);
    if (state == 2)
        border(PLXGfxIdFaceBorder, PLXBorderAppearance::kSunken, 3.1f, 3.0f,
               ScaleChannels(e->secondColour, 0.9f, 0.695f, 0.7f), e->edgeColour, kEdgeLayer);
    else if (state == 1)
        border(PLXGfxIdFaceBorder, PLXBorderAppearance::kRaised, 3.0f, 3.0f, e->secondColour, e->edgeColour,
               kEdgeLayer);
}

void PLXObjectGraphicsSession::UpdateDisplayBlur()
{
    using namespace PLXObjectGraphicsSessionLocal;
    if (!m_objectContext)
        return;
    const PLXDisplayData& d = m_displayData;
    if (d.GetBlurX() == 0 && d.GetBlurY() == 0) {
        if (m_displayBlur && m_displayBlurShown) {
            m_displayBlur->Hide();
            m_displayBlurShown = false;
        }
        return;
    }
    if (!m_displayBlur) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxObject> blur;
        RKInterfacePtr<IRKGfxDrawContextGroup> group = m_objectContext->GetDrawContextGroup();
        if (!app || !group || !app->CreateInstance(CLSID_RKGfxBlur, IID_IRKGfxObject, blur) || !blur ||
            !blur->Init(group.Get(), m_objectContext.Get()))
            return;
        blur->SetTag(PLXGfxIdDisplayBlur);
        m_displayBlur = blur;
        m_displayBlurShown = true;
    } else if (!m_displayBlurShown) {
        m_displayBlur->Show(false);
        m_displayBlurShown = true;
    }
    if (auto blur = RKQueryInterface<IRKGfxBlur>(m_displayBlur.Get(), IID_IRKGfxBlur)) {
        const RKPoint size = ZoomedPixels(float(d.GetBlurX()), float(d.GetBlurY()), 1.0f);
        blur->SetHorizontalSize(size.x);
        blur->SetVerticalSize(size.y);
        blur->SetPasses(d.GetBlurMode());
    }
    m_displayBlur->SetDepth(kDisplayBlurLayer);
    RaiseQuality();
}

void PLXObjectGraphicsSession::DropDisplayBlur()
{
    if (!m_displayBlur)
        return;
    RKInterfacePtr<IRKGfxObject> blur = m_displayBlur;
    m_displayBlur.Release();
    m_displayBlurShown = false;
    blur->Hide();
    blur->Close();
}

void PLXObjectGraphicsSession::Detach()
{
    if (m_zoomRegistered && m_page) {
        m_page->RemoveZoomChangeNotify(this);
        m_zoomRegistered = false;
    }
    StopTransition();
    // A source captured for a transition that never started.
    DropTransitionSource();
    StopTextMovie();
    for (PLXObjectGraphicsSession* c : std::vector<PLXObjectGraphicsSession*>(m_children))
        c->Detach();
    DropDisplayBlur();
    if (m_objectContext) {
        m_objectContext->Close();
        m_objectContext.Release();
    }
    DropSets();
}

// ---- position and look

void PLXObjectGraphicsSession::SyncToObjectRect()
{
    if (!m_owner)
        return;
    RKFloatRect rect;
    RKFloatPoint centre;
    m_owner->GetGraphicsRect(rect, centre);
    SetPosition(rect, centre);
}

void PLXObjectGraphicsSession::SetPosition(const RKFloatRect& rectIn, const RKFloatPoint& centreIn)
{
    RKFloatRect rect = rectIn;
    RKFloatPoint centre = centreIn;
    for (PLXObjectGraphicsSession* a = m_parent; a; a = a->m_parent) {
        rect = rect.Offset(-a->m_area.left, -a->m_area.top);
        centre.Set(centre.x - a->m_area.left, centre.y - a->m_area.top);
    }
    m_area = rect;
    m_pageCentre = centreIn;
    if (!m_objectContext)
        return;
    // The parent's group carries its drawables (and nested groups) about its
    // centre, so a nested group is placed relative to that centre.
    RKFloatRect placed = rectIn;
    RKFloatPoint placedCentre = centreIn;
    if (m_parent) {
        placed = rectIn.Offset(-m_parent->m_pageCentre.x, -m_parent->m_pageCentre.y);
        placedCentre.Set(centreIn.x - m_parent->m_pageCentre.x, centreIn.y - m_parent->m_pageCentre.y);
    }
    float vertical = 0.0f, horizontal = 0.0f;
    if (m_owner)
        m_owner->GetScrollbarSizes(vertical, horizontal);
    RKFloatRect inner(placed.left, placed.top, placed.right - vertical, placed.bottom - horizontal);
    m_objectContext->SetRects(placed, placedCentre, inner);
    m_objectContext->ApplyDisplayData(m_displayData);
}

void PLXObjectGraphicsSession::SetLayer(int32_t layer)
{
    m_layer = layer;
    if (m_objectContext)
        m_objectContext->SetLayer(layer);
}

void PLXObjectGraphicsSession::PlaceAfterSession(IPLXObjectGraphicsSession* other)
{
    auto* o = dynamic_cast<PLXObjectGraphicsSession*>(other);
    if (!o || o == this || o->m_layer != m_layer || !m_objectContext || !o->m_objectContext)
        return;
    m_objectContext->PlaceAfter(o->m_objectContext.Get());
}

namespace PLXObjectGraphicsSessionLocal {

// The display values a caller may give: how each is copied and, for all but
// the position, whether it stays flagged (a value at its neutral setting
// clears its flag).
struct DisplayValue {
    uint32_t bit;
    void (*copy)(PLXDisplayData& to, const PLXDisplayData& from);
    bool (*flagged)(const PLXDisplayData& from);
};

using DD = PLXDisplayData;
constexpr DisplayValue kDisplayValues[] = {
    {DD::kX, [](DD& t, const DD& f) { t.SetX(f.GetX()); }, nullptr},
    {DD::kY, [](DD& t, const DD& f) { t.SetY(f.GetY()); }, nullptr},
    {DD::kAngle, [](DD& t, const DD& f) { t.SetAngle(f.GetAngle()); },
     [](const DD& f) { return f.GetAngle() != 0.0f; }},
    {DD::kAngleY, [](DD& t, const DD& f) { t.SetAngleY(f.GetAngleY()); },
     [](const DD& f) { return f.GetAngleY() != 0.0f; }},
    {DD::kAngleX, [](DD& t, const DD& f) { t.SetAngleX(f.GetAngleX()); },
     [](const DD& f) { return f.GetAngleX() != 0.0f; }},
    {DD::kScaleX, [](DD& t, const DD& f) { t.SetScaleX(f.GetScaleX()); },
     [](const DD& f) { return f.GetScaleX() != 1.0f; }},
    {DD::kScaleY, [](DD& t, const DD& f) { t.SetScaleY(f.GetScaleY()); },
     [](const DD& f) { return f.GetScaleY() != 1.0f; }},
    {DD::kSkewX, [](DD& t, const DD& f) { t.SetSkewX(f.GetSkewX()); }, [](const DD& f) { return f.GetSkewX() != 0; }},
    {DD::kSkewY, [](DD& t, const DD& f) { t.SetSkewY(f.GetSkewY()); }, [](const DD& f) { return f.GetSkewY() != 0; }},
    // Each perspective value to its own place.
    {DD::kPerspectiveH, [](DD& t, const DD& f) { t.PerspectiveH() = int16_t(f.GetPerspectiveH()); },
     [](const DD& f) { return f.GetPerspectiveH() != 0; }},
    {DD::kPerspectiveV, [](DD& t, const DD& f) { t.PerspectiveV() = int16_t(f.GetPerspectiveV()); },
     [](const DD& f) { return f.GetPerspectiveV() != 0; }},
    {DD::kTransparency, [](DD& t, const DD& f) { t.SetTransparency(f.GetTransparency()); },
     [](const DD& f) { return f.GetTransparency() != 0; }},
    {DD::kBlurX, [](DD& t, const DD& f) { t.SetBlurX(f.GetBlurX()); }, [](const DD& f) { return f.GetBlurX() != 0; }},
    {DD::kBlurY, [](DD& t, const DD& f) { t.SetBlurY(f.GetBlurY()); }, [](const DD& f) { return f.GetBlurY() != 0; }},
    {DD::kBlurMode, [](DD& t, const DD& f) { t.BlurMode() = f.GetBlurMode(); },
     [](const DD& f) { return f.GetBlurMode() != 0; }},
};

} // namespace PLXObjectGraphicsSessionLocal

void PLXObjectGraphicsSession::SetDisplayData(const PLXDisplayData& in)
{
    using PLXObjectGraphicsSessionLocal::kDisplayValues;
    PLXDisplayData& d = m_displayData;
    const uint32_t given = in.GetFlags();
    if (m_source)
        m_source->OffsetRect(RKPoint(int32_t(-d.GetX()), int32_t(-d.GetY())));
    for (const auto& value : kDisplayValues) {
        if (!(given & value.bit))
            continue;
        value.copy(d, in);
        if (!value.flagged)
            continue;
        if (value.flagged(in))
            d.Flags() |= value.bit;
        else
            d.Flags() &= ~value.bit;
    }
    if (given & PLXDisplayData::kTransparency)
        RaiseQuality();
    if (m_objectContext) {
        m_objectContext->ApplyDisplayData(d);
        if (given & (PLXDisplayData::kBlurX | PLXDisplayData::kBlurY | PLXDisplayData::kBlurMode))
            UpdateDisplayBlur();
    }
    if (m_source)
        m_source->OffsetRect(RKPoint(int32_t(d.GetX()), int32_t(d.GetY())));
}

void PLXObjectGraphicsSession::SetModeFlag(bool flag)
{
    m_modeFlag = flag;
    if (m_objectContext)
        m_objectContext->SetModeFlag(flag);
}

void PLXObjectGraphicsSession::SetHighQuality(bool flag)
{
    m_highQuality = flag;
    if (m_objectContext && m_objectContext->GetQualityMode() > 0)
        m_objectContext->SetQualityMode(flag ? 2 : 1);
}

void PLXObjectGraphicsSession::RaiseQuality()
{
    if (m_objectContext && m_objectContext->GetQualityMode() == 0)
        m_objectContext->SetQualityMode(m_highQuality ? 2 : 1);
}

void PLXObjectGraphicsSession::OnTransformAnimationStart()
{
    if (m_objectContext)
        if (auto g = m_objectContext->GetDrawContextGroup())
            g->SetAnimationMode();
}

void PLXObjectGraphicsSession::OnTransformAnimationStop()
{
    if (m_objectContext)
        if (auto g = m_objectContext->GetDrawContextGroup())
            g->ClearAnimationMode();
}

void PLXObjectGraphicsSession::ShowGfxObject(int32_t id)
{
    if (m_objectContext)
        m_objectContext->ShowGfxObject(id);
}

void PLXObjectGraphicsSession::HideGfxObject(int32_t id)
{
    if (m_objectContext)
        m_objectContext->HideGfxObject(id);
}

void PLXObjectGraphicsSession::GetGfxSession(RKInterfacePtr<IRKGfxSession>& out)
{
    out.Release();
    if (m_page)
        out = m_page->GetGfxSession();
}

void PLXObjectGraphicsSession::GetGfxBounds(RKRect& out)
{
    out = RKRect(0, 0, 0, 0);
    if (!m_objectContext)
        return;
    RKInterfacePtr<IRKGfxDrawContext> c;
    if (m_objectContext->GetDrawContextGroup().QueryInto(IID_IRKGfxDrawContext, c))
        c->GetBounds(out);
}

// ---- the drawn picture

int32_t PLXObjectGraphicsSession::HitTest(const RKPoint& pointIn)
{
    if (!m_objectContext)
        return 0;
    RaiseQuality();
    RKPoint point = pointIn;
    if (m_owner) {
        const RKPoint scroll = m_owner->GetViewScrollPosition();
        point.x += scroll.x;
        point.y += scroll.y;
    }
    RKInterfacePtr<IRKGfxDrawContextGroup> group = m_objectContext->GetDrawContextGroup();
    if (!group)
        return 0;
    group->RenderBuffer();
    RKInterfacePtr<IRKGfxSurfaceOwner> owner;
    RKInterfacePtr<IRKGfxSurface> surface;
    if (!group.QueryInto(IID_IRKGfxSurfaceOwner, owner))
        return 0;
    owner->GetSurface(surface);
    if (!surface)
        return 0;
    const RKRect& r = surface->GetRect();
    if (point.x < r.left || point.y < r.top || point.x >= r.right || point.y >= r.bottom)
        return 0;
    if (!surface->HasAlphaPlane())
        return 255;
    RKInterfacePtr<IRKAlphaSurface> plane;
    surface->GetAlphaPlane(plane);
    if (!plane)
        return 255;
    return plane->GetAlphaAt(point);
}

bool PLXObjectGraphicsSession::Collides(IPLXObjectGraphicsSession* other)
{
    auto* o = dynamic_cast<PLXObjectGraphicsSession*>(other);
    if (!o || !m_objectContext || !o->m_objectContext)
        return false;
    // Only buffered groups hold the pixels to compare; an object drawn
    // straight into its parent would never meet another.
    RaiseQuality();
    o->RaiseQuality();
    RKInterfacePtr<IRKGfxDrawContextGroup> mine = m_objectContext->GetDrawContextGroup();
    RKInterfacePtr<IRKGfxDrawContextGroup> theirs = o->m_objectContext->GetDrawContextGroup();
    return mine && theirs && mine->AlphaOverlaps(theirs.Get());
}

namespace PLXObjectGraphicsSessionLocal {

// Printing draws this many buffer lines at a time, bounding the buffer.
constexpr int32_t kPrintBandLines = 400;

// Buffered drawing for the time of a print or picture: direct modes draw
// through the group's own buffer, the earlier mode comes back on every exit.
class BufferedDrawing {
public:
    explicit BufferedDrawing(IRKGfxDrawContextGroup* group) : m_group(group), m_mode(group->GetMode())
    {
        if (m_mode == RKGfxGroupDirect)
            group->SetMode(RKGfxGroupBuffered);
        else if (m_mode == RKGfxGroupDirectClipped)
            group->SetMode(RKGfxGroupBufferedClipped);
    }
    ~BufferedDrawing()
    {
        m_group->SetBanding(false, 0, 0);
        if (m_group->GetMode() != m_mode)
            m_group->SetMode(m_mode);
    }
    BufferedDrawing(const BufferedDrawing&) = delete;
    BufferedDrawing& operator=(const BufferedDrawing&) = delete;

private:
    IRKGfxDrawContextGroup* m_group;
    int32_t m_mode;
};

// The group's buffer brought up to date, or empty.
RKInterfacePtr<IRKGfxSurface> RenderedSurface(IRKGfxDrawContextGroup* group)
{
    RKInterfacePtr<IRKGfxSurface> surface;
    group->RenderBuffer();
    RKInterfacePtr<IRKGfxSurfaceOwner> owner;
    if (group->QueryInterface(IID_IRKGfxSurfaceOwner, owner.GetVoidAddressOf()) && owner)
        owner->GetSurface(surface);
    return surface;
}

// A 32-bit bitmap of the size, filled with the colour (0x00BBGGRR) or, for
// -1, with an alpha plane of nothing drawn yet.
RKInterfacePtr<RKDIBSurface> MakeBitmap(IRKGfxSession* session, int32_t width, int32_t height, int32_t background)
{
    RKInterfacePtr<RKDIBSurface> bitmap;
    bitmap.Attach(new RKDIBSurface(nullptr, session));
    const RKRect whole(0, 0, width, height);
    if (background == -1)
        bitmap->SetAlphaMode(1);
    if (!bitmap->CreateWithDepth(whole, 32)) {
        bitmap.Release();
        return bitmap;
    }
    if (background != -1) {
        bitmap->FillRect(whole, uint32_t(background) & 0xFFFFFFu);
    } else {
        RKInterfacePtr<IRKAlphaSurface> plane;
        bitmap->GetAlphaPlane(plane);
        if (plane)
            plane->FillRect(whole, 0);
    }
    return bitmap;
}

// The source rectangle put on the bitmap (of the same size): composited
// over its fill, or, with an alpha plane, copied with the source's alpha.
void Compose(IRKGfxSurface* source, const RKRect& from, RKDIBSurface* bitmap)
{
    const RKRect to(0, 0, from.Width(), from.Height());
    RKInterfacePtr<IRKAlphaSurface> plane;
    bitmap->GetAlphaPlane(plane);
    if (!plane) {
        source->DrawAt(bitmap, from, RKPoint(-from.left, -from.top), RKGfxRegion(to), 255, 0);
        return;
    }
    RKGfxDC* out = bitmap->GetDC(false);
    if (out) {
        if (RKGfxDC* in = source->GetDC(false)) {
            // Contexts address the bitmaps from their top-left pixel.
            const RKRect& whole = source->GetRect();
            out->GetHDC()->BitBlt(0, 0, to.Width(), to.Height(), in->GetHDC(), from.left - whole.left,
                                  from.top - whole.top, RKSYS_SRCCOPY);
            source->ReleaseDC();
        }
        bitmap->ReleaseDC();
    }
    RKInterfacePtr<IRKAlphaSurface> sourcePlane;
    source->GetAlphaPlane(sourcePlane);
    if (sourcePlane)
        plane->CopyRect(sourcePlane.Get(), from, to);
    else
        plane->FillRect(to, 255);
}

// The bitmap stretched into a new one of the size, colours and alpha.
RKInterfacePtr<RKDIBSurface> Stretch(RKDIBSurface* bitmap, IRKGfxSession* session, int32_t width, int32_t height)
{
    RKInterfacePtr<IRKAlphaSurface> plane;
    bitmap->GetAlphaPlane(plane);
    RKInterfacePtr<RKDIBSurface> out;
    out.Attach(new RKDIBSurface(nullptr, session));
    if (plane)
        out->SetAlphaMode(1);
    if (!out->CreateWithDepth(RKRect(0, 0, width, height), 32)) {
        out.Release();
        return out;
    }
    const RKRect& from = bitmap->GetRect();
    RKGfxDC* to = out->GetDC(false);
    RKGfxDC* in = bitmap->GetDC(false);
    if (to && in)
        to->GetHDC()->StretchBlt(0, 0, width, height, in->GetHDC(), 0, 0, from.Width(), from.Height(), RKSYS_SRCCOPY);
    if (in)
        bitmap->ReleaseDC();
    if (to)
        out->ReleaseDC();
    RKInterfacePtr<IRKAlphaSurface> outPlane;
    out->GetAlphaPlane(outPlane);
    if (plane && outPlane)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const RKPoint at(int32_t(int64_t(x) * from.Width() / width), int32_t(int64_t(y) * from.Height() / height));
                outPlane->FillRect(RKRect(x, y, x + 1, y + 1), plane->GetAlphaAt(at));
            }
    return out;
}

int32_t Scaled(int32_t length, float scale)
{
    const double v = std::floor(double(length) * double(scale) + 0.5);
    return int32_t(std::clamp(v, 0.0, double(RKSysBitmap::kMaxSide)));
}

} // namespace PLXObjectGraphicsSessionLocal

bool PLXObjectGraphicsSession::HasSpreadingEffects() const
{
    for (const auto& [number, set] : m_sets)
        if (set && (set->blur || set->shadow || set->flare))
            return true;
    return false;
}

bool PLXObjectGraphicsSession::DrawToDC(RKSysDC* dc, const RKRect& target, float scale, int32_t background)
{
    using namespace PLXObjectGraphicsSessionLocal;
    // A scale that is not above 0 (or not a number) would never finish the bands.
    if (!dc || !(scale > 0.0f) || !std::isfinite(scale) || !m_objectContext)
        return false;
    RKInterfacePtr<IRKGfxDrawContextGroup> group = m_objectContext->GetDrawContextGroup();
    if (!group)
        return false;
    RKInterfacePtr<IRKGfxSession> session;
    if (m_page)
        session = m_page->GetGfxSession();
    BufferedDrawing buffered(group.Get());
    // Blur, shadow and flare reach across band edges: those objects go in one piece.
    const bool banded = !HasSpreadingEffects();
    bool drawn = false;
    for (int32_t band = 0;; ++band) {
        if (banded)
            group->SetBanding(true, kPrintBandLines, band);
        RKInterfacePtr<IRKGfxSurface> surface = RenderedSurface(group.Get());
        if (!surface)
            break;
        const RKRect from = surface->GetRect();
        if (from.Width() <= 0 || from.Height() <= 0)
            break;
        const int32_t top = target.top + Scaled(kPrintBandLines * band, scale);
        const int32_t width = target.Width();
        const int32_t height = std::min(Scaled(from.Height(), scale), target.bottom - top);
        if (width <= 0 || height <= 0)
            break;
        RKInterfacePtr<RKDIBSurface> bitmap = MakeBitmap(session.Get(), from.Width(), from.Height(), background);
        if (!bitmap)
            break;
        Compose(surface.Get(), from, bitmap.Get());
        // The last band is cut at the target's bottom.
        const int32_t sourceHeight = height == Scaled(from.Height(), scale)
                                         ? from.Height()
                                         : std::clamp(int32_t(std::lround(double(height) / double(scale))), 1,
                                                      from.Height());
        if (RKGfxDC* in = bitmap->GetDC(false)) {
            drawn |= dc->StretchBlt(target.left, top, width, height, in->GetHDC(), 0, 0, from.Width(), sourceHeight,
                                    RKSYS_SRCCOPY);
            bitmap->ReleaseDC();
        }
        bitmap->Close();
        if (!banded || top + height >= target.bottom || from.Height() < kPrintBandLines)
            break;
    }
    return drawn;
}

bool PLXObjectGraphicsSession::DrawToImage(RKInterfacePtr<IRKGfxBitmapImage>& image, float scale, int32_t background)
{
    using namespace PLXObjectGraphicsSessionLocal;
    if (!(scale > 0.0f) || !std::isfinite(scale) || !m_objectContext)
        return false;
    RKInterfacePtr<IRKGfxDrawContextGroup> group = m_objectContext->GetDrawContextGroup();
    if (!group)
        return false;
    RKInterfacePtr<IRKGfxSession> session;
    if (m_page)
        session = m_page->GetGfxSession();
    BufferedDrawing buffered(group.Get());
    RKInterfacePtr<IRKGfxSurface> surface = RenderedSurface(group.Get());
    if (!surface)
        return false;
    const RKRect from = surface->GetRect();
    const int32_t width = Scaled(from.Width(), scale), height = Scaled(from.Height(), scale);
    if (width <= 0 || height <= 0)
        return false;
    RKInterfacePtr<RKDIBSurface> bitmap = MakeBitmap(session.Get(), from.Width(), from.Height(), background);
    if (!bitmap)
        return false;
    Compose(surface.Get(), from, bitmap.Get());
    if (width != from.Width() || height != from.Height()) {
        RKInterfacePtr<RKDIBSurface> scaled = Stretch(bitmap.Get(), session.Get(), width, height);
        bitmap->Close();
        if (!scaled)
            return false;
        bitmap = scaled;
    }
    if (!image) {
        RKApp* app = RKApp::GetCurrent();
        if (!app || !app->CreateInstance(CLSID_RKGfxBitmapImage, IID_IRKGfxBitmapImage, image) || !image)
            return false;
    }
    image->SetSurface(RKInterfacePtr<IRKGfxSurface>(static_cast<IRKGfxSurface*>(bitmap.Get())), true);
    return true;
}

// ---- text movie

bool PLXObjectGraphicsSession::StartTextMovie(IRKVAMovie* movie)
{
    using namespace PLXObjectGraphicsSessionLocal;
    StopTextMovie();
    RKApp* app = RKApp::GetCurrent();
    if (!movie || !app || !m_objectContext)
        return false;
    RKInterfacePtr<IRKVAMoviePlayer> player;
    RKInterfacePtr<IRKGfxObject> drawable;
    if (!app->CreateInstance(CLSID_RKVAMoviePlayer, IID_IRKVAMoviePlayer, player) || !player ||
        !app->CreateInstance(CLSID_RKGfxVectorAnim, IID_IRKGfxObject, drawable) || !drawable)
        return false;
    auto view = RKQueryInterface<IRKGfxVectorAnim>(drawable.Get(), IID_IRKGfxVectorAnim);
    if (!view)
        return false;
    view->SetMovie(player.Get());
    if (!m_objectContext->AddGfxObject(drawable.Get()))
        return false;
    drawable->SetTag(PLXGfxIdTextMovie);
    drawable->SetDepth(kTextMovieLayer);
    drawable->Show(false);
    m_textMovie = player;
    // The first update takes its time as the start.
    player->SetMovie(RKInterfacePtr<IRKVAMovie>(movie));
    player->Play();
    return true;
}

bool PLXObjectGraphicsSession::UpdateTextMovie(uint32_t time, uint32_t& nextTime)
{
    nextTime = uint32_t(-1);
    if (!m_textMovie)
        return false;
    m_textMovie->Update(time, &nextTime);
    if (nextTime != kRKVANothingDue)
        return true;
    StopTextMovie();
    return false;
}

void PLXObjectGraphicsSession::StopTextMovie()
{
    if (!m_textMovie)
        return;
    RKInterfacePtr<IRKVAMoviePlayer> player = m_textMovie;
    m_textMovie.Release();
    if (m_objectContext)
        m_objectContext->RemoveGfxObject(PLXGfxIdTextMovie);
    player->Stop();
    player->Close();
}

// ---- transitions

bool PLXObjectGraphicsSession::CreateTransitionSession(PLXTransition* transition, int32_t kind,
                                                       RKInterfacePtr<IRKTransitionSession>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !transition || !m_objectContext)
        return false;
    if (!app->CreateInstance(CLSID_RKTransitionSession, IID_IRKTransitionSession, out) || !out)
        return false;
    transition->CreateBlocks(out.Get(), kind);
    const uint32_t flags = transition->QueryFlags(kind, true);
    RKInterfacePtr<IRKGfxDrawContextGroup> group = m_objectContext->GetDrawContextGroup();
    out->Start(group.Get(), m_source.Get(), uint32_t(std::max(transition->durationMs, 0)), kind, nullptr, -1,
               nullptr, (flags & 0x80) == 0, false, transition->timingCurve);
    return true;
}

bool PLXObjectGraphicsSession::PagePlays(uint32_t flags)
{
    return (flags & PLXTransitionFlagPageMay) && !(flags & PLXTransitionFlagPageNever) && m_page &&
           !m_page->IsTransitionRunning();
}

RKRect PLXObjectGraphicsSession::TransitionRect(const RKRect* rect)
{
    if (rect)
        return *rect;
    RKRect bounds;
    GetGfxBounds(bounds);
    return bounds;
}

void PLXObjectGraphicsSession::RunTransition(PLXTransition* transition, int32_t kind, const RKRect* rect)
{
    using namespace PLXObjectGraphicsSessionLocal;
    m_lastFrames = 0;
    if (!transition)
        return;
    const uint32_t flags = transition->QueryFlags(kind, false);
    if (PagePlays(flags)) {
        const RKRect area = TransitionRect(rect);
        if (kind == PLXTransitionKindHide) {
            Hide();
            kind = PLXTransitionKindHideAfter;
        }
        m_page->TakeSnapshot();
        m_page->RunTransition(transition, &area, kind);
        return;
    }
    // Without a transition session the show or hide is complete at once.
    RKInterfacePtr<IRKTransitionSession> session;
    if (!CreateTransitionSession(transition, kind, session))
        return;
    RKApp* app = RKApp::GetCurrent();
    const uint32_t start = RKSysTimeGetTime();
    const uint32_t limit = PLXBlockingTransition::Limit(transition->durationMs);
    for (;;) {
        const uint32_t now = RKSysTimeGetTime();
        if (!session->Update(now))
            break;
        if (m_page)
            m_page->Update(false);
        // Keep the window alive without dispatching its input.
        RKSysGetDisplayBackend().PumpEvents();
        if (app && app->GetUpdateTargetRegistry())
            app->GetUpdateTargetRegistry()->Dispatch(now, true);
        ++m_lastFrames;
        if (RKSysIsVirtualClock())
            RKSysAdvanceVirtualClock(kVirtualFrame);
        // The reader's quit or close ends the wait; the main loop acts on it.
        if (uint32_t(RKSysTimeGetTime() - start) > limit || PLXBlockingTransition::QuitWaiting())
            break;
    }
    session->End();
    DropTransitionSource();
}

void PLXObjectGraphicsSession::StartTransition(PLXTransition* transition, int32_t kind, const RKRect* rect)
{
    if (!transition)
        return;
    const uint32_t flags = transition->QueryFlags(kind, true);
    m_direct = false;
    m_finishPending = false;
    if (PagePlays(flags)) {
        const RKRect area = TransitionRect(rect);
        int32_t pageKind = kind;
        if (kind == PLXTransitionKindShow || kind == PLXTransitionKindHide || kind == PLXTransitionKindContent)
            m_page->TakeSnapshot();
        if (kind == PLXTransitionKindHide) {
            Hide();
            pageKind = PLXTransitionKindHideAfter;
        }
        RKInterfacePtr<IRKTransitionSession> direct;
        m_page->StartTransition(direct, transition, &area, pageKind);
        if (direct) {
            m_transition = direct;
            m_direct = true;
            RKInterfacePtr<IRKGfxGetObjectSize> size;
            if (m_page.QueryInto(IID_IRKGfxGetObjectSize, size)) {
                size->AddSizeNotify(this);
                m_sizeRegistered = true;
            }
        }
    }
    if (m_transition)
        return;
    CreateTransitionSession(transition, kind, m_transition);
}

void PLXObjectGraphicsSession::LeaveDirectMode()
{
    RKTRACE("Transition switching out of direct mode!!!");
    int32_t kind = m_transition->GetKind();
    if (kind == PLXTransitionKindHideAfter)
        kind = PLXTransitionKindHide;
    RKInterfacePtr<IRKGfxDrawContextGroup> group;
    if (m_objectContext)
        group = m_objectContext->GetDrawContextGroup();
    m_transition->AttachDrawContext(group.Get(), m_source.Get(), false, kind);
    if (m_page)
        m_page->EndTransition();
    m_direct = false;
}

bool PLXObjectGraphicsSession::UpdateTransition(uint32_t time)
{
    if (m_finishPending) {
        StopTransition();
        m_finishPending = false;
    }
    if (!m_transition)
        return false;
    try {
        if (m_direct && m_transition->NeedsRedraw())
            LeaveDirectMode();
        if (!m_transition->Update(time))
            m_finishPending = true;
    } catch (...) {
        StopTransition();
    }
    return m_transition.IsValid();
}

void PLXObjectGraphicsSession::StopTransition()
{
    if (!m_transition)
        return;
    RKInterfacePtr<IRKTransitionSession> t = m_transition;
    m_transition.Release();
    if (m_sizeRegistered) {
        RKInterfacePtr<IRKGfxGetObjectSize> size;
        if (m_page.QueryInto(IID_IRKGfxGetObjectSize, size))
            size->RemoveSizeNotify(this);
        m_sizeRegistered = false;
    }
    t->End();
    if (m_direct && m_page)
        m_page->EndTransition();
    m_direct = false;
    m_finishPending = false;
    DropTransitionSource();
}

void PLXObjectGraphicsSession::DropTransitionSource()
{
    // The source is this session's own copy: closing it lets go of what its
    // pixels hold in the graphics session.
    if (RKInterfacePtr<IRKGfxSurface> source = std::move(m_source))
        source->Close();
}

void PLXObjectGraphicsSession::CaptureTransitionSource()
{
    DropTransitionSource();
    if (!m_objectContext)
        return;
    RKInterfacePtr<IRKGfxDrawContextGroup> group = m_objectContext->GetDrawContextGroup();
    RKInterfacePtr<IRKGfxSurfaceOwner> owner;
    if (!group || !group.QueryInto(IID_IRKGfxSurfaceOwner, owner))
        return;
    const int32_t mode = group->GetMode();
    const bool buffered = mode >= 2;
    if (!buffered)
        group->SetMode(mode == 0 ? 2 : 3);
    group->RenderBuffer();
    // The group's own buffer is redrawn with the new content and closed with
    // the source when the transition ends: the source is a copy of it.
    RKInterfacePtr<IRKGfxSurface> buffer;
    owner->GetSurfaceCopy(buffer);
    if (buffer)
        buffer->Clone(m_source);
    if (!buffered)
        group->SetMode(mode);
}

void PLXObjectGraphicsSession::OnObjectSizeChanged(IRKGfxGetObjectSize* source)
{
    (void)source;
    // A change of the page's size moves a transition the page plays onto
    // the object, without restarting it.
    if (m_direct && m_transition && m_transition->NeedsRedraw())
        LeaveDirectMode();
}

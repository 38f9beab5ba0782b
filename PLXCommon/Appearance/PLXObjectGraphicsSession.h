#pragma once
// The drawing side of one visible publication object: its looks gathered
// into numbered sets, its object context while attached, its position,
// layer and display data, its nesting in a parent object's session, and its
// show and hide transitions.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifierCallback.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKGfxObject;
class IRKVAMoviePlayer;
class IRKGfxSurface;
class IRKTransitionSession;
class PLXAlphaElement;
class PLXAppearanceElement;
class PLXBackgroundAppearance;
class PLXBlurElement;
class PLXBorderAppearance;
class PLXButtonAppearanceElement;
class PLXFlareElement;
class PLXImageAppearance;
class PLXObjectAppearanceContext;
class PLXShadowElement;
class PLXTextureElement;
class PLXTransparencyElement;

class PLXObjectGraphicsSession : public RKUnknown,
                                 public virtual IPLXObjectGraphicsSession,
                                 public virtual IRKGfxObjectSizeNotify,
                                 public virtual IPLXPageZoomChangeNotify,
                                 public PLXVirtualResourceIdentifierCallback {
public:
    // One look: its number, the number it derives from (-1 none) and its
    // elements (owned by the object's appearances).
    struct Set {
        int32_t number = -1;
        int32_t base = -1;
        PLXBackgroundAppearance* background = nullptr;
        PLXBorderAppearance* border = nullptr;
        PLXAlphaElement* alpha = nullptr;
        PLXTransparencyElement* transparency = nullptr;
        PLXShadowElement* shadow = nullptr;
        PLXFlareElement* flare = nullptr;
        PLXBlurElement* blur = nullptr;
        PLXTextureElement* texture = nullptr;
        PLXImageAppearance* image = nullptr;
        // The image's resource name, resolved when the image is applied and
        // followed while its variables change.
        PLXVirtualResourceIdentifier identifier;
        PLXButtonAppearanceElement* button = nullptr;
        PLXAppearanceElement* movie = nullptr;
    };

    PLXObjectGraphicsSession(PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession* page,
                             IPLXObjectGraphicsSession* parent);
    ~PLXObjectGraphicsSession() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IPLXObjectGraphicsSession
    void Show() override;
    void Hide() override;
    bool IsShown() override;
    void BeginBuild() override { m_buildCount = 0; }
    void EndBuild() override {}
    void SetSet(int32_t number, int32_t baseNumber) override;
    void ApplyAppearanceElements(PLXGraphicalAppearance* appearance) override;
    void Attach() override;
    void Detach() override;
    void SelectSet(int32_t number) override;
    int32_t GetCurrentSet() override { return m_currentSet; }
    void RefreshScaledSets(float factor) override;
    void SyncToObjectRect() override;
    void SetPosition(const RKFloatRect& rect, const RKFloatPoint& centre) override;
    void SetLayer(int32_t layer = 100) override;
    int32_t GetLayer() override { return m_layer; }
    void PlaceAfterSession(IPLXObjectGraphicsSession* other) override;
    PLXDisplayData& GetDisplayData() override { return m_displayData; }
    void SetDisplayData(const PLXDisplayData& data) override;
    void SetModeFlag(bool flag) override;
    void SetHighQuality(bool flag) override;
    bool GetHighQuality() override { return m_highQuality; }
    void RaiseQuality() override;
    void OnTransformAnimationStart() override;
    void OnTransformAnimationStop() override;
    void ShowGfxObject(int32_t id) override;
    void HideGfxObject(int32_t id) override;
    PLXObjectGraphicsOwner* GetOwner() override { return m_owner; }
    IPLXObjectGraphicsSession* GetParentSession() override { return m_parent; }
    PLXObjectContext* GetObjectContext() override { return m_objectContext.Get(); }
    void GetGfxSession(RKInterfacePtr<IRKGfxSession>& out) override;
    void GetGfxBounds(RKRect& out) override;
    RKFloatRect GetArea() override { return m_area; }
    void RunTransition(PLXTransition* transition, int32_t kind, const RKRect* rect) override;
    void StartTransition(PLXTransition* transition, int32_t kind, const RKRect* rect) override;
    bool UpdateTransition(uint32_t time) override;
    void StopTransition() override;
    bool IsTransitionRunning() override { return m_transition.IsValid(); }
    void CaptureTransitionSource() override;
    bool StartTextMovie(IRKVAMovie* movie) override;
    bool UpdateTextMovie(uint32_t time, uint32_t& nextTime) override;
    void StopTextMovie() override;
    bool IsTextMovieRunning() override { return m_textMovie.IsValid(); }
    int32_t HitTest(const RKPoint& point) override;
    bool Collides(IPLXObjectGraphicsSession* other) override;
    bool DrawToDC(RKSysDC* dc, const RKRect& target, float scale, int32_t background) override;
    bool DrawToImage(RKInterfacePtr<IRKGfxBitmapImage>& image, float scale, int32_t background) override;

    // IRKGfxObjectSizeNotify
    void OnObjectSizeChanged(IRKGfxGetObjectSize* source) override;
    // IPLXPageZoomChangeNotify
    void OnZoomChanged() override;
    // PLXVirtualResourceIdentifierCallback: the image of every set that uses
    // the identifier is applied again.
    void OnResourceIdentifierChanged(PLXVirtualResourceIdentifier* identifier) override;
    PLXScriptGlobalObject* GetScope() override;

    const Set* GetSet(int32_t number) const;
    IPLXPageGraphicsSession* GetPage() const { return m_page.Get(); }
    IRKTransitionSession* GetTransitionSession() const { return m_transition.Get(); }
    // The blur the display data asks for, or null.
    IRKGfxObject* GetDisplayBlur() const { return m_displayBlurShown ? m_displayBlur.Get() : nullptr; }
    // The button state a set number stands for: 2 pressed, 1 for 5 to 7, else 0.
    static int32_t ButtonStateOf(int32_t number);
    // Frames drawn by the last blocking transition.
    int32_t GetLastTransitionFrames() const { return m_lastFrames; }

private:
    // Closes and drops the captured transition source.
    void DropTransitionSource();
    void BuildSets();
    // Forgets every set, its identifier detached first.
    void DropSets();
    // The appliers: each makes the drawables of one element of the set in
    // its appearance context, and does nothing without the element.
    void ApplyBackground(const Set& set);
    void ApplyBorder(const Set& set, float factor);
    void ApplyAlpha(const Set& set);
    void ApplyTexture(const Set& set);
    void ApplyShadow(const Set& set, float factor);
    void ApplyFlare(const Set& set, float factor);
    void ApplyBlur(const Set& set, float factor);
    void ApplyImage(Set& set);
    void ApplyButton(const Set& set);
    // The page zoom when the page reports zooming, else 1 and 1.
    void PageZoom(float& x, float& y);
    // Sizes in page units as whole pixels at the page zoom, times the factor.
    RKPoint ZoomedPixels(float x, float y, float factor);
    // The set's appearance context; none without the object's context, or
    // (ContextFor) without the element.
    PLXObjectAppearanceContext* ContextOf(const Set& set) const;
    PLXObjectAppearanceContext* ContextFor(const void* element, const Set& set) const;
    void RegisterZoom();
    void UpdateDisplayBlur();
    void DropDisplayBlur();
    bool IsShownHere() const { return m_shown; }
    void AddChild(PLXObjectGraphicsSession* child) { m_children.push_back(child); }
    void RemoveChild(PLXObjectGraphicsSession* child);
    bool PagePlays(uint32_t flags);
    RKRect TransitionRect(const RKRect* rect);
    void LeaveDirectMode();
    bool CreateTransitionSession(PLXTransition* transition, int32_t kind, RKInterfacePtr<IRKTransitionSession>& out);

    // Any set with a blur, a shadow or a flare.
    bool HasSpreadingEffects() const;

    std::map<int32_t, std::unique_ptr<Set>> m_sets;
    PLXDisplayData m_displayData;
    RKFloatRect m_area;
    RKFloatPoint m_pageCentre;
    bool m_shown = true;
    PLXObjectGraphicsOwner* m_owner;
    PLXObjectGraphicsSession* m_parent = nullptr;
    RKInterfacePtr<IPLXPageGraphicsSession> m_page;
    RKInterfacePtr<PLXObjectContext> m_objectContext;
    std::vector<PLXObjectGraphicsSession*> m_children;
    int32_t m_currentSet = -1;
    int32_t m_layer = 100;
    RKInterfacePtr<IRKTransitionSession> m_transition;
    RKInterfacePtr<IRKGfxSurface> m_source;
    bool m_direct = false;
    bool m_finishPending = false;
    bool m_sizeRegistered = false;
    bool m_highQuality = false;
    RKInterfacePtr<IRKVAMoviePlayer> m_textMovie;
    bool m_modeFlag = true;
    bool m_zoomRegistered = false;
    int32_t m_buildCount = 0;
    int32_t m_lastFrames = 0;
    RKInterfacePtr<IRKGfxObject> m_displayBlur;
    bool m_displayBlurShown = false;
};

#pragma once
// The one object through which a view draws a page: the graphics session
// over the view's window, a small tree of groups (window background and
// image, page objects, page backgrounds, a top group) and the page's own
// drawables. The page-background group follows the page-objects group's
// offset and zoom, so the page's background lies under its objects.
#include <cstdint>
#include <vector>

#include "PLXCommon/Resources/PLXImageRequest.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKGfxBackground;
class IRKGfxObject;
class IRKGfxObjectSize;
class IRKGfxObjectSizeNotify;
class IRKGfxSurface;
class PLXBorderAppearance;
class PLXTextureElement;
class PLXView;

class PLXPageGraphicsSession : public RKUnknown,
                               public virtual IPLXPageGraphicsSession,
                               public virtual IRKGfxGetObjectSize {
public:
    explicit PLXPageGraphicsSession(PLXView* view);
    // Off screen: for a view whose window is never shown (printing, pictures).
    PLXPageGraphicsSession(PLXView* view, bool offscreen);
    // For a window without a view (the headless page host, exports).
    explicit PLXPageGraphicsSession(uint32_t window);
    ~PLXPageGraphicsSession() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool Open(const RKRect& pageRect, int32_t mode, int32_t passThrough) override;
    void SetPage(PLXPageInstance* instance, bool direct) override;
    void Close() override;
    int32_t GetMode() override { return m_openMode; }
    bool Update(bool composeOnly) override;
    void Paint(const RKRect& windowRect) override;
    void ZoomToFit(const RKRect& displayRect) override;
    void Relayout() override;
    void SetPageOffset(const RKFloatPoint& offset) override;
    RKFloatPoint GetPageOffset() override { return m_pageOffset; }
    void SetPageRect(const RKRect& rect) override;
    RKPoint GetPageSize() override;
    void SetZoom(float zoomX, float zoomY, int32_t kind, bool force, bool direct) override;
    void GetZoom(float& zoomX, float& zoomY, int32_t& kind) override;
    void RefreshDisplay() override;
    RKInterfacePtr<IRKGfxDrawContextGroup> GetTopGroup() override { return m_topGroup; }
    RKInterfacePtr<IRKGfxSession> GetGfxSession() override { return m_gfxSession; }
    void SetBackgroundColour(int32_t colour) override;
    bool SetBackgroundImage(const PLXResourceIdentifier& identifier, const PLXImageRequest& request) override;
    void ShowPageObjects(bool show) override;
    RKInterfacePtr<IRKGfxDrawContextGroup> GetPageObjectsGroup() override { return m_pageObjectsGroup; }
    bool SetPageAppearance(PLXBackgroundAppearance* background, PLXAppearanceElement* image,
                           PLXAppearanceElement* border, PLXAppearanceElement* texture,
                           PLXPageInstance* instance) override;
    bool RenderToTarget(IRKGfxDrawTarget* target, const RKRect& rect, bool keepZoom) override;
    bool IsDirectMode() override { return m_directMode; }
    bool HasPlainBackground() override { return m_pageBackground && !m_pageBorder; }
    void TakeSnapshot() override;
    void ReleaseSnapshot() override;
    void GetScreenRect(RKRect& out) override;
    void StartTransition(RKInterfacePtr<IRKTransitionSession>& out, PLXTransition* transition, const RKRect* rect,
                         int32_t kind) override;
    void EndTransition() override;
    bool IsTransitionRunning() override { return m_transitionRunning; }
    void RunTransition(PLXTransition* transition, const RKRect* rect, int32_t kind) override;
    void RunPageTransition(PLXTransition* transition, bool show) override;
    void PrintPage(RKSysDC* dc, const RKRect& rect, int32_t scale) override;
    void PrintObject(RKSysDC* dc, const RKRect& rect, int32_t scale, IPLXObjectGraphicsSession* object,
                     int32_t background) override;
    void SetCursorImage(const PLXResourceIdentifier& identifier) override;
    IRKGfxSurface* GetSnapshot() const { return m_snapshot.Get(); }
    // What the running transition switched on, to be undone at its end.
    bool IsOffscreenLocked() const { return m_offscreenLocked; }
    bool IsScreenAccessOn() const { return m_screenAccessOn; }
    void AddZoomChangeNotify(IPLXPageZoomChangeNotify* listener) override;
    void RemoveZoomChangeNotify(IPLXPageZoomChangeNotify* listener) override;

    // IRKGfxGetObjectSize: the window's client area.
    const RKGfxObjectRect& GetObjectRect() override { return m_windowArea; }
    void AddSizeNotify(IRKGfxObjectSizeNotify* listener) override;
    void RemoveSizeNotify(IRKGfxObjectSizeNotify* listener) override;

    int32_t GetBackgroundColour() const { return m_backgroundColour; }
    bool IsOffscreen() const { return m_offscreen; }
    IRKGfxBackground* GetPageBackground() const { return m_pageBackground.Get(); }
    IRKGfxBackground* GetWindowBackground() const { return m_windowBackground.Get(); }
    IRKGfxDrawContextGroup* GetRootGroup() const { return m_rootGroup.Get(); }
    IRKGfxDrawContextGroup* GetPageBackgroundGroup() const { return m_pageBackgroundGroup.Get(); }

    // The graphics-session mode for an open mode on a system version:
    // mode 1 becomes 0 from Windows 8 on (and on any NT above 6).
    static int32_t ChooseGfxMode(int32_t openMode, uint32_t platformId, uint32_t major, uint32_t minor);
    // Tests reach the other version branches through this setting; major 0
    // asks the platform layer.
    static void SetVersionForTesting(uint32_t platformId, uint32_t major, uint32_t minor);
    // The image drawable's placement for a request's display mode (and its
    // fit flag); -1 for a mode that names none.
    static int32_t PlacementForRequest(const PLXImageRequest& request);
    IRKUnknown* GetPageImage() const { return m_pageImage.Get(); }
    IRKUnknown* GetPageBorder() const { return m_pageBorder.Get(); }
    IRKUnknown* GetPageTexture() const { return m_pageTexture.Get(); }
    // The border kind passed for a stored style.
    static int32_t BorderKindFor(int32_t style);
    // Where a mask border's outline is looked up: a file of resource type 3
    // under the same name with the extension ".plv", any other unchanged.
    static PLXResourceIdentifier BorderShapeName(const PLXResourceIdentifier& identifier);
    // The texture's speed: tenths of the speed byte, negated when reversed.
    static float TextureSpeed(const PLXTextureElement& element);
    IRKUnknown* GetWindowImage() const { return m_windowImage.Get(); }

private:
    // A drawable by class id, attached to the group with the size source,
    // at the layer, shown; empty when it cannot be made.
    RKInterfacePtr<IRKGfxObject> MakeDrawable(RKREFCLSID classId, IRKGfxDrawContextGroup* group,
                                              IRKGfxGetObjectSize* size, int32_t layer);
    RKInterfacePtr<IRKGfxDrawContextGroup> MakeGroup();
    template <class T>
    static void DetachDrawable(RKInterfacePtr<T>& drawable);
    void ApplyPageTransform();
    // Hands the manager's image for the request to the drawable and places it.
    void ShowImage(IRKUnknown* drawable, const PLXResourceIdentifier& identifier, const PLXImageRequest& request);
    void WindowAreaFromView();
    void ApplyBorder(const PLXBorderAppearance& element, PLXPageInstance* instance);
    void ApplyTexture(const PLXTextureElement& element, PLXPageInstance* instance);
    // A stored name with its placeholders filled from the page's scope.
    static PLXResourceIdentifier ResolveInPage(const PLXResourceIdentifier& identifier, PLXPageInstance* instance);

    uint32_t GetWindow() const;

    PLXView* m_view;
    uint32_t m_window = 0;
    RKInterfacePtr<IRKGfxSession> m_gfxSession;
    RKInterfacePtr<IRKGfxDrawContextGroup> m_pageObjectsGroup;
    RKInterfacePtr<IRKGfxDrawContextGroup> m_pageBackgroundGroup;
    int32_t m_pageBackgroundMode = 0; // the group's own mode, before a look buffers it
    RKInterfacePtr<IRKGfxBackground> m_pageBackground;
    RKInterfacePtr<IRKUnknown> m_pageImage;
    RKInterfacePtr<IRKUnknown> m_pageBorder;
    RKInterfacePtr<IRKUnknown> m_pageTexture;
    RKInterfacePtr<IRKGfxDrawContextGroup> m_rootGroup;
    RKInterfacePtr<IRKGfxBackground> m_windowBackground;
    RKInterfacePtr<IRKUnknown> m_windowImage;
    RKInterfacePtr<IRKGfxDrawContextGroup> m_topGroup;
    RKInterfacePtr<IRKGfxObjectSize> m_pageSize;
    RKGfxObjectRect m_windowArea;
    RKGfxObjectRect m_pageArea;
    RKFloatPoint m_pageOffset;
    float m_zoomX = 1.0f;
    float m_zoomY = 1.0f;
    int32_t m_zoomKind = 1;
    int32_t m_backgroundColour;
    PLXResourceIdentifier m_backgroundImageId;
    PLXImageRequest m_backgroundImageRequest;
    bool m_directMode = false;
    std::vector<IRKGfxObjectSizeNotify*> m_sizeListeners;     // each holds a reference
    std::vector<IPLXPageZoomChangeNotify*> m_zoomListeners;   // each holds a reference
    int32_t m_openMode = 1;
    RKInterfacePtr<IRKGfxSurface> m_snapshot;
    bool m_transitionRunning = false;
    bool m_offscreenLocked = false;
    bool m_screenStretchOn = false;
    bool m_screenAccessOn = false;
    bool m_offscreen = false;
};

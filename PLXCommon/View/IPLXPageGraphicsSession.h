#pragma once
// How a view draws the page it shows: the page graphics session, which owns
// the graphics session over the view's window, the layer tree in which the
// page's objects and backgrounds are composited, and the page's own
// drawables. Object graphics sessions attach to the groups it exposes.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class PLXAppearanceElement;
class PLXBackgroundAppearance;
class PLXPageInstance;
class PLXTransition;
class IRKTransitionSession;

inline constexpr RKGUID IID_IPLXPageGraphicsSession = RKMakeGUID("{3D0B6E5C-1F0B-4E5D-9B37-6C2A7F5E1A90}");

// Told after every change of the page's zoom.
class IPLXPageZoomChangeNotify : public virtual IRKUnknown {
public:
    virtual void OnZoomChanged() = 0;

protected:
    ~IPLXPageZoomChangeNotify() = default;
};

class IPLXPageGraphicsSession : public virtual IRKUnknown {
public:
    // Builds the graphics session over the view's window and the layer tree.
    virtual bool Open(const RKRect& pageRect, int32_t mode, int32_t passThrough) = 0;
    virtual void SetPage(PLXPageInstance* instance, bool direct) = 0;
    virtual void Close() = 0;
    virtual int32_t GetMode() = 0;
    // Draws pending changes to the screen.
    virtual bool Update(bool composeOnly) = 0;
    // Repaints a rectangle of the window from the buffers.
    virtual void Paint(const RKRect& windowRect) = 0;
    virtual void ZoomToFit(const RKRect& displayRect) = 0;
    virtual void Relayout() = 0;
    virtual void SetPageOffset(const RKFloatPoint& offset) = 0;
    virtual RKFloatPoint GetPageOffset() = 0;
    virtual void SetPageRect(const RKRect& rect) = 0;
    virtual RKPoint GetPageSize() = 0;
    virtual void SetZoom(float zoomX, float zoomY, int32_t kind, bool force, bool direct) = 0;
    virtual void GetZoom(float& zoomX, float& zoomY, int32_t& kind) = 0;
    virtual RKInterfacePtr<IRKGfxDrawContextGroup> GetTopGroup() = 0;
    // The graphics session of the view's window (empty when there is none).
    virtual RKInterfacePtr<IRKGfxSession> GetGfxSession() = 0;
    // The colour around the page; -1 for none.
    virtual void SetBackgroundColour(int32_t colour) = 0;
    virtual void ShowPageObjects(bool show) = 0;
    virtual RKInterfacePtr<IRKGfxDrawContextGroup> GetPageObjectsGroup() = 0;
    // False when a drawable the page needs cannot be made.
    virtual bool SetPageAppearance(PLXBackgroundAppearance* background, PLXAppearanceElement* image,
                                   PLXAppearanceElement* border, PLXAppearanceElement* texture,
                                   PLXPageInstance* instance) = 0;
    // Draws the page into another target at a rectangle; true when it drew.
    virtual bool RenderToTarget(IRKGfxDrawTarget* target, const RKRect& rect, bool keepZoom) = 0;
    virtual bool IsDirectMode() = 0;
    virtual bool HasPlainBackground() = 0;
    // Transitions: the picture held under them, and their start and end.
    virtual void TakeSnapshot() = 0;
    virtual void ReleaseSnapshot() = 0;
    virtual void GetScreenRect(RKRect& out) = 0;
    // Empty when one runs already or no transition session can be made.
    virtual void StartTransition(RKInterfacePtr<IRKTransitionSession>& out, PLXTransition* transition,
                                 const RKRect* rect, int32_t kind) = 0;
    virtual void EndTransition() = 0;
    virtual bool IsTransitionRunning() = 0;
    virtual void RunTransition(PLXTransition* transition, const RKRect* rect, int32_t kind) = 0;
    virtual void RunPageTransition(PLXTransition* transition, bool show) = 0;
    virtual void AddZoomChangeNotify(IPLXPageZoomChangeNotify* listener) = 0;
    virtual void RemoveZoomChangeNotify(IPLXPageZoomChangeNotify* listener) = 0;

protected:
    ~IPLXPageGraphicsSession() = default;
};

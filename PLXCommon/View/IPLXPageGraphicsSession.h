#pragma once
// How a view draws the page it shows: the page graphics session, which owns
// the graphics session over the view's window, the layer tree in which the
// page's objects and backgrounds are composited, and the page's own
// drawables. Object graphics sessions attach to the groups it exposes.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class PLXAppearanceElement;
class PLXBackgroundAppearance;
class IPLXObjectGraphicsSession;
struct PLXImageRequest;
class PLXPageInstance;
class PLXResourceIdentifier;
class PLXTransition;
class RKSysDC;

inline constexpr RKGUID IID_IPLXPageGraphicsSession = RKMakeGUID("{3D0B6E5C-1F0B-4E5D-9B37-6C2A7F5E1A90}");

// Told after every change of the page's zoom.
class IPLXPageZoomChangeNotify : public virtual IRKUnknown {
public:
    virtual void OnZoomChanged() = 0;

protected:
    ~IPLXPageZoomChangeNotify() = default;
};

// Every operation but GetGfxSession has a default that does nothing (or
// answers false or nothing), so that a view's stand-in session need lend
// only its graphics session; the page graphics session implements them all.
class IPLXPageGraphicsSession : public virtual IRKUnknown {
public:
    // Builds the graphics session over the view's window and the layer tree.
    virtual bool Open(const RKRect&, int32_t, int32_t) { return false; }
    virtual void SetPage(PLXPageInstance*, bool) {}
    virtual void Close() {}
    virtual int32_t GetMode() { return 0; }
    // Draws pending changes to the screen.
    virtual bool Update(bool) { return false; }
    // Repaints a rectangle of the window from the buffers.
    virtual void Paint(const RKRect&) {}
    virtual void ZoomToFit(const RKRect&) {}
    virtual void Relayout() {}
    virtual void SetPageOffset(const RKFloatPoint&) {}
    virtual RKFloatPoint GetPageOffset() { return {}; }
    virtual void SetPageRect(const RKRect&) {}
    virtual RKPoint GetPageSize() { return {}; }
    virtual void SetZoom(float, float, int32_t, bool, bool) {}
    virtual void GetZoom(float&, float&, int32_t&) {}
    // The display changed: the graphics session's buffers follow it.
    virtual void RefreshDisplay() {}
    virtual RKInterfacePtr<IRKGfxDrawContextGroup> GetTopGroup() { return {}; }
    // The graphics session of the view's window (empty when there is none).
    virtual RKInterfacePtr<IRKGfxSession> GetGfxSession() = 0;
    // The colour around the page; -1 for none.
    virtual void SetBackgroundColour(int32_t) {}
    // The picture around the page; false when it is the one already shown.
    virtual bool SetBackgroundImage(const PLXResourceIdentifier&, const PLXImageRequest&) { return false; }
    virtual void ShowPageObjects(bool) {}
    virtual RKInterfacePtr<IRKGfxDrawContextGroup> GetPageObjectsGroup() { return {}; }
    // False when a drawable the page needs cannot be made.
    virtual bool SetPageAppearance(PLXBackgroundAppearance*, PLXAppearanceElement*, PLXAppearanceElement*,
                                   PLXAppearanceElement*, PLXPageInstance*)
    {
        return false;
    }
    // Draws the page into another target at a rectangle; true when it drew.
    virtual bool RenderToTarget(IRKGfxDrawTarget*, const RKRect&, bool) { return false; }
    // Draws the page into a printer's context in bands; the object alone
    // with its area filled by the colour (-1: none). Zoom, offset and
    // drawing mode are as before afterwards.
    virtual void PrintPage(RKSysDC*, const RKRect&, int32_t) {}
    virtual void PrintObject(RKSysDC*, const RKRect&, int32_t, IPLXObjectGraphicsSession*, int32_t) {}
    // The software cursor's image; an empty identifier switches it off.
    virtual void SetCursorImage(const PLXResourceIdentifier&) {}
    virtual bool IsDirectMode() { return false; }
    virtual bool HasPlainBackground() { return false; }
    // Transitions: the picture held under them, and their start and end.
    virtual void TakeSnapshot() {}
    virtual void ReleaseSnapshot() {}
    virtual void GetScreenRect(RKRect&) {}
    // Empty when one runs already or no transition session can be made.
    virtual void StartTransition(RKInterfacePtr<IRKTransitionSession>& out, PLXTransition*, const RKRect*, int32_t)
    {
        out.Release();
    }
    virtual void EndTransition() {}
    virtual bool IsTransitionRunning() { return false; }
    virtual void RunTransition(PLXTransition*, const RKRect*, int32_t) {}
    virtual void RunPageTransition(PLXTransition*, bool) {}
    virtual void AddZoomChangeNotify(IPLXPageZoomChangeNotify*) {}
    virtual void RemoveZoomChangeNotify(IPLXPageZoomChangeNotify*) {}

protected:
    ~IPLXPageGraphicsSession() = default;
};

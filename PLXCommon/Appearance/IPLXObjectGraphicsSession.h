#pragma once
// The drawing side of one visible publication object, as the object sees
// it: looks, position, display data, visibility, transitions, the animated
// text movie and queries about the drawn picture. Made by
// PLXApp::CreateObjectGraphicsSession.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxBitmapImage;
class IRKGfxSession;
class IRKVAMovie;
class PLXDisplayData;
class PLXGraphicalAppearance;
class PLXObjectContext;
class PLXObjectGraphicsOwner;
class PLXTransition;
class RKSysDC;

inline constexpr RKGUID IID_IPLXObjectGraphicsSession = RKMakeGUID("{3C1F6A52-8E0B-4D47-9A61-5B2E7C90D4A3}");

// Transition kinds.
enum : int32_t {
    PLXTransitionKindShow = 1,
    PLXTransitionKindHide = 2,
    PLXTransitionKindContent = 4,
    PLXTransitionKindHideAfter = 8,
};

class IPLXObjectGraphicsSession : public virtual IRKUnknown {
public:
    // Visibility of the object's graphics. Show and Hide do nothing when the
    // session is already in that state; IsShown is true only when this
    // session and every enclosing one are shown.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() = 0;

    // Building. BeginBuild resets the build counter; EndBuild does nothing.
    virtual void BeginBuild() = 0;
    virtual void EndBuild() = 0;
    // Registers a look number with the number of the look it derives from
    // (-1 for none), creating its set when missing.
    virtual void SetSet(int32_t number, int32_t baseNumber) = 0;
    // Gathers the elements of one look into the set of its number.
    virtual void ApplyAppearanceElements(PLXGraphicalAppearance* appearance) = 0;
    // Creates the object context in the parent's or the page's group, keeps
    // the stored layer and the shown state, and builds every set.
    virtual void Attach() = 0;
    // Stops the transition, detaches the nested sessions, closes the object
    // context and drops the sets.
    virtual void Detach() = 0;
    // Selects the look whose graphics are drawn.
    virtual void SelectSet(int32_t number) = 0;
    virtual int32_t GetCurrentSet() = 0;
    // Re-applies the border, shadow, flare and blur of every built set with
    // the factor.
    virtual void RefreshScaledSets(float factor) = 0;

    // Position, layer and display data.
    virtual void SyncToObjectRect() = 0;
    virtual void SetPosition(const RKFloatRect& rect, const RKFloatPoint& centre) = 0;
    virtual void SetLayer(int32_t layer = 100) = 0;
    virtual int32_t GetLayer() = 0;
    // Moves this object's group just behind the other session's group, so
    // that later siblings lie in front; only when both have the same layer
    // and both are attached.
    virtual void PlaceAfterSession(IPLXObjectGraphicsSession* other) = 0;
    virtual PLXDisplayData& GetDisplayData() = 0;
    // Merges a display-data record: only the fields flagged in it change.
    virtual void SetDisplayData(const PLXDisplayData& data) = 0;
    virtual void SetModeFlag(bool flag) = 0;
    virtual void SetHighQuality(bool flag) = 0;
    virtual bool GetHighQuality() = 0;
    // Draws the object through its own buffer from now on (kept pixel data
    // for the opacity and overlap tests among other uses).
    virtual void RaiseQuality() = 0;
    // The object's transform is animated from now on / no longer.
    virtual void OnTransformAnimationStart() = 0;
    virtual void OnTransformAnimationStop() = 0;
    virtual void ShowGfxObject(int32_t id) = 0;
    virtual void HideGfxObject(int32_t id) = 0;

    // Parts.
    virtual PLXObjectGraphicsOwner* GetOwner() = 0;
    // The enclosing object's session, or null (no reference added).
    virtual IPLXObjectGraphicsSession* GetParentSession() = 0;
    // Null while detached (no reference added).
    virtual PLXObjectContext* GetObjectContext() = 0;
    virtual void GetGfxSession(RKInterfacePtr<IRKGfxSession>& out) = 0;
    // The rectangle of the object's draw context; empty while detached.
    virtual void GetGfxBounds(RKRect& out) = 0;
    // The object's rectangle in its parent's coordinates.
    virtual RKFloatRect GetArea() = 0;

    // Show and hide transitions (kinds above). RunTransition plays to the
    // end before returning; StartTransition starts a transition that
    // UpdateTransition steps, answering whether one is still held.
    virtual void RunTransition(PLXTransition* transition, int32_t kind, const RKRect* rect) = 0;
    virtual void StartTransition(PLXTransition* transition, int32_t kind, const RKRect* rect) = 0;
    virtual bool UpdateTransition(uint32_t time) = 0;
    virtual void StopTransition() = 0;
    virtual bool IsTransitionRunning() = 0;
    // Keeps the present picture as the source of the next transition.
    virtual void CaptureTransitionSource() = 0;

    // The animated text movie (the object's content effect).
    virtual bool StartTextMovie(IRKVAMovie* movie) = 0;
    // Steps the movie; false, with the movie stopped, once it has no next
    // time.
    virtual bool UpdateTextMovie(uint32_t time, uint32_t& nextTime) = 0;
    virtual void StopTextMovie() = 0;
    virtual bool IsTextMovieRunning() = 0;

    // Opacity 0-255 of the drawn picture at a page point; 0 while detached
    // or outside, 255 where the picture has no alpha plane.
    virtual int32_t HitTest(const RKPoint& point) = 0;
    // True when the opaque pixels of the two objects' pictures meet.
    virtual bool Collides(IPLXObjectGraphicsSession* other) = 0;

    // Printing and pictures. DrawToDC draws into the target rectangle of a
    // device context at a device scale (refused when not above 0), filling
    // the area with the background colour first unless it is -1.
    virtual bool DrawToDC(RKSysDC* dc, const RKRect& target, float scale, int32_t background) = 0;
    // Draws into an image (made when empty) at a scale; with background -1
    // the image keeps an alpha plane.
    virtual bool DrawToImage(RKInterfacePtr<IRKGfxBitmapImage>& image, float scale, int32_t background) = 0;

protected:
    ~IPLXObjectGraphicsSession() = default;
};

#pragma once
// An object's own place in the drawing machinery: its draw-context group
// (a child of the page's group, or of the parent object's), its outer and
// inner rectangles about its centre, and its looks as numbered appearance
// contexts sharing drawables by id. Index 0 is the base look, always
// active once made; one more look is current at a time.
#include <cstdint>
#include <map>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformChangeNotify.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKGfxObject;
class IRKGfxObjectSize;
class IRKGfxObjectSizeNotify;
class IRKGfxTransformOwner;
class PLXDisplayData;
class RKGfxTransform;
class PLXObjectAppearanceContext;
class PLXObjectGraphicsSession;

// Roles of the drawables of a look.
enum : int32_t {
    PLXGfxIdNone = -1,
    PLXGfxIdBackground = 100,
    PLXGfxIdBorder = 101,
    PLXGfxIdShadow = 102,
    PLXGfxIdFlare = 103,
    PLXGfxIdImage = 104,
    PLXGfxIdFaceBackground = 105,
    PLXGfxIdFaceBorder = 106,
    PLXGfxIdFaceEdge = 107,
    PLXGfxIdAlpha = 108,
    PLXGfxIdTexture = 109,
    PLXGfxIdTextMovie = 112,
    PLXGfxIdThemeBackground = 116,
    PLXGfxIdBlur = 117,
    PLXGfxIdDisplayBlur = 118,
};

class PLXObjectContext : public RKUnknown,
                         public virtual IRKGfxGetObjectSize,
                         public virtual IRKGfxTransformChangeNotify {
public:
    // Creates the group under the parent group; IsReady tells whether it could.
    PLXObjectContext(PLXObjectGraphicsSession* owner, IRKGfxDrawContextGroup* parentGroup);
    ~PLXObjectContext() override;
    bool IsReady() const { return m_group.IsValid(); }

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Releases the looks and their drawables and closes the group.
    virtual void Close();

    PLXObjectAppearanceContext* CreateAppearanceContext(int32_t index, int32_t baseIndex);
    PLXObjectAppearanceContext* GetAppearanceContext(int32_t index) const;
    // 0 when already current, else 1 (the new look is activated first).
    int32_t SelectAppearanceContext(int32_t index);
    int32_t GetCurrentIndex() const { return m_current; }
    bool AddGfxObject(IRKGfxObject* drawable);
    // Whether the drawable is one of this context's.
    bool HoldsGfxObject(IRKGfxObject* drawable) const { return m_shows.count(drawable) != 0; }
    bool CreateGfxObject(RKREFCLSID classId, RKREFIID iid, void** out);
    void RemoveGfxObject(int32_t id);
    void OffsetGfxObject(const RKFloatPoint& point, int32_t id);
    void ShowGfxObject(int32_t id);
    void HideGfxObject(int32_t id);
    void SetRects(const RKFloatRect& outer, const RKFloatPoint& centre, const RKFloatRect& inner);
    void ApplyDisplayData(const PLXDisplayData& data);
    // The display data's perspective tilt, after the rest of its transform.
    static void ApplyTilt(RKGfxTransform& transform, const PLXDisplayData& data);
    void SetOpacity(int32_t opacity);
    void SetLayer(int32_t layer);
    void Show();
    void Hide();
    // Just behind the other's group among their parent's children.
    void PlaceAfter(PLXObjectContext* other);
    void PlaceBefore(PLXObjectContext* other);
    RKInterfacePtr<IRKGfxDrawContextGroup> GetDrawContextGroup() const { return m_group; }
    void SetQualityMode(int32_t mode);
    int32_t GetQualityMode() const { return m_qualityMode; }
    void SetModeFlag(bool on);
    bool GetModeFlag() const { return m_modeFlag; }
    IRKGfxObjectSize* GetInnerSize() const { return m_innerSize.Get(); }
    PLXObjectGraphicsSession* GetOwner() const { return m_owner; }
    const RKFloatPoint& GetCentre() const { return m_centre; }

    // Drawables are visible while a look that holds them is active: the
    // contexts count their shows here and the drawable is shown or hidden
    // when the count leaves or reaches 0.
    void AddShow(IRKGfxObject* drawable);
    void RemoveShow(IRKGfxObject* drawable);
    // A drawable joins hidden, with no shows.
    void Adopt(IRKGfxObject* drawable);
    void Forget(IRKGfxObject* drawable);

    // IRKGfxGetObjectSize: the outer rectangle about the centre.
    const RKGfxObjectRect& GetObjectRect() override { return m_area; }
    void AddSizeNotify(IRKGfxObjectSizeNotify* listener) override;
    void RemoveSizeNotify(IRKGfxObjectSizeNotify* listener) override;
    // IRKGfxTransformChangeNotify
    void OnTransformChanged(uint32_t changes) override;

private:
    void ApplyQualityForTransform(uint32_t kindFlags, bool atConstruction);

    PLXObjectGraphicsSession* m_owner;
    RKInterfacePtr<IRKGfxDrawContextGroup> m_group;
    RKInterfacePtr<IRKGfxObjectSize> m_innerSize;
    RKInterfacePtr<IRKGfxTransformOwner> m_transformOwner;
    // Looks by index (stored numbers; a map, so any number is safe).
    std::map<int32_t, PLXObjectAppearanceContext*> m_contexts;
    int32_t m_current = -1;
    RKGfxObjectRect m_area;
    RKFloatPoint m_centre;
    std::vector<RKInterfacePtr<IRKGfxObjectSizeNotify>> m_sizeClients;
    std::map<IRKGfxObject*, int32_t> m_shows;
    int32_t m_qualityMode = 0;
    int32_t m_opacity = 255;
    bool m_modeFlag = true;
};

#pragma once
// The script's handle on one look of a shown object: its methods create,
// change or remove that look's drawables directly. Nothing is written to
// the publication; the changes last as long as the graphics session.
#include <cstdint>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "rklib2/RKUtil2/RKGUID.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxBitmapImage;
class IRKGfxObject;
class PLXResourceIdentifier;
class PLXActiveGraphicalObject;
class PLXObjectAppearanceContext;
class RKScriptValue;

class PLXScriptAppearanceObject : public PLXScriptObject {
public:
    static constexpr int32_t kScriptClass = 21;
    // Layers the methods give their drawables.
    static constexpr int32_t kBackgroundLayer = 200, kBorderLayer = 80, kAlphaLayer = 60, kFlareLayer = 50,
                             kBlurLayer = 75, kShadowLayer = 40, kTextureLayer = 90, kImageLayer = 180,
                             kFaceLayer = 190, kEdgeLayer = 85, kOutlineLayer = 84;

    // Holds a reference on the context.
    explicit PLXScriptAppearanceObject(PLXObjectAppearanceContext* context);
    ~PLXScriptAppearanceObject() override;

    // The script engine gives the object up: it goes.
    void FinalRelease() override;
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    PLXScriptGlobalObject* GetScope() override { return nullptr; }

    PLXObjectAppearanceContext* GetContext() const { return m_context.Get(); }

    // The look index "GetAppearance" takes for a name: "Mouse Over" 2,
    // "Mouse Press" 3, "Disabled" 4 (any case), anything else 1.
    static int32_t LookIndexOf(const char* name);
    // A new appearance object over the object's look of that index, or null
    // when the object is not shown or has no such look.
    static PLXScriptAppearanceObject* Create(PLXActiveGraphicalObject* object, int32_t index);

    // The operations behind the methods, with the script's arguments.
    void SetBackground(const RKScriptValue* args, int32_t count);
    void SetBorder(const RKScriptValue* args, int32_t count);
    void SetAlpha(const RKScriptValue* args, int32_t count);
    void SetFlare(const RKScriptValue* args, int32_t count);
    void SetBlur(const RKScriptValue* args, int32_t count);
    void SetShadow(const RKScriptValue* args, int32_t count);
    void SetTexture(const RKScriptValue* args, int32_t count);
    void SetImage(const RKScriptValue* args, int32_t count);
    void SetBtnColour(const RKScriptValue* args, int32_t count);
    // Removes the drawable of the id, showing the base look's again.
    void RemoveGfxObject(int32_t id);

    static const PLXScriptMethodEntry MethodTable[];
    // "GetAppearance" and the eighteen methods on the active graphical
    // object, acting on its normal look.
    static const PLXScriptMethodEntry ObjectMethodTable[];

private:
    // The drawable of the id (made when missing) asked for the interface.
    bool GetGfxObject(int32_t id, RKREFIID iid, void** out);
    // A new drawable of the class added under the id (outer size), replacing one.
    bool AddNewGfxObject(RKREFCLSID classId, RKREFIID iid, void** out, int32_t id);
    // A picture name: a named resource of the object or a container above
    // it, else a file name.
    void ResolvePictureName(const char* name, PLXResourceIdentifier& out);
    // The picture of a name through the publication's image cache, or empty.
    RKInterfacePtr<IRKGfxBitmapImage> Picture(const PLXResourceIdentifier& identifier);
    void SetLayer(int32_t id, int32_t layer);
    void RaiseQuality();

    RKInterfacePtr<PLXObjectAppearanceContext> m_context;
};

// Fuzz target: the arguments of a script's look methods. The bytes make a
// list of calls on one shown object's look; each call gets arguments of any
// kind: numbers from raw bits (NaN, infinities, huge), integers, booleans,
// strings, and objects whose properties (a colour list's length among them)
// hold such values. The look is drawn after each input.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsOwner.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXScriptAppearanceObject.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXRecordingDrawables.h"
#include "PLXFuzzApp.h"
#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptValue.h"
#include "testsupport/RKTestPageHost.h"

namespace ScriptAppearanceFuzz {

class App : public PLXFuzzApp {
public:
    RKScriptStandardObjects* GetStandardObjectSet() override { return standard; }
    RKScriptStandardObjects* standard = nullptr;
};

class Owner : public PLXObjectGraphicsOwner {
public:
    void GetGraphicsRect(RKFloatRect& r, RKFloatPoint& c) override
    {
        r = RKFloatRect(8, 8, 56, 40);
        c.Set(32, 24);
    }
    int32_t GetGraphicsObjectType() override { return 1; }
};

class Bytes {
public:
    Bytes(const uint8_t* d, size_t n) : m_data(d), m_size(n) {}
    bool More() const { return m_at < m_size; }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(U8()) << (8 * i);
        return v;
    }
    double F64()
    {
        uint64_t bits = uint64_t(U32()) | (uint64_t(U32()) << 32);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

const double kSpecial[] = {__builtin_nan(""), __builtin_inf(), -__builtin_inf(), 1e308, -1e308, 4294967295.0,
                           2147483648.0, -2147483649.0, 0.5, -0.0, 1e-320, 256.0, 257.0, 100.0};
const char* const kNames[] = {"transparency", "style", "colour", "angle", "twist", "bands",
                              "startsize", "offsetx", "offsety", "length", "0", "1", "255", "4294967294"};
const char* const kWords[] = {"linear", "spiral2", "concentric", "mask", "raised", "resource", "circle",
                              "metal", "glass", "#ff00ff", "#zz", "red", ""};

RKScriptValue Value(Bytes& in, int depth);

// An object whose properties are named by the table or by indices.
RKScriptValue Object(Bytes& in, int depth)
{
    auto* o = new RKScriptObject();
    RKScriptValue v(o);
    const int n = in.U8() % 8;
    for (int i = 0; i < n; ++i) {
        const char* name = kNames[in.U8() % (sizeof kNames / sizeof kNames[0])];
        o->Put(RKString(name), Value(in, depth + 1));
    }
    return v;
}

RKScriptValue Value(Bytes& in, int depth)
{
    switch (in.U8() % 9) {
    case 0: return RKScriptValue();
    case 1: return RKScriptValue(in.F64());
    case 2: return RKScriptValue(kSpecial[in.U8() % (sizeof kSpecial / sizeof kSpecial[0])]);
    case 3: return RKScriptValue(int(int32_t(in.U32())));
    case 4: return RKScriptValue::MakeBoolean(in.U8() & 1);
    case 5: return RKScriptValue(kWords[in.U8() % (sizeof kWords / sizeof kWords[0])]);
    case 6: {
        char text[32];
        const int n = in.U8() % 31;
        for (int i = 0; i < n; ++i)
            text[i] = char(in.U8() | 1);
        text[n] = 0;
        return RKScriptValue(text);
    }
    default: return depth < 2 ? Object(in, depth) : RKScriptValue(0);
    }
}

using Operation = void (PLXScriptAppearanceObject::*)(const RKScriptValue*, int32_t);
const Operation kOperations[] = {
    &PLXScriptAppearanceObject::SetBackground, &PLXScriptAppearanceObject::SetBorder,
    &PLXScriptAppearanceObject::SetAlpha,      &PLXScriptAppearanceObject::SetFlare,
    &PLXScriptAppearanceObject::SetBlur,       &PLXScriptAppearanceObject::SetShadow,
    &PLXScriptAppearanceObject::SetTexture,    &PLXScriptAppearanceObject::SetImage,
    &PLXScriptAppearanceObject::SetBtnColour,
};
const int32_t kRemovable[] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 117};

struct World {
    World()
    {
        setenv("RK_DISPLAY", "headless", 0);
        app = new App;
        app->standard = new RKScriptStandardObjects;
        app->standard->CreateObjects();
        app->standard->InitialiseAll();
        host = new RKTestPageHost(64, 48);
        RKInterfacePtr<IRKLibraryEntryPoint> stand;
        stand.Attach(PLXMakeRecordingDrawables());
        app->RegisterLibrary(stand.Get());
        PLXAppearanceClasses::Register();
        PLXPageGraphicsSession* page = host->GetSession();
        if (!page || !page->Open(RKRect(0, 0, 64, 48), 1, -1))
            return;
        PLXBackgroundAppearance white(PLXBackgroundAppearance::kColour, 0x00FFFFFF, 0, 0);
        page->SetPageAppearance(&white, nullptr, nullptr, nullptr, nullptr);
        page->ShowPageObjects(true);
        look.AddElement(new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, 0x000000FF, 0, 0));
        session.Attach(new PLXObjectGraphicsSession(&owner, page, nullptr));
    }
    App* app = nullptr;
    RKTestPageHost* host = nullptr;
    Owner owner;
    PLXGraphicalAppearance look{1, 0};
    RKInterfacePtr<PLXObjectGraphicsSession> session;
};

} // namespace ScriptAppearanceFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ScriptAppearanceFuzz;
    static World* world = new World;
    if (!world->session)
        return 0;
    // Each input starts from the stored look.
    world->session->Detach();
    world->session->ApplyAppearanceElements(&world->look);
    world->session->Attach();
    world->session->SelectSet(1);
    PLXObjectContext* context = world->session->GetObjectContext();
    PLXObjectAppearanceContext* look = context ? context->GetAppearanceContext(1) : nullptr;
    if (!look)
        return 0;
    auto* object = new PLXScriptAppearanceObject(look);
    object->AddRef();
    Bytes in(data, size);
    for (int calls = 0; in.More() && calls < 16; ++calls) {
        const uint8_t op = in.U8();
        if (op & 0x80) {
            object->RemoveGfxObject(kRemovable[op % (sizeof kRemovable / sizeof kRemovable[0])]);
            continue;
        }
        std::vector<RKScriptValue> args;
        const int n = in.U8() % 9;
        for (int i = 0; i < n; ++i)
            args.push_back(Value(in, 0));
        try {
            (object->*kOperations[op % (sizeof kOperations / sizeof kOperations[0])])(args.data(), n);
        } catch (RKException* e) {
            // A script error, as the engine would report it.
            delete e;
        }
    }
    world->host->GetSession()->Update(false);
    object->Release();
    return 0;
}

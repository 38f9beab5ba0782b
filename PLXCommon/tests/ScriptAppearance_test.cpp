// The script appearance object: scripts change a shown object's looks
// through "GetAppearance" and its eighteen methods. Drawables the build has
// no class for are stood in by a recording kind registered here.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXObjectAppearanceContext.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXScriptAppearanceObject.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSession.h"
#include "PLXCommon/Player/PLXPrototypeTable.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXNamedResourceList.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestWhitePage.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "PLXCommon/tests/PLXRecordingDrawables.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "PLXCommon/tests/PLXScriptSweep.h"
#include "script/tests/ScriptRunFixture.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "testsupport/RKTestWindowPixels.h"

namespace ScriptAppearanceTest {

// The application's prototype table, as the player keeps it.
class App : public PLXTestApp {
public:
    PLXImageManager* GetImageManager() override { return images.Get(); }
    RKInterfacePtr<PLXImageManager> images;
    RKScriptObject* GetPrototype(int32_t index, PLXScriptEventHandler* object) override
    {
        return table ? table->GetPrototype(index, object) : nullptr;
    }
    RKScriptStandardObjects* GetStandardObjectSet() override { return standard; }
    void SetStandardObjectSet(RKScriptStandardObjects* set) { standard = set; }
    std::unique_ptr<PLXPrototypeTable> table = std::make_unique<PLXPrototypeTable>();
    RKScriptStandardObjects* standard = nullptr;
};

// An active object whose prototype is the active graphical object's.
class Scripted : public PLXTestActive {
public:
    Scripted(uint32_t unique, PLXScriptGlobalObject* scope) : PLXTestActive(unique), m_scope(scope) {}
    PLXScriptGlobalObject* GetScope() override { return m_scope; }
    RKScriptObject* GetPrototype() override { return PLXApp::GetCurrent()->GetPrototype(20, this); }

private:
    PLXScriptGlobalObject* m_scope;
};

class ScriptAppearance : public ::testing::Test {
protected:
    static constexpr int32_t kW = 80, kH = 60;

    void SetUp() override
    {
        standard = std::make_unique<RKScriptStandardObjects>();
        app.SetStandardObjectSet(standard.get());
        standard->CreateObjects();
        standard->InitialiseAll();
        RKScriptSession::ResetBreakCounter();
        RKTestRegisterGraphicsLibraries(app);
        effects.Attach(PLXMakeRecordingDrawables());
        app.RegisterLibrary(effects.Get());
        PLXAppearanceClasses::Register();
        RKSysUseVirtualClock(true, 1000);
        ASSERT_NO_FATAL_FAILURE(PLXTestOpenWhitePage("PLXScriptAppearanceTest", "Looks", kW, kH, window, pageSession));

        page = new PLXScriptGlobalObject;
        page->Initialise();
        object = new Scripted(1, page);
        object->DesignRect() = RKRect(10, 10, 50, 40);
        // Look 1: red; look 2 (mouse over) copies it.
        auto* normal = new PLXGraphicalAppearance(1, 0);
        normal->AddElement(new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, 0x000000FF, 0, 0));
        object->GetActiveProperties()->AddAppearance(normal);
        object->GetActiveProperties()->AddAppearance(new PLXGraphicalAppearance(2, 1));
        instance->AddChild(object, nullptr);
        object->Attach(instance, 0);
        object->CreateGraphicsSession(pageSession.Get());
        page->DefineVariable("obj", RKScriptValue(object));
    }
    void TearDown() override
    {
        if (object) {
            object->Detach(instance);
            object->ClearProperties();
        }
        if (page)
            page->ClearProperties();
        delete instance;
        delete page;
        // The table outlives the sweep, as the player's does.
        SweepScriptObjectsKeepingPrototypes(*standard);
        app.table.reset();
        if (pageSession)
            pageSession->Close();
        pageSession.Release();
        if (window)
            RKSysDestroyWindow(window);
        RKSysUseVirtualClock(false);
        standard->Release();
        app.SetStandardObjectSet(nullptr);
        standard.reset();
    }
    // Scripts describe with new Object(): the language has no object literals.
    void Run(const std::string& text)
    {
        parsers.push_back(std::make_unique<PLXScriptParser>("Script"));
        PLXScriptParser& parser = *parsers.back();
        RKString report;
        ASSERT_TRUE(parser.Parse(text.c_str(), report)) << report.GetText();
        PLXScriptSession session(&parser, page, nullptr, 0);
        session.SetOutput(&output);
        int passes = 0;
        while (!session.Execute() && passes < 10)
            ++passes;
        errors = output.errors + output.other + output.out;
        output.other.clear();
        output.out.clear();
        output.errors.clear();
    }
    std::string errors;
    std::string Var(const char* name)
    {
        RKString text;
        RKScriptValue* v = page->FindVariable(name);
        if (!v)
            return "<none>";
        v->ToString(text);
        return text.GetText();
    }
    PLXObjectAppearanceContext* Look(int32_t index)
    {
        return object->GetGraphicsSession()->GetObjectContext()->GetAppearanceContext(index);
    }
    template <class T>
    RKInterfacePtr<T> Drawable(int32_t id, RKREFIID iid, int32_t index = 1)
    {
        RKInterfacePtr<IRKGfxObject> d;
        RKInterfacePtr<T> out;
        if (Look(index)->FindGfxObject(id, d) && d)
            d->QueryInterface(iid, out.GetVoidAddressOf());
        return out;
    }
    PLXRecordingDrawable* EffectOf(int32_t id, int32_t index = 1)
    {
        RKInterfacePtr<IRKGfxObject> d;
        return Look(index)->FindGfxObject(id, d) ? dynamic_cast<PLXRecordingDrawable*>(d.Get()) : nullptr;
    }
    int32_t Layer(int32_t id)
    {
        RKInterfacePtr<IRKGfxObject> d;
        auto* o = Look(1)->FindGfxObject(id, d) ? dynamic_cast<RKGfxObject*>(d.Get()) : nullptr;
        return o ? o->GetDepth() : -1;
    }
    uint32_t Pixel(int32_t x, int32_t y)
    {
        pageSession->Update(false);
        return RKTestWindowPixel(window, x, y);
    }

    ScriptAppearanceTest::App app;
    std::unique_ptr<RKScriptStandardObjects> standard;
    RKInterfacePtr<IRKLibraryEntryPoint> effects;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    uint32_t window = 0;
    RKInterfacePtr<PLXPageGraphicsSession> pageSession;
    std::vector<std::unique_ptr<PLXScriptParser>> parsers;
    PLXScriptGlobalObject* page = nullptr;
    Scripted* object = nullptr;
    CapturingOutput output;
};

} // namespace ScriptAppearanceTest


using ScriptAppearanceTest::ScriptAppearance;

TEST_F(ScriptAppearance, PicturesByNameComeFromTheImageCache)
{
    app.images.Attach(new PLXImageManager);
    PLXImageKindConstructor before = PLXImageManager::SetKindConstructor(PLXImageKind::External,
                                                                         &PLXMakeRecordingPicture);
    PLXResourceIdentifier name;
    name.SetFileName("leaf.bmp", -1);
    RKInterfacePtr<IRKGfxImage> cached = app.images->GetImage(name, PLXImageRequest(), pageSession->GetGfxSession().Get());
    ASSERT_TRUE(cached);
    RKInterfacePtr<IRKGfxBitmapImage> expected;
    ASSERT_TRUE(cached.QueryInto(IID_IRKGfxBitmapImage, expected));
    // A named resource of the page comes before a file of the same name.
    auto names = std::make_unique<PLXNamedResourceList>();
    names->AddTail(name, "Green leaf");
    names->AddTail(name, "notes.txt");
    instance->GetContainerProperties()->SetNamedResources(std::move(names));
    struct Case {
        const char* script;
        int32_t id;
        bool found;
        uint8_t flag;
    } cases[] = {
        {"a.SetImage('leaf.bmp');", 104, true, 9},
        {"a.SetTexture(10, false, false, 'leaf.bmp', true);", 109, true, 1},
        {"a.SetTexture(10, false, false, 'leaf.bmp', false);", 109, true, 0},
        {"a.SetImage('GREEN LEAF');", 104, true, 9},
        {"a.SetTexture(10, false, false, 'green leaf', true);", 109, true, 1},
        {"a.SetImage('notes.txt');", 104, true, 9},
        {"a.SetImage('Green');", 104, false, 9},
        {"a.SetImage('notes.TXT.bak');", 104, false, 9}, // a file of no picture kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Run("a = obj.GetAppearance(); a.RemoveImage(); a.RemoveTexture();");
        Run(std::string("a = obj.GetAppearance(); ") + c.script);
        EXPECT_EQ(errors, "");
        PLXRecordingDrawable* e = EffectOf(c.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->picture == expected.Get(), c.found);
        EXPECT_EQ(e->picture != nullptr, c.found);
        EXPECT_EQ(e->flag, c.flag);
    }
    PLXImageManager::SetKindConstructor(PLXImageKind::External, before);
    app.images.Release();
}

TEST_F(ScriptAppearance, TransparencyFortyShowsAlpha102InTheNextFrame)
{
    ASSERT_NE(object->GetGraphicsSession(), nullptr);
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
    Run("a = obj.GetAppearance(); d = new Object(); d.transparency = 40; a.SetBackground(d);");
    EXPECT_EQ(errors, "");
    // pixman: red at alpha 102 over the white page.
    uint32_t under = 0xFFFFFFFF;
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, 1, 1, &under, 4);
    pixman_color_t red = {uint16_t(102 * 257), 0, 0, uint16_t(102 * 257)};
    pixman_image_t* fill = pixman_image_create_solid_fill(&red);
    pixman_image_composite32(PIXMAN_OP_OVER, fill, nullptr, target, 0, 0, 0, 0, 0, 0, 1, 1);
    pixman_image_unref(fill);
    pixman_image_unref(target);
    const uint32_t got = Pixel(20, 20);
    EXPECT_NEAR(object->GetGraphicsSession()->HitTest(RKPoint(20, 20)), 102, 1);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(double((got >> shift) & 255), double((under >> shift) & 255), 2.0) << std::hex << got;
    auto bg = Drawable<IRKGfxBackground>(100, IID_IRKGfxBackground);
    ASSERT_TRUE(bg);
    RKInterfacePtr<IRKGfxFill> f;
    bg->GetFill(f);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetOpacity(), 102);
    EXPECT_EQ(Layer(100), 200);
}

// The end of a test's script objects leaves the shared prototypes to the
// table that owns them: the table still finds its prototype afterwards and
// ends it once, when it is destroyed.
TEST(ScriptSweep, LeavesThePrototypesToTheTableThatOwnsThem)
{
    ScriptAppearanceTest::App app;
    RKScriptStandardObjects standard;
    app.SetStandardObjectSet(&standard);
    standard.CreateObjects();
    standard.InitialiseAll();
    auto* asking = new ScriptAppearanceTest::Scripted(1, nullptr);
    RKScriptObject* prototype = app.table->GetPrototype(20, asking);
    ASSERT_NE(prototype, nullptr);
    const RKScriptHandle handle = prototype->GetHandle();
    ASSERT_NE(handle, 0u);
    asking->ClearProperties();
    delete asking;
    SweepScriptObjectsKeepingPrototypes(standard);
    EXPECT_EQ(standard.GetObjectTable()->FromHandle(handle), prototype);
    EXPECT_EQ(app.table->GetPrototype(20, nullptr), prototype);
    app.table.reset();
    standard.Release();
    app.SetStandardObjectSet(nullptr);
}

TEST_F(ScriptAppearance, GetAppearanceNamesLooksWithoutRegardToCase)
{
    Run("n = obj.GetAppearance() != null; o = obj.GetAppearance('mouse over') != null;"
        "p = obj.GetAppearance('Mouse Press') == null; q = obj.GetAppearance('anything') != null;");
    EXPECT_EQ(Var("n"), "true");
    EXPECT_EQ(Var("o"), "true");
    EXPECT_EQ(Var("p"), "true"); // no look 3
    EXPECT_EQ(Var("q"), "true");
    for (auto [name, index] : {std::pair{"Mouse Over", 2}, {"MOUSE PRESS", 3}, {"disabled", 4}, {"Normal", 1}, {"", 1}})
        EXPECT_EQ(PLXScriptAppearanceObject::LookIndexOf(name), index) << name;
    // Look 2 shares look 1's background until it has its own: both change.
    Run("d = new Object(); d.colour = '#00ff00'; obj.GetAppearance('Mouse Over').SetBackground(d);");
    auto over = Drawable<IRKGfxBackground>(100, IID_IRKGfxBackground, 2);
    auto normal = Drawable<IRKGfxBackground>(100, IID_IRKGfxBackground, 1);
    ASSERT_TRUE(over && normal);
    RKInterfacePtr<IRKGfxFill> a, b;
    over->GetFill(a);
    normal->GetFill(b);
    RKInterfacePtr<IRKGfxFillColour> ca, cb;
    a->QueryInterface(IID_IRKGfxFillColour, ca.GetVoidAddressOf());
    b->QueryInterface(IID_IRKGfxFillColour, cb.GetVoidAddressOf());
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->GetColour(), 0x0000FF00u);
    EXPECT_EQ(cb->GetColour(), 0x0000FF00u);
}

TEST_F(ScriptAppearance, BackgroundDescriptions)
{
    struct Case {
        const char* script;
        int32_t shape;    // -1: a colour fill
        int32_t opacity;
        uint32_t colour;  // colour fill's, or the first gradient colour
        int32_t position; // last gradient position, -1 unchecked
    } cases[] = {
        {"d.transparency = 100;", -1, 255, 0x0000FF, -1},
        {"d.transparency = 0;", -1, 0, 0x0000FF, -1},
        {"d.transparency = 'x';", -1, 0, 0x0000FF, -1}, // NaN: the low end
        {"d.colour = 'nothing';", -1, 255, 0, -1},
        {"d.colour = 255;", -1, 255, 255, -1},
        {"d.style = 'radial';", 3, 255, 0, -1},
        {"d.style = 'Concentric'; d.colour = new Array('#102030');", 7, 255, 0x302010, 255},
        {"d.style = 'linear'; d.colour = new Array('red', 'blue', 'green');", 0, 255, 0x0000FF, 255},
        {"d.style = 'spiral'; l = new Object(); l.length = 100000; d.colour = l;", 4, 255, 0, 255}, // 256 read
        {"d.style = 'spiral2'; l = new Object(); l.length = 1e12; d.colour = l;", 5, 255, 0, -1},
        {"d.style = 'centre'; l = new Object(); l.length = -3; d.colour = l;", 1, 255, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Run(std::string("a = obj.GetAppearance(); s = new Object(); s.style = 'solid'; s.colour = '#ff0000';"
                        "s.transparency = 100;"
                        "a.SetBackground(s); d = new Object();") +
            c.script + " a.SetBackground(d);");
        EXPECT_EQ(errors, "");
        auto bg = Drawable<IRKGfxBackground>(100, IID_IRKGfxBackground);
        ASSERT_TRUE(bg);
        RKInterfacePtr<IRKGfxFill> f;
        bg->GetFill(f);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetOpacity(), c.opacity);
        RKInterfacePtr<IRKGfxFillColour> colour;
        RKInterfacePtr<IRKGfxFillGraduated> gradient;
        f->QueryInterface(IID_IRKGfxFillColour, colour.GetVoidAddressOf());
        f->QueryInterface(IID_IRKGfxFillGraduated, gradient.GetVoidAddressOf());
        if (c.shape < 0) {
            ASSERT_TRUE(colour);
            EXPECT_EQ(colour->GetColour(), c.colour);
            continue;
        }
        ASSERT_TRUE(gradient);
        EXPECT_EQ(gradient->GetShape(), c.shape);
        RKFloatPoint centre;
        gradient->GetCentre(centre);
        EXPECT_FLOAT_EQ(centre.x, 50.0f);
        EXPECT_FLOAT_EQ(centre.y, 50.0f);
        const uint32_t* colours = nullptr;
        const int32_t* positions = nullptr;
        int32_t n = 0, m = 0;
        gradient->GetColours(&colours, &n);
        gradient->GetPositions(&positions, &m);
        if (c.position >= 0) {
            ASSERT_GT(n, 0);
            ASSERT_LE(n, 256);
            EXPECT_EQ(colours[0], c.colour);
            EXPECT_EQ(positions[n - 1], c.position);
        }
    }
    // A colour list that is no object is the script's error, not a crash.
    Run("a = obj.GetAppearance(); d = new Object(); d.style = 'linear'; d.colour = 5; a.SetBackground(d); after = 1;");
    EXPECT_NE(errors, "");
    EXPECT_EQ(Var("after"), "<none>");
}

TEST_F(ScriptAppearance, EmptyDescriptionOnAnEmptyBackgroundOnlySetsTheLayer)
{
    // A look without a background: the call makes the drawable, sets no fill.
    Look(1)->RemoveGfxObject(100, false, false);
    Run("a = obj.GetAppearance(); a.SetBackground(new Object()); a.SetBackground(5);");
    auto bg = Drawable<IRKGfxBackground>(100, IID_IRKGfxBackground);
    ASSERT_TRUE(bg);
    EXPECT_EQ(Layer(100), 200);
}

TEST_F(ScriptAppearance, EffectDrawablesGetTheirSettingsAndLayers)
{
    Run("a = obj.GetAppearance(); a.SetBorder('RAISED'); a.SetFlare(); a.SetShadow(0, 0, 150); a.SetBlur();"
        "a.SetAlpha('Circle', 10, 90); a.SetTexture('metal');");
    PLXRecordingDrawable* border = EffectOf(101);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->style, 100);
    EXPECT_FLOAT_EQ(border->x, 0.0f);
    EXPECT_EQ(border->alpha, 0);
    EXPECT_EQ(border->edges, 15u);
    EXPECT_EQ(Layer(101), 80);
    PLXRecordingDrawable* flare = EffectOf(103);
    ASSERT_NE(flare, nullptr);
    EXPECT_FLOAT_EQ(flare->x, 3.0f);
    EXPECT_FLOAT_EQ(flare->y, 3.0f);
    EXPECT_EQ(flare->alpha, 127);
    EXPECT_EQ(flare->colour, 0u);
    EXPECT_EQ(flare->softness, 3);
    EXPECT_EQ(Layer(103), 50);
    PLXRecordingDrawable* shadow = EffectOf(102);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->alpha, 0); // 150 clamped to 100
    EXPECT_EQ(shadow->softness, 2);
    EXPECT_EQ(Layer(102), 40);
    PLXRecordingDrawable* blur = EffectOf(117);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->passes, 2);
    EXPECT_EQ(Layer(117), 75);
    PLXRecordingDrawable* alpha = EffectOf(108);
    ASSERT_NE(alpha, nullptr);
    ASSERT_TRUE(alpha->fill);
    RKInterfacePtr<IRKGfxFillAlphaEffect> effect;
    alpha->fill->QueryInterface(IID_IRKGfxFillAlphaEffect, effect.GetVoidAddressOf());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetParameter(), 6);
    int32_t start = 0, end = 0;
    effect->GetParameterPair(start, end);
    EXPECT_EQ(start, 25);
    EXPECT_EQ(end, 229);
    EXPECT_EQ(Layer(108), 60);
    // One argument: the texture is made, nothing set.
    PLXRecordingDrawable* texture = EffectOf(109);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->calls.empty());
    Run("a = obj.GetAppearance(); a.SetTexture('metal', true); b = obj.GetAppearance(); b.SetTexture(35, false);");
    EXPECT_FLOAT_EQ(texture->relief, 3.5f);
    Run("obj.SetTexture('metal', true);");
    EXPECT_FLOAT_EQ(texture->relief, -1.5f);
    // NaN, huge and text arguments are taken as the conversions give them.
    Run("a = obj.GetAppearance(); a.SetFlare(0/0, 1e300, 'x', [], 1e12); a.SetShadow('a', 'b', -1e9, null, -5);");
    EXPECT_GE(EffectOf(103)->softness, 0);
    EXPECT_LE(EffectOf(103)->softness, 5);
    EXPECT_EQ(EffectOf(102)->alpha, 255);
    EXPECT_EQ(EffectOf(102)->softness, 0);
}

TEST_F(ScriptAppearance, ButtonFaceDefaultsAndRemovalShowsTheBase)
{
    Run("a = obj.GetAppearance(); a.SetBtnColour();");
    PLXRecordingDrawable* edge = EffectOf(106);
    PLXRecordingDrawable* outline = EffectOf(107);
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(outline, nullptr);
    EXPECT_FLOAT_EQ(edge->x, 5.0f);
    EXPECT_EQ(edge->alpha, 191);
    EXPECT_EQ(edge->style, 100);
    EXPECT_EQ(edge->colour, 0xFFFFFFu);
    EXPECT_EQ(edge->colour2, 0u);
    EXPECT_EQ(outline->style, 1);
    EXPECT_FLOAT_EQ(outline->x, 1.0f);
    EXPECT_EQ(outline->alpha, 255);
    auto face = Drawable<IRKGfxBackground>(105, IID_IRKGfxBackground);
    ASSERT_TRUE(face);
    RKInterfacePtr<IRKGfxFillColour> colour;
    face->GetColourFill(colour);
    EXPECT_EQ(colour->GetColour(), 0xC0C0C0u);
    EXPECT_EQ(Layer(105), 190);
    EXPECT_EQ(Layer(106), 85);
    EXPECT_EQ(Layer(107), 84);
    // Without the outline the edge keeps its width and 107 is untouched.
    Run("a = obj.GetAppearance(); a.SetBtnColour('#000000', '#ffffff', '#000000', 2, 50, false);");
    EXPECT_FLOAT_EQ(edge->x, 2.0f);
    EXPECT_EQ(edge->alpha, 127);
    EXPECT_FLOAT_EQ(outline->x, 1.0f);
    Run("a = obj.GetAppearance(); a.RemoveBtnColour(); a.SetBlur(); a.RemoveBlur();");
    EXPECT_FALSE(Drawable<IRKGfxBackground>(105, IID_IRKGfxBackground));
    EXPECT_EQ(EffectOf(106), nullptr);
    EXPECT_EQ(EffectOf(107), nullptr);
    EXPECT_EQ(EffectOf(117), nullptr);

    // Look 2 given its own flare, then the flare removed: look 1's shows again.
    Run("obj.SetFlare(4, 4); b = obj.GetAppearance('mouse over'); b.SetFlare(9, 9);");
    PLXRecordingDrawable* base = EffectOf(103, 1);
    ASSERT_NE(EffectOf(103, 2), nullptr);
    EXPECT_NE(EffectOf(103, 2), base);
    Run("b = obj.GetAppearance('mouse over'); b.RemoveFlare();");
    EXPECT_EQ(EffectOf(103, 2), base);
}

// The drawables an object session makes for the elements of its looks: id,
// drawable kind, layer, size source and settings, the page zoom and the
// owner's scale factor, button faces by look number, and the display
// blur. Kinds without drawing are stood in by recording drawables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXAlphaElement.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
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
#include "PLXCommon/Appearance/PLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXShadowElement.h"
#include "PLXCommon/Appearance/PLXTextureElement.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXRecordingDrawables.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXTestWhitePage.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "vanim/IRKVAMoviePlayer.h"
#include "vanim/RKVALibrary.h"
#include "vanim/RKVAMovie.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/IRKGfxVectorAnim.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace SetDrawablesTest {

class Owner : public PLXObjectGraphicsOwner {
public:
    // Frames at the top level stay direct until something raises the quality.
    explicit Owner(RKFloatRect r) : rect(r) {}
    void GetGraphicsRect(RKFloatRect& r, RKFloatPoint& c) override
    {
        r = rect;
        c.Set((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    int32_t GetGraphicsObjectType() override { return 14; }
    PLXScriptGlobalObject* GetResourceVariableScope() override { return scope; }
    RKFloatRect rect;
    PLXScriptGlobalObject* scope = nullptr;
};

// A movie player that finishes after a given number of steps, each 40 ms on.
// The drawable that shows the player.
class MovieView : public RKGfxObject, public virtual IRKGfxVectorAnim {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKGfxVectorAnim)
            return Answer(static_cast<IRKGfxVectorAnim*>(this), out);
        return RKGfxObject::QueryInterface(iid, out);
    }
    void SetMovie(IRKUnknown* p) override { player = p; }
    void InvalidateRegion(const RKGfxRegion&) override {}
    void SetContained(bool) override {}
    IRKUnknown* player = nullptr;

protected:
    void DrawRect(IRKGfxDrawTarget*, const RKGfxTransformChain&, const RKRect&, int32_t) override {}
};

IRKUnknown* MakeView(void*)
{
    return static_cast<IRKGfxObject*>(new MovieView);
}
const RKClassTableEntry kMovieClasses[] = {
    {&CLSID_RKGfxVectorAnim, MakeView}, {nullptr, nullptr}};


class App : public PLXTestApp {
public:
    PLXImageManager* GetImageManager() override { return images.Get(); }
    RKInterfacePtr<PLXImageManager> images;
};

// A playable movie.

class SetDrawables : public ::testing::Test {
protected:
    static constexpr int32_t kW = 120, kH = 90;

    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(app);
        // The last library registered is asked first: the stand-ins win.
        if (recording) {
            RKInterfacePtr<IRKLibraryEntryPoint> stand, movies, va;
            va.Attach(RKGetVALibraryEntryPoint());
            app.RegisterLibrary(va.Get());
            stand.Attach(PLXMakeRecordingDrawables());
            app.RegisterLibrary(stand.Get());
            movies.Attach(new RKLibraryEntryPoint(kMovieClasses, -1));
            app.RegisterLibrary(movies.Get());
        }
        PLXAppearanceClasses::Register();
        RKSysUseVirtualClock(true, 1000);
        ASSERT_NO_FATAL_FAILURE(PLXTestOpenWhitePage("PLXSetDrawablesTest", "Sets", kW, kH, window, page));
    }
    void TearDown() override
    {
        if (session)
            session->Detach();
        session.Release();
        if (page)
            page->Close();
        page.Release();
        if (window)
            RKSysDestroyWindow(window);
        RKSysUseVirtualClock(false);
    }
    PLXObjectGraphicsSession* Attach(const std::vector<PLXGraphicalAppearance*>& looks)
    {
        RKInterfacePtr<IPLXObjectGraphicsSession> s;
        EXPECT_TRUE(app.CreateObjectGraphicsSession(&owner, page.Get(), nullptr, s));
        session = s;
        auto* o = dynamic_cast<PLXObjectGraphicsSession*>(s.Get());
        for (PLXGraphicalAppearance* l : looks)
            o->ApplyAppearanceElements(l);
        o->Attach();
        o->SelectSet(1);
        return o;
    }
    PLXObjectGraphicsSession* Session() { return dynamic_cast<PLXObjectGraphicsSession*>(session.Get()); }
    IRKGfxObject* Find(int32_t id, int32_t look = 1)
    {
        RKInterfacePtr<IRKGfxObject> d;
        PLXObjectAppearanceContext* c = Session()->GetObjectContext()->GetAppearanceContext(look);
        return c && c->FindGfxObject(id, d) ? d.Get() : nullptr;
    }
    PLXRecordingDrawable* Recorded(int32_t id, int32_t look = 1)
    {
        return dynamic_cast<PLXRecordingDrawable*>(Find(id, look));
    }
    int32_t Layer(int32_t id, int32_t look = 1)
    {
        auto* d = dynamic_cast<RKGfxObject*>(Find(id, look));
        return d ? d->GetDepth() : -1;
    }
    static std::unique_ptr<PLXGraphicalAppearance> Look(int32_t id, int32_t parent,
                                                        std::vector<PLXAppearanceElement*> elements)
    {
        auto look = std::make_unique<PLXGraphicalAppearance>(id, parent);
        for (PLXAppearanceElement* e : elements)
            look->AddElement(e);
        return look;
    }

    bool recording = true;
    App app;
    Owner owner{RKFloatRect(20, 20, 80, 70)};
    uint32_t window = 0;
    RKInterfacePtr<PLXPageGraphicsSession> page;
    RKInterfacePtr<IPLXObjectGraphicsSession> session;
};

class WithoutDrawables : public SetDrawables {
protected:
    void SetUp() override
    {
        recording = false;
        SetDrawables::SetUp();
    }
};

PLXShadowElement* Shadow(int32_t direction, int16_t distance)
{
    auto* e = new PLXShadowElement;
    e->direction = direction;
    e->distance = distance;
    return e;
}


TEST_F(SetDrawables, EachElementGetsItsDrawableIdLayerAndSizeSource)
{
    auto* border = new PLXBorderAppearance;
    border->style = PLXBorderAppearance::kDouble, border->width = 3, border->secondSize = 2;
    border->colour = 0x123456, border->secondColour = 0x654321, border->bevelAlpha = 77, border->edges = 5;
    auto* alpha = new PLXAlphaElement;
    alpha->kind = 3, alpha->startLevel = 10, alpha->endLevel = 200;
    auto* texture = new PLXTextureElement;
    texture->depth = 15, texture->invert = 1;
    auto* flare = new PLXFlareElement; // 50 % transparent, size 3
    auto* blur = new PLXBlurElement;   // 5, 5, 2 passes
    auto* image = new PLXImageAppearance;
    auto look = Look(1, 0, {border, alpha, texture, Shadow(2, 10), flare, blur, image});
    PLXObjectGraphicsSession* s = Attach({look.get()});
    PLXObjectContext* context = s->GetObjectContext();
    ASSERT_NE(context, nullptr);
    EXPECT_GT(context->GetQualityMode(), 0);
    auto* outer = static_cast<IRKGfxGetObjectSize*>(context);
    struct Case {
        int32_t id;
        const char* kind;
        int32_t layer;
        bool outer;
    } cases[] = {{101, "border", 80, false}, {108, "alpha", 60, false}, {109, "texture", 90, false},
                 {102, "shadow", 40, true},  {103, "flare", 50, true},  {117, "blur", 75, true},
                 {104, "image", 180, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        PLXRecordingDrawable* d = Recorded(c.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->made, c.kind);
        EXPECT_EQ(Layer(c.id), c.layer);
        EXPECT_EQ(d->sizeSource == outer, c.outer);
    }
    PLXRecordingDrawable* b = Recorded(101);
    EXPECT_EQ(b->style, 2);
    EXPECT_FLOAT_EQ(b->x, 3.0f);
    EXPECT_FLOAT_EQ(b->y, 2.0f);
    EXPECT_EQ(b->colour, 0x123456u);
    EXPECT_EQ(b->colour2, 0x654321u);
    EXPECT_EQ(b->alpha, 77);
    EXPECT_EQ(b->edges, 5u);
    // The mask is an alpha-effect fill with the kind and both levels.
    auto effect = RKInterfacePtr<IRKGfxFillAlphaEffect>();
    ASSERT_TRUE(Recorded(108)->fill);
    ASSERT_TRUE(Recorded(108)->fill.QueryInto(IID_IRKGfxFillAlphaEffect, effect));
    int32_t first = 0, second = 0;
    effect->GetParameterPair(first, second);
    EXPECT_EQ(effect->GetParameter(), 3);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 200);
    EXPECT_FLOAT_EQ(Recorded(109)->relief, -1.5f);
    PLXRecordingDrawable* sh = Recorded(102);
    EXPECT_EQ(sh->alpha, 255 - 75 * 255 / 100);
    EXPECT_EQ(sh->softness, 2);
    EXPECT_FLOAT_EQ(sh->x, 10.0f);
    EXPECT_FLOAT_EQ(sh->y, 10.0f);
    PLXRecordingDrawable* f = Recorded(103);
    EXPECT_EQ(f->alpha, 128);
    EXPECT_EQ(f->colour, 0x00FFFFu);
    EXPECT_FLOAT_EQ(f->x, 3.0f);
    PLXRecordingDrawable* bl = Recorded(117);
    EXPECT_FLOAT_EQ(bl->x, 5.0f);
    EXPECT_EQ(bl->passes, 2);
    // No background element: no drawable of id 100.
    EXPECT_EQ(Find(100), nullptr);
}

TEST_F(SetDrawables, ShadowOffsetsFollowDirectionZoomAndScale)
{
    struct Case {
        int32_t direction;
        float zoom;
        float factor;
        float x, y;
    } cases[] = {
        {0, 1.0f, 1.0f, -5, -5}, {1, 1.0f, 1.0f, 5, -5}, {2, 1.0f, 1.0f, 5, 5},
        {3, 1.0f, 1.0f, -5, 5},  {3, 2.0f, 1.0f, -10, 10}, {1, 2.0f, 3.0f, 30, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction * 100 + int(c.zoom * 10) + int(c.factor));
        page->SetZoom(1.0f, 1.0f, 0, false, false);
        auto look = Look(1, 0, {Shadow(c.direction, 5)});
        PLXObjectGraphicsSession* s = Attach({look.get()});
        // A zoom change re-applies the shadow at once.
        page->SetZoom(c.zoom, c.zoom, 1, false, false);
        if (c.factor != 1.0f)
            s->RefreshScaledSets(c.factor);
        ASSERT_NE(Recorded(102), nullptr);
        EXPECT_FLOAT_EQ(Recorded(102)->x, c.x);
        EXPECT_FLOAT_EQ(Recorded(102)->y, c.y);
        s->Detach();
    }
}

TEST_F(SetDrawables, ScaleFactorMultipliesBorderFlareAndBlurSizes)
{
    auto* thin = new PLXBorderAppearance;
    thin->width = 0, thin->secondSize = 4;
    auto* flare = new PLXFlareElement;
    flare->size = 4;
    auto* blur = new PLXBlurElement;
    blur->horizontal = 2, blur->vertical = 6;
    auto look = Look(1, 0, {thin, flare, blur});
    PLXObjectGraphicsSession* s = Attach({look.get()});
    struct Case {
        float factor;
        float width, second, flare, blurX, blurY;
    } cases[] = {{1.0f, 1, 4, 4, 2, 6}, {2.0f, 1, 8, 8, 4, 12}, {0.5f, 1, 2, 2, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        s->RefreshScaledSets(c.factor);
        EXPECT_FLOAT_EQ(Recorded(101)->x, c.width); // kept at least 1
        EXPECT_FLOAT_EQ(Recorded(101)->y, c.second);
        EXPECT_FLOAT_EQ(Recorded(103)->x, c.flare);
        EXPECT_FLOAT_EQ(Recorded(103)->y, c.flare);
        EXPECT_FLOAT_EQ(Recorded(117)->x, c.blurX);
        EXPECT_FLOAT_EQ(Recorded(117)->y, c.blurY);
    }
}

TEST_F(SetDrawables, BlurOfNothingRemovesTheInheritedBlur)
{
    auto* none = new PLXBlurElement;
    none->horizontal = 0, none->vertical = 0;
    auto normal = Look(1, 0, {new PLXBlurElement});
    auto over = Look(2, 1, {none});
    auto pressed = Look(3, 1, {});
    Attach({normal.get(), over.get(), pressed.get()});
    EXPECT_NE(Recorded(117, 1), nullptr);
    EXPECT_EQ(Find(117, 2), nullptr);
    EXPECT_EQ(Find(117, 3), Find(117, 1)); // shared where nothing overrides it
}

TEST_F(SetDrawables, AVideoMaskThatCannotOpenMakesNothing)
{
    auto* mask = new PLXAlphaElement;
    mask->kind = PLXAlphaElement::kFromResource;
    mask->source.SetFileName("missing.avi", -1);
    auto look = Look(1, 0, {mask});
    Attach({look.get()});
    EXPECT_EQ(Find(108), nullptr);
}

TEST_F(SetDrawables, ButtonFacesByLookNumberAndKind)
{
    struct Case {
        int32_t kind;
        int32_t look;     // the face is stored in look 1; the others inherit it
        bool face;        // a face is made at all
        bool gradient;    // 105 is a gradient rather than a solid colour
        bool edge;        // 106 made
        int32_t angle;
        uint32_t middle;  // the gradient's second stop, or the solid colour
    } cases[] = {
        {0, 1, true, false, true, 0, 0x204080},
        {0, 2, false, false, false, 0, 0},     // look 2 never takes a flat face
        {0, 5, true, false, true, 0, 0x204080},
        {2, 1, true, true, false, 0, 0x204080},
        {2, 5, true, true, true, 180, 0x1A3469},  // 0.825 a channel
        {2, 2, true, true, true, 0, 0x204080},
        {1, 6, true, true, true, 180, 0x1D3A75},  // 0.92 a channel
        {3, 1, true, true, false, 0, 0x204080},   // no theme service: generated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.look);
        auto* face = new PLXButtonAppearanceElement;
        face->kind = c.kind, face->faceColour = 0x204080, face->secondColour = 0xC8C8C8, face->edgeColour = 0x102030;
        face->borderWidth = 2, face->edgeFlag = 1;
        auto normal = Look(1, 0, {face});
        std::vector<std::unique_ptr<PLXGraphicalAppearance>> looks;
        looks.push_back(std::move(normal));
        if (c.look != 1)
            looks.push_back(Look(c.look, 1, {}));
        std::vector<PLXGraphicalAppearance*> raw;
        for (auto& l : looks)
            raw.push_back(l.get());
        PLXObjectGraphicsSession* s = Attach(raw);
        IRKGfxObject* d = Find(105, c.look);
        // Look 1's face is inherited where the look makes none of its own.
        const bool own = c.look == 1 || d != Find(105, 1);
        EXPECT_EQ(own, c.face);
        if (!c.face) {
            s->Detach();
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Layer(105, c.look), 190);
        RKInterfacePtr<IRKGfxBackground> background;
        ASSERT_TRUE(d->QueryInterface(IID_IRKGfxBackground, background.GetVoidAddressOf()));
        RKInterfacePtr<IRKGfxFill> fill;
        background->GetFill(fill);
        ASSERT_TRUE(fill);
        RKInterfacePtr<IRKGfxFillGraduated> gradient;
        RKInterfacePtr<IRKGfxFillColour> solid;
        EXPECT_EQ(fill.QueryInto(IID_IRKGfxFillGraduated, gradient), c.gradient);
        if (gradient) {
            const uint32_t* colours = nullptr;
            int32_t n = 0;
            gradient->GetColours(&colours, &n);
            ASSERT_GE(n, 3);
            EXPECT_EQ(n, c.kind == 2 ? 3 : 4);
            EXPECT_EQ(colours[1], c.middle);
            EXPECT_EQ(gradient->GetAngle(), c.angle);
        } else {
            ASSERT_TRUE(fill.QueryInto(IID_IRKGfxFillColour, solid));
            EXPECT_EQ(solid->GetColour(), c.middle);
        }
        PLXRecordingDrawable* edge = Recorded(106, c.look);
        EXPECT_EQ(edge != nullptr && (c.look == 1 || edge != Recorded(106, 1)), c.edge);
        if (c.edge && edge) {
            EXPECT_EQ(Layer(106, c.look), 85);
        }
        ASSERT_NE(Recorded(107, c.look), nullptr);
        EXPECT_EQ(Layer(107, c.look), 84);
        EXPECT_EQ(Recorded(107, c.look)->colour, 0x102030u);
        s->Detach();
    }
}

TEST_F(SetDrawables, PressedEdgeTakesTheScaledSecondColour)
{
    auto* face = new PLXButtonAppearanceElement;
    face->kind = 2, face->secondColour = 0x00C8C8C8;
    auto normal = Look(1, 0, {face});
    auto pressed = Look(2, 1, {});
    Attach({normal.get(), pressed.get()});
    PLXRecordingDrawable* edge = Recorded(106, 2);
    ASSERT_NE(edge, nullptr);
    // 200 scaled by 0.9, 0.695 and 0.7 a channel, low byte first.
    EXPECT_EQ(edge->colour, uint32_t(180 | (139 << 8) | (140 << 16)));
    EXPECT_FLOAT_EQ(edge->x, 3.1f);
    EXPECT_FLOAT_EQ(edge->y, 3.0f);
}

TEST_F(SetDrawables, DisplayBlurComesAndGoesWithTheDisplayData)
{
    auto look = Look(1, 0, {new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, 0xFF, 0, 0)});
    PLXObjectGraphicsSession* s = Attach({look.get()});
    EXPECT_EQ(s->GetObjectContext()->GetQualityMode(), 0);
    EXPECT_EQ(s->GetDisplayBlur(), nullptr);
    struct Case {
        int32_t x, y, passes;
        float zoom;
        bool shown;
        float wantX, wantY;
    } cases[] = {
        {4, 2, 3, 1.0f, true, 4, 2}, {0, 0, 3, 1.0f, false, 0, 0}, {0, 6, 1, 2.0f, true, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.y);
        page->SetZoom(c.zoom, c.zoom, c.zoom == 1.0f ? 0 : 1, false, false);
        PLXDisplayData d;
        d.SetBlurX(c.x);
        d.SetBlurY(c.y);
        d.BlurMode() = c.passes;
        d.Flags() |= PLXDisplayData::kBlurMode;
        s->SetDisplayData(d);
        auto* blur = dynamic_cast<PLXRecordingDrawable*>(s->GetDisplayBlur());
        EXPECT_EQ(blur != nullptr, c.shown);
        if (!blur)
            continue;
        EXPECT_EQ(blur->made, "blur");
        EXPECT_EQ(blur->GetTag(), 118);
        EXPECT_EQ(blur->GetDepth(), 74);
        EXPECT_EQ(blur->GetHideCount(), 0);
        EXPECT_FLOAT_EQ(blur->x, c.wantX);
        EXPECT_FLOAT_EQ(blur->y, c.wantY);
        EXPECT_EQ(blur->passes, c.passes);
        EXPECT_GT(s->GetObjectContext()->GetQualityMode(), 0);
    }
}

TEST_F(WithoutDrawables, LooksStillDrawWhenEffectKindsCannotBeMade)
{
    auto* border = new PLXBorderAppearance;
    auto look = Look(1, 0, {new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, 0x0000FF, 0, 0), border,
                            Shadow(2, 4), new PLXFlareElement, new PLXBlurElement, new PLXTextureElement});
    PLXObjectGraphicsSession* s = Attach({look.get()});
    for (int32_t id : {101, 102, 103, 109, 117})
        EXPECT_NE(Find(id), nullptr) << id << " is made by the drawables module";
    ASSERT_NE(Find(100), nullptr);
    page->Update(false);
    uint32_t inside = 0, outside = 0;
    RKSysWindowAccess::With(window, [&](RKSysWindow& w) {
        inside = w.store[size_t(40) * size_t(w.storeWidth) + 50] & 0xFFFFFFu;
        outside = w.store[size_t(10) * size_t(w.storeWidth) + 10] & 0xFFFFFFu;
    });
    // The object's colour, softened a little by the look's blur.
    EXPECT_GE(inside >> 16, 0xF0u) << std::hex << inside;
    EXPECT_LE(inside & 0xFFFF, 0x1010u) << std::hex << inside;
    EXPECT_EQ(outside, 0xFFFFFFu);
    s->Detach();
}

TEST_F(SetDrawables, TextMoviePlaysOverTheObjectUntilItEnds)
{
    auto look = Look(1, 0, {new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, 0xFF, 0, 0)});
    PLXObjectGraphicsSession* s = Attach({look.get()});
    EXPECT_FALSE(s->StartTextMovie(nullptr));
    // Three frames at 25 a second, the player stopped in the last.
    RKInterfacePtr<RKVAMovie> movie;
    movie.Attach(new RKVAMovie);
    for (int i = 0; i < 3; ++i)
        movie->AddCell();
    movie->GetCellAt(2)->AddStop(nullptr);
    ASSERT_TRUE(s->StartTextMovie(movie.Get()));
    EXPECT_TRUE(s->IsTextMovieRunning());
    // In the object's base look, under its id and layer, shown, tied to the player.
    RKInterfacePtr<IRKGfxObject> d;
    ASSERT_TRUE(s->GetObjectContext()->GetAppearanceContext(0)->FindGfxObject(112, d));
    auto* view = dynamic_cast<MovieView*>(d.Get());
    ASSERT_NE(view, nullptr);
    auto player = RKQueryInterface<IRKVAMoviePlayer>(view->player, IID_IRKVAMoviePlayer);
    ASSERT_TRUE(player); // read after the session lets it go
    EXPECT_EQ(player->GetMovie().Get(), static_cast<IRKVAMovie*>(movie.Get()));
    EXPECT_EQ(view->GetDepth(), 100);
    EXPECT_EQ(view->GetHideCount(), 0);
    struct Step {
        uint32_t time;
        bool running;
        uint32_t next;
    } steps[] = {{1000, true, 1040}, {1040, true, 1080}, {1080, true, 1080}, {1120, false, uint32_t(-1)},
                 {1160, false, uint32_t(-1)}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.time);
        uint32_t next = 0;
        EXPECT_EQ(s->UpdateTextMovie(st.time, next), st.running);
        EXPECT_EQ(next, st.next);
    }
    // Ended: the player closed, holding nothing.
    EXPECT_FALSE(player->GetMovie());
    movie->Dispose();
    EXPECT_FALSE(s->IsTextMovieRunning());
    EXPECT_FALSE(s->GetObjectContext()->GetAppearanceContext(0)->FindGfxObject(112, d));
}

TEST_F(SetDrawables, ImageAndTexturePicturesComeFromTheImageCache)
{
    app.images.Attach(new PLXImageManager);
    PLXImageKindConstructor before = PLXImageManager::SetKindConstructor(PLXImageKind::External, &PLXMakeRecordingPicture);
    auto* texture = new PLXTextureElement;
    texture->image.SetFileName("grain.bmp", -1);
    texture->imageFlag = 0;
    auto* image = new PLXImageAppearance;
    image->image.SetFileName("photo.bmp", -1);
    auto* missing = new PLXImageAppearance;
    missing->image.SetFileName("notes.txt", -1); // no picture kind for it
    auto look = Look(1, 0, {texture, image});
    auto other = Look(2, 0, {missing});
    Attach({look.get(), other.get()});
    auto expected = [&](const char* name) {
        PLXResourceIdentifier id;
        id.SetFileName(name, -1);
        RKInterfacePtr<IRKGfxImage> cached = app.images->GetImage(id, PLXImageRequest(), page->GetGfxSession().Get());
        RKInterfacePtr<IRKGfxBitmapImage> bitmap;
        cached.QueryInto(IID_IRKGfxBitmapImage, bitmap);
        return bitmap.Get();
    };
    ASSERT_NE(Recorded(109), nullptr);
    ASSERT_NE(Recorded(104), nullptr);
    EXPECT_EQ(Recorded(109)->picture, expected("grain.bmp"));
    EXPECT_EQ(Recorded(109)->flag, 0);
    EXPECT_EQ(Recorded(104)->picture, expected("photo.bmp"));
    EXPECT_NE(Recorded(104)->picture, Recorded(109)->picture);
    ASSERT_NE(Recorded(104, 2), nullptr);
    EXPECT_EQ(Recorded(104, 2)->picture, nullptr);
    Session()->Detach();
    PLXImageManager::SetKindConstructor(PLXImageKind::External, before);
    app.images.Release();
}

TEST_F(SetDrawables, VariableBoundImageFollowsItsVariable)
{
    app.images.Attach(new PLXImageManager);
    PLXImageKindConstructor before = PLXImageManager::SetKindConstructor(PLXImageKind::External, &PLXMakeRecordingPicture);
    auto scope = std::make_unique<PLXScriptGlobalObject>();
    scope->DefineVariable(RKString("pic"), RKScriptValue("photo"));
    scope->DefineVariable(RKString("other"), RKScriptValue("grain"));
    owner.scope = scope.get();
    auto* first = new PLXImageAppearance;
    first->image.SetFileName("<pic>.bmp", -1);
    auto* second = new PLXImageAppearance;
    second->image.SetFileName("<other>.bmp", -1);
    auto look = Look(1, 0, {first});
    auto other = Look(2, 0, {second});
    Attach({look.get(), other.get()});
    auto cached = [&](const char* name) {
        PLXResourceIdentifier id;
        id.SetFileName(name, -1);
        RKInterfacePtr<IRKGfxImage> image = app.images->GetImage(id, PLXImageRequest(), page->GetGfxSession().Get());
        RKInterfacePtr<IRKGfxBitmapImage> bitmap;
        image.QueryInto(IID_IRKGfxBitmapImage, bitmap);
        return bitmap.Get();
    };
    auto shown = [&](int32_t set) {
        PLXRecordingDrawable* d = Recorded(104, set);
        return d ? d->picture : nullptr;
    };
    ASSERT_NE(shown(1), nullptr);
    EXPECT_EQ(shown(1), cached("photo.bmp"));
    EXPECT_EQ(shown(2), cached("grain.bmp"));
    // Only the set whose name used the variable follows it.
    scope->Put(RKString("pic"), RKScriptValue("grain"));
    EXPECT_EQ(shown(1), cached("grain.bmp"));
    scope->Put(RKString("other"), RKScriptValue("photo"));
    EXPECT_EQ(shown(2), cached("photo.bmp"));
    EXPECT_EQ(shown(1), cached("grain.bmp"));
    // Once detached the session hears no more.
    Session()->Detach();
    scope->Put(RKString("pic"), RKScriptValue("photo"));
    scope->ClearProperties();
    PLXImageManager::SetKindConstructor(PLXImageKind::External, before);
    app.images.Release();
}

TEST_F(SetDrawables, TheMaskStyleTakesItsOutlineFromTheImageCache)
{
    app.images.Attach(new PLXImageManager);
    PLXImageKindConstructor before = PLXImageManager::SetKindConstructor(PLXImageKind::Vector, &PLXMakeRecordingVector);
    struct {
        int32_t style;
        const char* shape;
        uint32_t type;
        bool outlined;
    } cases[] = {
        {PLXBorderAppearance::kMask, "outline.plv", 20, true},
        {PLXBorderAppearance::kMask, "outline.wmf", 3, true}, // its vector file beside it
        {PLXBorderAppearance::kMask, "", 20, false},        // no shape named
        {PLXBorderAppearance::kMask, "notes.txt", 1, false}, // no vector picture
        {PLXBorderAppearance::kDouble, "outline.plv", 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        auto* border = new PLXBorderAppearance;
        border->style = c.style, border->width = 2;
        if (*c.shape) {
            border->shapeName.SetFileName(c.shape, -1);
            border->shapeName.SetType(PLXResourceType(c.type));
        }
        auto look = Look(1, 0, {border});
        Attach({look.get()});
        ASSERT_NE(Recorded(101), nullptr);
        EXPECT_EQ(Recorded(101)->style, c.style);
        if (c.outlined) {
            PLXResourceIdentifier id = PLXPageGraphicsSession::BorderShapeName(border->shapeName);
            RKInterfacePtr<IRKGfxImage> cached = app.images->GetImage(id, PLXImageRequest(), page->GetGfxSession().Get());
            RKInterfacePtr<IRKGfxVectorImage> vector;
            cached.QueryInto(IID_IRKGfxVectorImage, vector);
            ASSERT_TRUE(vector);
            EXPECT_EQ(Recorded(101)->vector, vector.Get());
        } else {
            EXPECT_EQ(Recorded(101)->vector, nullptr);
        }
        Session()->Detach();
        session.Release();
    }
    PLXImageManager::SetKindConstructor(PLXImageKind::Vector, before);
    app.images.Release();
}

} // namespace SetDrawablesTest

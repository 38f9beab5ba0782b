// Object graphics sessions on a real page graphics session over a headless
// window: looks drawn and switched, nesting, display data, hit tests and
// transitions, frames compared with pixman.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXObjectAppearanceContext.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsOwner.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSessionFactory.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXRecordingTransitions.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "PLXCommon/tests/PLXTestWhitePage.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "testsupport/RKTestPixels.h"
#include "testsupport/RKTestWindowPixels.h"

namespace {

// The object side, as the tests set it.
class TestOwner final : public PLXObjectGraphicsOwner {
public:
    explicit TestOwner(RKFloatRect r, int32_t t = 1) : rect(r), type(t) {}
    void GetGraphicsRect(RKFloatRect& r, RKFloatPoint& c) override
    {
        r = rect;
        c.Set((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    int32_t GetGraphicsObjectType() override { return type; }
    IPLXObjectGraphicsSession* GetNextSiblingSession() override { return next; }
    RKFloatRect rect;
    int32_t type;
    IPLXObjectGraphicsSession* next = nullptr;
};

// A look of one colour background, with an optional transparency percentage.
std::unique_ptr<PLXGraphicalAppearance> Look(int32_t id, int32_t parent, int64_t colour, int16_t transparency = 0)
{
    auto look = std::make_unique<PLXGraphicalAppearance>(id, parent);
    if (colour >= 0) {
        auto* b = new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, uint32_t(colour), 0, 0);
        b->transparency = transparency;
        look->AddElement(b);
    }
    return look;
}

// The kind the held transition session was started with.
int32_t HeldKind(PLXObjectGraphicsSession* s)
{
    auto* r = dynamic_cast<PLXRecordingTransitionSession*>(s->GetTransitionSession());
    return r ? r->startKind : -1;
}

class ObjectSessionTest : public ::testing::Test {
protected:
    static constexpr int32_t kW = 160, kH = 120;
    static constexpr uint32_t kPage = 0x00FFFFFF;

    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(app);
        PLXAppearanceClasses::Register();
        RKSysUseVirtualClock(true, 1000);
        ASSERT_NO_FATAL_FAILURE(PLXTestOpenWhitePage("PLXObjectSessionTest", "Objects", kW, kH, window, page));
    }
    void TearDown() override
    {
        sessions.clear();
        if (page)
            page->Close();
        page.Release();
        if (window)
            RKSysDestroyWindow(window);
        RKSysUseVirtualClock(false);
    }
    PLXObjectGraphicsSession* Make(TestOwner& owner, IPLXObjectGraphicsSession* parent = nullptr)
    {
        RKInterfacePtr<IPLXObjectGraphicsSession> s;
        EXPECT_TRUE(app.CreateObjectGraphicsSession(&owner, page.Get(), parent, s));
        sessions.push_back(s);
        return dynamic_cast<PLXObjectGraphicsSession*>(s.Get());
    }
    std::vector<uint32_t> Frame() { return Frame(page.Get(), window); }
    static std::vector<uint32_t> Frame(PLXPageGraphicsSession* on, uint32_t shownIn)
    {
        on->Update(false);
        return RKTestWindowPixels(shownIn, kW, kH);
    }
    // pixman's picture of rectangles of 0x00BBGGRR colours with alpha, over
    // the white page, in order.
    struct Box {
        RKRect rect;
        uint32_t colour;
        uint8_t alpha;
    };
    static std::vector<uint32_t> Expected(const std::vector<Box>& boxes)
    {
        std::vector<uint32_t> pixels(size_t(kW * kH), 0xFFFFFFFF);
        pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, pixels.data(), kW * 4);
        for (const Box& b : boxes) {
            const uint32_t c = b.colour;
            const uint32_t a = b.alpha;
            // Premultiplied for pixman.
            pixman_color_t colour = {uint16_t((c & 255) * a / 255 * 257), uint16_t(((c >> 8) & 255) * a / 255 * 257),
                                     uint16_t(((c >> 16) & 255) * a / 255 * 257), uint16_t(a * 257)};
            pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
            pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, image, 0, 0, 0, 0, b.rect.left, b.rect.top,
                                     b.rect.Width(), b.rect.Height());
            pixman_image_unref(solid);
        }
        pixman_image_unref(image);
        for (uint32_t& p : pixels) // 0x00RRGGBB
            p &= 0xFFFFFF;
        return pixels;
    }
    // Pixels further apart than the tolerance in any channel.
    static int32_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, std::string& first,
                               int32_t tolerance = 1)
    {
        return RKTestDifferingPixels(a, b, kW, first, tolerance);
    }

    PLXTestApp app;
    uint32_t window = 0;
    RKInterfacePtr<PLXPageGraphicsSession> page;
    std::vector<RKInterfacePtr<IPLXObjectGraphicsSession>> sessions;
};

TEST_F(ObjectSessionTest, NestedLooksWithOpacityEqualPixman)
{
    TestOwner outer(RKFloatRect(10, 10, 110, 90)), inner(RKFloatRect(30, 20, 70, 60)), twin(RKFloatRect(90, 50, 150, 110));
    auto outerLook = Look(1, 0, 0x000000FF);       // red
    auto innerLook = Look(1, 0, 0x00FF0000, 50);   // blue at half
    auto twinLook = Look(1, 0, 0x0000FF00, 25);    // green, over the outer one
    PLXObjectGraphicsSession* a = Make(outer);
    a->ApplyAppearanceElements(outerLook.get());
    a->Attach();
    a->SelectSet(1);
    PLXObjectGraphicsSession* b = Make(inner, a);
    b->ApplyAppearanceElements(innerLook.get());
    b->Attach();
    b->SelectSet(1);
    PLXObjectGraphicsSession* c = Make(twin);
    c->ApplyAppearanceElements(twinLook.get());
    c->Attach();
    c->SelectSet(1);
    // The nested rectangle is kept relative to its parent.
    EXPECT_FLOAT_EQ(b->GetArea().left, 20.0f);
    EXPECT_FLOAT_EQ(b->GetArea().top, 10.0f);
    std::string where;
    EXPECT_EQ(Differences(Frame(), Expected({{RKRect(10, 10, 110, 90), 0xFF, 255},
                                             {RKRect(30, 20, 70, 60), 0xFF0000, 127},
                                             {RKRect(90, 50, 150, 110), 0xFF00, 191}}),
                          where, 2),
              0)
        << "first at " << where;
}

TEST_F(ObjectSessionTest, LookSwitchSharesWhatItInherits)
{
    TestOwner owner(RKFloatRect(20, 20, 60, 60));
    auto normal = Look(1, 0, 0x000000FF);
    auto over = Look(2, 1, 0x00FF0000);     // its own background
    auto pressed = Look(3, 1, -1);          // inherits the normal background
    PLXObjectGraphicsSession* s = Make(owner);
    for (auto* l : {normal.get(), over.get(), pressed.get()})
        s->ApplyAppearanceElements(l);
    s->Attach();
    PLXObjectContext* context = s->GetObjectContext();
    ASSERT_NE(context, nullptr);
    RKInterfacePtr<IRKGfxObject> mine, inherited;
    ASSERT_TRUE(context->GetAppearanceContext(1)->FindGfxObject(PLXGfxIdBackground, mine));
    ASSERT_TRUE(context->GetAppearanceContext(3)->FindGfxObject(PLXGfxIdBackground, inherited));
    EXPECT_EQ(mine.Get(), inherited.Get());
    const RKRect box(20, 20, 60, 60);
    struct Step {
        int32_t set;
        uint32_t colour; // 0x00BBGGRR of the box
    } steps[] = {{1, 0x0000FF}, {2, 0xFF0000}, {3, 0x0000FF}, {1, 0x0000FF}, {2, 0xFF0000}};
    std::string where;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.set);
        s->SelectSet(st.set);
        EXPECT_EQ(Differences(Frame(), Expected({{box, st.colour, 255}}), where, 0), 0) << "first at " << where;
    }
    // A look without a context leaves none shown but the base.
    EXPECT_EQ(context->SelectAppearanceContext(7), 1);
    EXPECT_EQ(Differences(Frame(), Expected({}), where, 0), 0) << "first at " << where;
    s->SelectSet(2);
    // Selecting the current look again changes nothing.
    EXPECT_EQ(context->SelectAppearanceContext(2), 0);
    auto* shared = dynamic_cast<RKGfxObject*>(mine.Get());
    ASSERT_NE(shared, nullptr);
    s->SelectSet(1);
    s->SelectSet(3);  // shared by both: never hidden on the way
    EXPECT_EQ(shared->GetHideCount(), 0);
}

TEST_F(ObjectSessionTest, WriterMadeLookIsDrawnAndHitTested)
{
    PLXWrittenFolder f(0x05000050, R"(  appearance id 1 parent 0
    background type 1 transparency 95 colours 0x00336699 0
)");
    PLXGraphicalAppearance look;
    look.Read(f.File());
    ASSERT_EQ(look.GetElements().size(), 1u);
    auto opaque = Look(1, 0, 0x00336699);
    TestOwner a(RKFloatRect(10, 10, 50, 50)), b(RKFloatRect(60, 10, 100, 50));
    PLXObjectGraphicsSession* solid = Make(a);
    solid->ApplyAppearanceElements(opaque.get());
    solid->Attach();
    solid->SelectSet(1);
    PLXObjectGraphicsSession* faint = Make(b);
    faint->ApplyAppearanceElements(&look);
    faint->Attach();
    faint->SelectSet(1);
    Frame();
    struct Case {
        PLXObjectGraphicsSession* s;
        RKPoint p;
        int32_t alpha;
    } cases[] = {
        {solid, RKPoint(20, 20), 255}, {solid, RKPoint(55, 20), 0}, {solid, RKPoint(5, 5), 0},
        {faint, RKPoint(70, 30), (100 - 95) * 255 / 100}, {faint, RKPoint(20, 20), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_NEAR(c.s->HitTest(c.p), c.alpha, 1);
    }
    solid->Detach();
    EXPECT_EQ(solid->HitTest(RKPoint(20, 20)), 0);
}

// Objects drawn straight into the page (frames at the top level) meet where
// their drawn pixels do.
TEST_F(ObjectSessionTest, DirectObjectsCollideByTheirDrawnPixels)
{
    auto opaque = Look(1, 0, 0x00336699);
    TestOwner a(RKFloatRect(10, 10, 50, 50), 14), b(RKFloatRect(40, 40, 80, 80), 14), c(RKFloatRect(60, 10, 100, 30), 14);
    PLXObjectGraphicsSession* sessions[3] = {Make(a), Make(b), Make(c)};
    for (PLXObjectGraphicsSession* s : sessions) {
        s->ApplyAppearanceElements(opaque.get());
        s->Attach();
        s->SelectSet(1);
        ASSERT_EQ(s->GetObjectContext()->GetQualityMode(), 0);
    }
    Frame();
    EXPECT_TRUE(sessions[0]->Collides(sessions[1]));
    EXPECT_FALSE(sessions[0]->Collides(sessions[2]));
    EXPECT_FALSE(sessions[1]->Collides(sessions[2]));
}

TEST_F(ObjectSessionTest, DisplayDataMergesOnlyFlaggedFields)
{
    TestOwner owner(RKFloatRect(0, 0, 40, 40));
    PLXObjectGraphicsSession* s = Make(owner);
    auto look = Look(1, 0, 0x00FF);
    s->ApplyAppearanceElements(look.get());
    s->Attach();
    PLXDisplayData d;
    d.SetAngle(0.5f);
    d.SetScaleX(2.0f);
    s->SetDisplayData(d);
    PLXDisplayData x;
    x.SetX(7.0f);
    s->SetDisplayData(x);
    EXPECT_FLOAT_EQ(s->GetDisplayData().GetAngle(), 0.5f);
    EXPECT_FLOAT_EQ(s->GetDisplayData().GetScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(s->GetDisplayData().GetX(), 7.0f);
    struct Case {
        uint32_t bit;
        int16_t value;
        bool flagged;
    } cases[] = {{PLXDisplayData::kPerspectiveV, 0, false}, {PLXDisplayData::kPerspectiveV, 5, true},
                 {PLXDisplayData::kPerspectiveH, 0, false}, {PLXDisplayData::kPerspectiveH, -3, true}};
    for (const Case& c : cases) {
        PLXDisplayData p;
        (c.bit == PLXDisplayData::kPerspectiveV ? p.PerspectiveV() : p.PerspectiveH()) = c.value;
        p.Flags() |= c.bit;
        s->SetDisplayData(p);
        EXPECT_EQ(s->GetDisplayData().Has(c.bit), c.flagged);
    }
    EXPECT_EQ(s->GetDisplayData().GetPerspectiveV(), 5);
    EXPECT_EQ(s->GetDisplayData().GetPerspectiveH(), -3);
    // A zero angle or a scale of 1 clears its flag.
    PLXDisplayData z;
    z.SetAngle(0.0f);
    z.SetScaleX(1.0f);
    s->SetDisplayData(z);
    EXPECT_FALSE(s->GetDisplayData().Has(PLXDisplayData::kAngle));
    EXPECT_FALSE(s->GetDisplayData().Has(PLXDisplayData::kScaleX));
}

TEST_F(ObjectSessionTest, OpacityAndQualityRules)
{
    TestOwner owner(RKFloatRect(0, 0, 40, 40), 14), vector(RKFloatRect(0, 0, 40, 40), 10);
    PLXObjectGraphicsSession* frame = Make(owner);
    frame->Attach();
    PLXObjectContext* c = frame->GetObjectContext();
    ASSERT_NE(c, nullptr);
    // A frame at the top level keeps the direct mode.
    EXPECT_EQ(c->GetQualityMode(), 0);
    c->SetOpacity(128);
    c->ApplyDisplayData(PLXDisplayData());
    EXPECT_EQ(c->GetDrawContextGroup()->GetOpacity(), 127);
    // A transparency in the display data raises the quality.
    PLXDisplayData t;
    t.SetTransparency(40);
    frame->SetDisplayData(t);
    EXPECT_EQ(c->GetQualityMode(), 1);
    frame->SetHighQuality(true);
    EXPECT_EQ(c->GetQualityMode(), 2);
    // A vector nested in a frame is never switched by transforms.
    PLXObjectGraphicsSession* v = Make(vector, frame);
    v->Attach();
    ASSERT_NE(v->GetObjectContext(), nullptr);
    v->GetObjectContext()->OnTransformChanged(0xFF);
    EXPECT_EQ(v->GetObjectContext()->GetQualityMode(), 0);
    // Any other object switches on a transform beyond moving and scaling.
    TestOwner plain(RKFloatRect(0, 0, 10, 10), 1);
    PLXObjectGraphicsSession* p = Make(plain, frame);
    p->Attach();
    EXPECT_EQ(p->GetObjectContext()->GetQualityMode(), 1); // a child of a frame is buffered
}

TEST_F(ObjectSessionTest, EffectiveAlphaTruncatesTheProduct)
{
    TestOwner owner(RKFloatRect(0, 0, 40, 40), 14);
    PLXObjectGraphicsSession* s = Make(owner);
    s->Attach();
    PLXObjectContext* c = s->GetObjectContext();
    ASSERT_NE(c, nullptr);
    // Display transparency t gives alpha 256 - t; an opacity of 255 passes
    // that alpha on, any other multiplies and shifts by 8 without rounding.
    struct Case {
        int32_t opacity;
        int16_t transparency;
        int32_t group;
    } cases[] = {{255, 0, 255}, {255, 2, 254}, {254, 0, 253}, {254, 2, 252}, {128, 0, 127},
                 {1, 0, 0},     {0, 0, 0},     {128, 56, 100}, {255, 255, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.opacity) + " " + std::to_string(k.transparency));
        c->SetOpacity(k.opacity);
        PLXDisplayData d;
        d.SetTransparency(k.transparency);
        c->ApplyDisplayData(d);
        EXPECT_EQ(c->GetDrawContextGroup()->GetOpacity(), k.group);
    }
}

TEST_F(ObjectSessionTest, ScaleSwitchesQualityOnlyAtConstruction)
{
    // Plain objects nested in plain objects: attaching leaves them direct.
    TestOwner scaledOwner(RKFloatRect(0, 0, 80, 80)), plainOwner(RKFloatRect(0, 0, 80, 80));
    TestOwner early(RKFloatRect(10, 10, 30, 30)), late(RKFloatRect(10, 10, 30, 30));
    PLXObjectGraphicsSession* scaled = Make(scaledOwner);
    PLXObjectGraphicsSession* plain = Make(plainOwner);
    scaled->Attach();
    plain->Attach();
    PLXDisplayData twice;
    twice.SetScaleX(2.0f);
    scaled->SetDisplayData(twice);
    // Made under a scaled parent: buffered from the start.
    PLXObjectGraphicsSession* a = Make(early, scaled);
    a->Attach();
    ASSERT_NE(a->GetObjectContext(), nullptr);
    EXPECT_EQ(a->GetObjectContext()->GetQualityMode(), 1);
    // Made under a plain parent, scaled afterwards: stays direct.
    PLXObjectGraphicsSession* b = Make(late, plain);
    b->Attach();
    ASSERT_NE(b->GetObjectContext(), nullptr);
    EXPECT_EQ(b->GetObjectContext()->GetQualityMode(), 0);
    b->SetDisplayData(twice);
    EXPECT_EQ(b->GetObjectContext()->GetQualityMode(), 0);
    PLXDisplayData moved;
    moved.SetX(5.0f);
    b->SetDisplayData(moved);
    EXPECT_EQ(b->GetObjectContext()->GetQualityMode(), 0);
    // A later rotation does switch, to the high mode when asked for.
    b->SetHighQuality(true);
    PLXDisplayData turned;
    turned.SetAngle(0.5f);
    b->SetDisplayData(turned);
    EXPECT_EQ(b->GetObjectContext()->GetQualityMode(), 2);
}

TEST_F(ObjectSessionTest, ShownStateNestsAndSurvivesAttach)
{
    TestOwner parentOwner(RKFloatRect(0, 0, 80, 80)), childOwner(RKFloatRect(10, 10, 30, 30));
    PLXObjectGraphicsSession* parent = Make(parentOwner);
    PLXObjectGraphicsSession* child = Make(childOwner, parent);
    parent->Attach();
    child->Attach();
    EXPECT_TRUE(child->IsShown());
    parent->Hide();
    EXPECT_FALSE(child->IsShown());
    parent->Show();
    child->Hide();
    child->Detach();
    child->Attach();
    EXPECT_FALSE(child->IsShown());
    RKInterfacePtr<IRKGfxDrawContext> dc;
    ASSERT_TRUE(child->GetObjectContext()->GetDrawContextGroup().QueryInto(IID_IRKGfxDrawContext, dc));
    EXPECT_FALSE(dc->IsVisible());
}

TEST_F(ObjectSessionTest, LaterSiblingsLieInFront)
{
    TestOwner first(RKFloatRect(10, 10, 50, 50)), second(RKFloatRect(30, 30, 70, 70));
    auto red = Look(1, 0, 0x0000FF), blue = Look(1, 0, 0xFF0000);
    // The later sibling attaches first; the earlier one goes just behind it.
    PLXObjectGraphicsSession* b = Make(second);
    b->ApplyAppearanceElements(blue.get());
    b->Attach();
    b->SelectSet(1);
    first.next = b;
    PLXObjectGraphicsSession* a = Make(first);
    a->ApplyAppearanceElements(red.get());
    a->Attach();
    a->SelectSet(1);
    EXPECT_EQ(Frame()[size_t(40 * kW + 40)], 0x0000FFu);
}

TEST_F(ObjectSessionTest, TransitionsRunOnTheObject)
{
    auto library = PLXRegisterRecordingTransitions(app);
    TestOwner owner(RKFloatRect(0, 0, 40, 40));
    PLXObjectGraphicsSession* s = Make(owner);
    s->Attach();
    PLXTransition t;
    t.durationMs = 300;
    t.timingCurve = 5;
    // Blocking: played to its end inside the call, one presented frame a step.
    s->RunTransition(&t, 1, nullptr);
    EXPECT_EQ(s->GetLastTransitionFrames(), 2);
    EXPECT_FALSE(s->IsTransitionRunning());
    // Stepped: the tick on which the session reports its end still holds it.
    s->StartTransition(&t, 2, nullptr);
    ASSERT_TRUE(s->IsTransitionRunning());
    EXPECT_TRUE(s->UpdateTransition(10));
    EXPECT_TRUE(s->UpdateTransition(20));
    EXPECT_TRUE(s->UpdateTransition(30)); // the third update answers the end
    EXPECT_FALSE(s->UpdateTransition(40));
    EXPECT_FALSE(s->IsTransitionRunning());
    // A start while one is held starts nothing.
    s->StartTransition(&t, 1, nullptr);
    s->StartTransition(&t, 2, nullptr);
    EXPECT_TRUE(s->UpdateTransition(50));
    s->StopTransition();
    EXPECT_FALSE(s->UpdateTransition(60));
}

TEST_F(ObjectSessionTest, WithoutATransitionSessionTheChangeIsImmediate)
{
    TestOwner owner(RKFloatRect(0, 0, 40, 40));
    PLXObjectGraphicsSession* s = Make(owner);
    s->Attach();
    PLXTransition t;
    const uint32_t before = RKSysTimeGetTime();
    s->RunTransition(&t, 1, nullptr);
    EXPECT_EQ(s->GetLastTransitionFrames(), 0);
    EXPECT_EQ(RKSysTimeGetTime(), before);
    s->StartTransition(&t, 1, nullptr);
    EXPECT_FALSE(s->IsTransitionRunning());
    EXPECT_FALSE(s->UpdateTransition(1));
}

TEST_F(ObjectSessionTest, PrintRefusesScalesThatNeverEnd)
{
    TestOwner owner(RKFloatRect(0, 0, 40, 40));
    PLXObjectGraphicsSession* s = Make(owner);
    s->Attach();
    for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(s->DrawToDC(reinterpret_cast<RKSysDC*>(1), RKRect(0, 0, 40, 40), scale, -1));
}

} // namespace

namespace {

TEST_F(ObjectSessionTest, PageRouteFallsBackToTheObject)
{
    auto library = PLXRegisterRecordingTransitions(app);
    TestOwner owner(RKFloatRect(0, 0, 40, 40));
    PLXObjectGraphicsSession* s = Make(owner);
    s->Attach();
    // A block the page may play: the page plays it, a hide first hidden and
    // handed to the page as kind 8.
    PLXWrittenFolder f(0x05000050, "  transitions\n    transition 0\n      gridblock\n    transition 1\n"
                                   "      gridblock\n      revealblock alphastart 1\n");
    PLXTransitionsInfo info;
    info.ReadTransitions(f.File());
    PLXTransition* pageMay = info.GetTransition(0);
    PLXTransition* never = info.GetTransition(1); // 0x20 with 0x04
    ASSERT_EQ(pageMay->QueryFlags(2, true), 0x20u);
    ASSERT_EQ(never->QueryFlags(2, true), 0x27u);
    s->StartTransition(pageMay, 2, nullptr);
    EXPECT_FALSE(s->IsShown());
    ASSERT_TRUE(s->IsTransitionRunning());
    EXPECT_TRUE(page->IsTransitionRunning());
    // The recording session answers the kind it was started with.
    EXPECT_EQ(HeldKind(s), 8);
    s->StopTransition();
    page->EndTransition();
    s->Show();
    s->StartTransition(never, 2, nullptr);
    EXPECT_TRUE(s->IsShown()); // never the page's: not hidden ahead
    s->StopTransition();
}

TEST_F(ObjectSessionTest, ADirectTransitionMovesOntoTheObjectWhenItNeedsRedrawing)
{
    auto library = PLXRegisterRecordingTransitions(app);
    TestOwner owner(RKFloatRect(0, 0, 40, 40));
    PLXObjectGraphicsSession* s = Make(owner);
    s->Attach();
    PLXWrittenFolder f(0x05000050, "  transitions\n    transition 0\n      gridblock\n");
    PLXTransitionsInfo info;
    info.ReadTransitions(f.File());
    PLXTransition* pageMay = info.GetTransition(0);
    ASSERT_NE(pageMay, nullptr);
    struct Case {
        int32_t kind;
        int32_t pageKind;   // what the page session starts with
        int32_t attachKind; // what the object's group gets
    } cases[] = {{2, 8, 2}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        s->Show();
        s->StartTransition(pageMay, c.kind, nullptr);
        ASSERT_TRUE(s->IsTransitionRunning());
        auto* r = dynamic_cast<PLXRecordingTransitionSession*>(s->GetTransitionSession());
        ASSERT_NE(r, nullptr);
        // Held here too, so that it can be asked after the object lets it go.
        RKInterfacePtr<IRKTransitionSession> held(s->GetTransitionSession());
        EXPECT_EQ(r->startKind, c.pageKind);
        r->framesToRun = 10;
        // While the page draws it, the session stays with the page.
        EXPECT_TRUE(s->UpdateTransition(10));
        EXPECT_EQ(r->attached, 0);
        EXPECT_TRUE(page->IsTransitionRunning());
        // Asked to redraw, it goes to the object's own group, once, with a
        // hide after the page's snapshot turned back into a hide.
        r->needsIndirect = true;
        EXPECT_TRUE(s->UpdateTransition(20));
        EXPECT_EQ(r->attached, 1);
        EXPECT_EQ(r->attachKind, c.attachKind);
        EXPECT_EQ(r->attachGroup, s->GetObjectContext()->GetDrawContextGroup().Get());
        EXPECT_FALSE(page->IsTransitionRunning());
        EXPECT_TRUE(s->UpdateTransition(30));
        EXPECT_EQ(r->attached, 1);
        EXPECT_EQ(r->updates, (std::vector<uint32_t>{10, 20, 30}));
        s->StopTransition();
        EXPECT_EQ(r->ended, 1);
    }
}

} // namespace

namespace {

TEST_F(ObjectSessionTest, StoredLookNumbersOfAnySizeAreSafe)
{
    TestOwner owner(RKFloatRect(0, 0, 40, 40));
    PLXObjectGraphicsSession* s = Make(owner);
    auto huge = Look(2000000000, 0, 0x0000FF);
    auto negative = Look(-7, 2000000000, 0x00FF00);
    s->ApplyAppearanceElements(huge.get());
    s->ApplyAppearanceElements(negative.get());
    s->SetSet(-1, -1);
    s->Attach();
    ASSERT_NE(s->GetSet(-7), nullptr);
    EXPECT_EQ(s->GetSet(-7)->base, 2000000000);
    EXPECT_EQ(s->GetSet(2000000000)->base, -1); // parent 0 names none
    s->SelectSet(-7);
    EXPECT_EQ(Frame()[size_t(20 * kW + 20)], 0x00FF00u);
    s->SelectSet(2000000000);
    EXPECT_EQ(Frame()[size_t(20 * kW + 20)], 0xFF0000u);
}

} // namespace

namespace {

// 0x00RRGGBB pixels of a 32-bit surface (its own rectangle, row by row).
std::vector<uint32_t> SurfacePixels(IRKGfxSurface* surface, int32_t& w, int32_t& h)
{
    const RKRect r = surface->GetRect();
    w = r.Width();
    h = r.Height();
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    RKDibLockScope lock(surface, r, 1);
    if (!lock.GetBuffer())
        return {};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t p;
            std::memcpy(&p, lock.GetBuffer()->GetPixelAddress(r.left + x, r.top + y), 4);
            out[size_t(y) * size_t(w) + size_t(x)] = p & 0xFFFFFF;
        }
    return out;
}

// pixman's picture of translucent rectangles over a colour, w x h.
std::vector<uint32_t> Picture(int32_t w, int32_t h, uint32_t under, const std::vector<std::tuple<RKRect, uint32_t, uint8_t>>& boxes)
{
    const uint32_t u = 0xFF000000u | ((under & 255) << 16) | (under & 0xFF00) | ((under >> 16) & 255);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), u);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, pixels.data(), w * 4);
    for (const auto& [rect, c, a] : boxes) {
        pixman_color_t colour = {uint16_t((c & 255) * a / 255 * 257), uint16_t(((c >> 8) & 255) * a / 255 * 257),
                                 uint16_t(((c >> 16) & 255) * a / 255 * 257), uint16_t(a * 257)};
        pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, image, 0, 0, 0, 0, rect.left, rect.top, rect.Width(),
                                 rect.Height());
        pixman_image_unref(solid);
    }
    pixman_image_unref(image);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

int32_t Apart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t tolerance)
{
    if (a.size() != b.size())
        return -1;
    int32_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int32_t((a[i] >> shift) & 255) - int32_t((b[i] >> shift) & 255)) > tolerance) {
                ++n;
                break;
            }
    return n;
}

TEST_F(ObjectSessionTest, PrintingAnObjectZoomsThePageToFitItsRectangle)
{
    // 100 x 50 into 300 x 300: the width ratio (3) is the smaller; at device
    // scale 2 the page is zoomed by half of it and the print stretched.
    TestOwner owner(RKFloatRect(0, 0, 100, 50));
    auto look = Look(1, 0, 0x000000FF);
    PLXObjectGraphicsSession* a = Make(owner);
    a->ApplyAppearanceElements(look.get());
    a->Attach();
    a->SelectSet(1);
    Frame();
    page->SetZoom(1.0f, 1.0f, 1, true, false);
    const int32_t modeBefore = page->GetPageObjectsGroup()->GetMode();
    struct Case {
        int32_t scale;
        float zoom;
    } cases[] = {{1, 3.0f}, {2, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        struct Zooms : public RKUnknown, public virtual IPLXPageZoomChangeNotify {
            PLXPageGraphicsSession* page = nullptr;
            std::vector<float> seen;
            void OnZoomChanged() override
            {
                float x, y;
                int32_t kind;
                page->GetZoom(x, y, kind);
                seen.push_back(x);
                seen.push_back(y);
            }
        };
        RKInterfacePtr<Zooms> zooms;
        zooms.Attach(new Zooms);
        zooms->page = page.Get();
        page->AddZoomChangeNotify(zooms.Get());
        std::vector<uint8_t> store(size_t(300 * 300 * 4), 0x55);
        RKSysDC* dc = RKSysDC::CreateOverStore(store.data(), 300, 300, 300 * 4);
        ASSERT_NE(dc, nullptr);
        page->PrintObject(dc, RKRect(0, 0, 300, 300), c.scale, a, 0x00FFFFFF);
        RKSysDC::DeleteDC(dc);
        page->RemoveZoomChangeNotify(zooms.Get());
        // Zoomed for the print, then back.
        EXPECT_EQ(zooms->seen, (std::vector<float>{c.zoom, c.zoom, 1.0f, 1.0f}));
        auto at = [&](int32_t x, int32_t y) {
            const size_t i = (size_t(y) * 300 + size_t(x)) * 4;
            return uint32_t(store[i]) | uint32_t(store[i + 1]) << 8 | uint32_t(store[i + 2]) << 16;
        };
        for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 149}, {299, 149}, {150, 75}})
            EXPECT_EQ(at(x, y), 0xFF0000u) << x << "," << y; // red, as 0x00RRGGBB
        // Nothing below the object's 150 lines (give or take the edge row
        // its bounds round out to).
        EXPECT_EQ(at(150, 156), 0x555555u);
        EXPECT_EQ(at(0, 299), 0x555555u);
        float zx, zy;
        int32_t kind;
        page->GetZoom(zx, zy, kind);
        EXPECT_EQ(zx, 1.0f);
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(page->GetPageObjectsGroup()->GetMode(), modeBefore);
    }
    // No object, or a scale that is not above 0: nothing printed, zoom kept.
    page->PrintObject(nullptr, RKRect(0, 0, 300, 300), 1, a, -1);
    page->PrintObject(nullptr, RKRect(0, 0, 300, 300), 0, a, -1);
    float zx, zy;
    int32_t kind;
    page->GetZoom(zx, zy, kind);
    EXPECT_EQ(zx, 1.0f);
}

TEST_F(ObjectSessionTest, PrintBandsAndPicturesEqualPixman)
{
    // Taller than two bands, with a translucent child across both band edges.
    TestOwner outer(RKFloatRect(0, 0, 100, 900)), inner(RKFloatRect(20, 100, 80, 850));
    auto outerLook = Look(1, 0, 0x000000FF);
    auto innerLook = Look(1, 0, 0x00FF0000, 50);
    PLXObjectGraphicsSession* a = Make(outer);
    a->ApplyAppearanceElements(outerLook.get());
    a->Attach();
    a->SelectSet(1);
    PLXObjectGraphicsSession* b = Make(inner, a);
    b->ApplyAppearanceElements(innerLook.get());
    b->Attach();
    b->SelectSet(1);
    const int32_t modeBefore = a->GetObjectContext()->GetDrawContextGroup()->GetMode();
    const auto expected = Picture(100, 900, 0xFFFFFF, {{RKRect(0, 0, 100, 900), 0xFF, 255},
                                                       {RKRect(20, 100, 80, 850), 0xFF0000, 127}});

    // The picture in one piece.
    RKInterfacePtr<IRKGfxBitmapImage> image;
    ASSERT_TRUE(a->DrawToImage(image, 1.0f, 0xFFFFFF));
    ASSERT_TRUE(image);
    RKInterfacePtr<IRKGfxSurface> picture;
    image->GetSurface(picture);
    ASSERT_TRUE(picture);
    int32_t w = 0, h = 0;
    const auto whole = SurfacePixels(picture.Get(), w, h);
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 900);
    EXPECT_EQ(Apart(whole, expected, 2), 0);

    // Printed in bands of 400 lines into a memory context: the same pixels.
    std::vector<uint8_t> store(size_t(100 * 900 * 4), 0x55);
    RKSysDC* dc = RKSysDC::CreateOverStore(store.data(), 100, 900, 400);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(a->DrawToDC(dc, RKRect(0, 0, 100, 900), 1.0f, 0xFFFFFF));
    std::vector<uint32_t> printed(size_t(100 * 900));
    for (size_t i = 0; i < printed.size(); ++i)
        printed[i] = (uint32_t(store[i * 4]) | uint32_t(store[i * 4 + 1]) << 8 | uint32_t(store[i * 4 + 2]) << 16);
    EXPECT_EQ(Apart(printed, whole, 0), 0);

    // At half size the bands land 200 lines apart and fill the target.
    std::vector<uint8_t> half(size_t(50 * 450 * 4), 0x55);
    RKSysDC* small = RKSysDC::CreateOverStore(half.data(), 50, 450, 200);
    ASSERT_TRUE(a->DrawToDC(small, RKRect(0, 0, 50, 450), 0.5f, 0xFFFFFF));
    auto at = [&](int32_t x, int32_t y) {
        const size_t i = (size_t(y) * 50 + size_t(x)) * 4;
        return uint32_t(half[i]) | uint32_t(half[i + 1]) << 8 | uint32_t(half[i + 2]) << 16;
    };
    EXPECT_EQ(at(2, 10), 0xFF0000u);   // red, top band
    EXPECT_EQ(at(2, 440), 0xFF0000u);  // red, last band
    EXPECT_NEAR(double(at(25, 300) & 255), 128.0, 3.0); // blue half over red, second band
    EXPECT_NEAR(double((at(25, 300) >> 16) & 255), 128.0, 3.0);
    RKSysDC::DeleteDC(dc);
    RKSysDC::DeleteDC(small);
    // The group draws as before.
    EXPECT_EQ(a->GetObjectContext()->GetDrawContextGroup()->GetMode(), modeBefore);
}

TEST_F(ObjectSessionTest, PicturesWithoutBackgroundKeepTheirAlpha)
{
    TestOwner owner(RKFloatRect(10, 10, 50, 30));
    auto look = Look(1, 0, 0x0000FF00, 60); // green at 40 %
    PLXObjectGraphicsSession* s = Make(owner);
    s->ApplyAppearanceElements(look.get());
    s->Attach();
    s->SelectSet(1);
    RKInterfacePtr<IRKGfxBitmapImage> image;
    ASSERT_TRUE(s->DrawToImage(image, 1.0f, -1));
    RKInterfacePtr<IRKGfxSurface> picture;
    image->GetSurface(picture);
    ASSERT_TRUE(picture && picture->HasAlphaPlane());
    RKInterfacePtr<IRKAlphaSurface> plane;
    picture->GetAlphaPlane(plane);
    ASSERT_TRUE(plane);
    EXPECT_NEAR(plane->GetAlphaAt(RKPoint(5, 5)), 102, 1);
    // Without an object context there is nothing to draw.
    s->Detach();
    RKInterfacePtr<IRKGfxBitmapImage> none;
    EXPECT_FALSE(s->DrawToImage(none, 1.0f, -1));
    EXPECT_FALSE(none);
}

} // namespace

// Seeded pages of plain, see-through, nested, turned and moving objects,
// attached, detached, switched, hidden and moved one step at a time: after
// every step the page as it was brought up to date equals the same objects
// attached afresh on a page of their own.
TEST_F(ObjectSessionTest, SeededStepsDrawAsAFreshPageWould)
{
    constexpr int32_t kObjects = 10;
    struct Object {
        std::unique_ptr<TestOwner> owner;
        std::unique_ptr<PLXGraphicalAppearance> normal, over;
        int32_t parent = -1;
        float angle = 0.0f;
        int32_t set = 1;
        bool shown = true;
        RKInterfacePtr<IPLXObjectGraphicsSession> session;
    };
    // Attaches an object on the page as the steps do: its looks, its turn,
    // its shown state, its look.
    auto attach = [](PLXObjectGraphicsSession* s, Object& o) {
        s->ApplyAppearanceElements(o.normal.get());
        s->ApplyAppearanceElements(o.over.get());
        if (o.angle != 0.0f) {
            PLXDisplayData d;
            d.SetAngle(o.angle);
            s->SetDisplayData(d);
        }
        if (!o.shown)
            s->Hide();
        s->Attach();
        s->SelectSet(o.set);
    };
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
        std::vector<Object> objects(kObjects);
        for (int32_t i = 0; i < kObjects; ++i) {
            Object& o = objects[size_t(i)];
            const float w = float(10 + pick(70)), h = float(10 + pick(50));
            const float x = float(pick(kW - 20)), y = float(pick(kH - 20));
            o.owner = std::make_unique<TestOwner>(RKFloatRect(x, y, x + w, y + h));
            const uint32_t colour = uint32_t(rng()) & 0xFFFFFF;
            o.normal = Look(1, 0, colour, int16_t(pick(3) == 0 ? 50 : 0));
            o.over = Look(2, 1, ~colour & 0xFFFFFF, int16_t(pick(2) == 0 ? 30 : 0));
            o.parent = i > 0 && pick(4) == 0 ? pick(i) : -1;
            o.angle = pick(4) == 0 ? float(pick(90)) / 100.0f : 0.0f;
        }
        std::vector<int32_t> order; // attached objects, in the order they attached
        auto attached = [&](int32_t i) { return std::find(order.begin(), order.end(), i) != order.end(); };
        for (int32_t step = 0; step < 40; ++step) {
            const int32_t i = pick(kObjects);
            Object& o = objects[size_t(i)];
            auto* s = dynamic_cast<PLXObjectGraphicsSession*>(o.session.Get());
            if (!attached(i)) {
                if (o.parent != -1 && !attached(o.parent))
                    continue;
                IPLXObjectGraphicsSession* parent = o.parent != -1 ? objects[size_t(o.parent)].session.Get() : nullptr;
                if (!s || s->GetParentSession() != parent) {
                    o.session.Release();
                    s = Make(*o.owner, parent);
                    o.session = s;
                }
                attach(s, o);
                order.push_back(i);
            } else {
                switch (pick(5)) {
                case 0: { // a detach takes the nested objects with it
                    s->Detach();
                    std::vector<int32_t> gone{i};
                    for (size_t g = 0; g < gone.size(); ++g)
                        for (int32_t c = 0; c < kObjects; ++c)
                            if (objects[size_t(c)].parent == gone[g])
                                gone.push_back(c);
                    std::erase_if(order, [&](int32_t k) { return std::count(gone.begin(), gone.end(), k) != 0; });
                    break;
                }
                case 1:
                case 2:
                    o.set = o.set == 1 ? 2 : 1;
                    s->SelectSet(o.set);
                    break;
                case 3:
                    o.shown = !o.shown;
                    o.shown ? s->Show() : s->Hide();
                    break;
                default: {
                    const float dx = float(pick(21) - 10), dy = float(pick(21) - 10);
                    RKFloatRect& r = o.owner->rect;
                    r = RKFloatRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
                    s->SyncToObjectRect();
                    break;
                }
                }
            }
            const std::vector<uint32_t> stepped = Frame();
            // The same objects on a page of their own, attached in the same order.
            std::vector<uint32_t> fresh;
            {
                uint32_t other = RKSysCreateWindowEx(0, "PLXObjectSessionTest", "Fresh", RK_WS_POPUP | RK_WS_VISIBLE, 0,
                                                     0, kW, kH, 0, 0);
                ASSERT_NE(other, 0u);
                RKInterfacePtr<PLXPageGraphicsSession> page2;
                page2.Attach(new PLXPageGraphicsSession(other));
                ASSERT_TRUE(page2->Open(RKRect(0, 0, kW, kH), 1, -1));
                PLXBackgroundAppearance white(PLXBackgroundAppearance::kColour, kPage, 0, 0);
                ASSERT_TRUE(page2->SetPageAppearance(&white, nullptr, nullptr, nullptr, nullptr));
                page2->ShowPageObjects(true);
                std::map<int32_t, RKInterfacePtr<IPLXObjectGraphicsSession>> made;
                for (int32_t k : order) {
                    Object& f = objects[size_t(k)];
                    IPLXObjectGraphicsSession* parent = f.parent != -1 ? made[f.parent].Get() : nullptr;
                    RKInterfacePtr<IPLXObjectGraphicsSession> fs;
                    ASSERT_TRUE(app.CreateObjectGraphicsSession(f.owner.get(), page2.Get(), parent, fs));
                    attach(dynamic_cast<PLXObjectGraphicsSession*>(fs.Get()), f);
                    made[k] = fs;
                }
                fresh = Frame(page2.Get(), other);
                for (auto it = order.rbegin(); it != order.rend(); ++it)
                    made[*it]->Detach();
                made.clear();
                page2->Close();
                page2.Release();
                RKSysDestroyWindow(other);
            }
            std::string where;
            ASSERT_EQ(Differences(stepped, fresh, where, 0), 0) << "step " << step << ", first at " << where;
        }
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            objects[size_t(*it)].session->Detach();
        sessions.clear();
    }
}

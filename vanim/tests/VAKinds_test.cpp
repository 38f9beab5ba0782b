// The drawable kinds, colour morph, descriptions and the module's classes.
#include <gtest/gtest.h>

#include <cstring>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "vanim/RKVABitmapObject.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "rklib2/RKVector/RKColourScheme.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKVectorProperties.h"
#include "vanim/RKVALetterObject.h"
#include "vanim/RKVALibrary.h"
#include "vanim/RKVAMorphColour.h"
#include "vanim/RKVAMoviePlayer.h"
#include "vanim/RKVASubVectorObject.h"
#include "vanim/RKVATimeMovie.h"
#include "vanim/RKVATypedMovie.h"
#include "vanim/RKVAVectorAnimationDescription.h"
#include "vanim/RKVAVectorAnimationGlobalDescription.h"
#include "vanim/RKVAVectorAnimationInstance.h"
#include "vanim/RKVAVectorObject.h"
#include "vanim/tests/VATestObjects.h"

namespace {

// A letter of fixed box that records the colour of the shared fill when drawn.
class VATestLetter : public RKUnknown, public virtual IRKLetterRenderItem {
public:
    VATestLetter(const RKFloatRect& box, const RKInterfacePtr<IRKGfxFill>& fill) : m_box(box), m_fill(fill) {}
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKLetterRenderItem))
            return Answer(static_cast<IRKLetterRenderItem*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void Draw(IRKGfxDrawTarget*, const RKMatrix4x4*, const RKGfxDrawRequest*, const RKInterfacePtr<IRKPolygon>&) override
    {
        RKInterfacePtr<IRKGfxFillColour> c;
        m_fill.QueryInto(IID_IRKGfxFillColour, c);
        colours.push_back(c ? c->GetColour() : 0xFFFFFFFFu);
    }
    void SetLetter(const int16_t*, const RKInterfacePtr<IRKTextStyle2>&) override {}
    void SetFill(const RKInterfacePtr<IRKGfxFill>& fill) override { m_fill = fill; }
    const RKFloatRect* GetBox() override { return &m_box; }
    const RKFloatPoint* GetCentre() override { return &m_centre; }
    void GetLetter(int16_t*, RKInterfacePtr<IRKTextStyle2>&) override {}
    RKInterfacePtr<IRKGfxFill>* GetFill() override { return &m_fill; }

    std::vector<uint32_t> colours;

private:
    RKFloatRect m_box;
    RKFloatPoint m_centre;
    RKInterfacePtr<IRKGfxFill> m_fill;
};

RKInterfacePtr<IRKGfxFill> SolidFill(uint32_t colour)
{
    auto f = VANew<RKGfxFillColour>();
    f->SetColour(colour);
    return RKInterfacePtr<IRKGfxFill>(static_cast<IRKGfxFill*>(f.Get()));
}

// A step that moves by the object's width times `to` (counted in the measure).
RKVAEntryInfo Step(uint32_t flags, float duration, float to = 0.0f)
{
    RKVAEntryInfo e;
    e.flags = flags;
    e.duration = duration;
    auto a = VANew<RKGfxDisplayData>(), b = VANew<RKGfxDisplayData>();
    a->AppendProperty(8 | 0x110 | 0x1000, 0, 0.0f);
    b->AppendProperty(8 | 0x110 | 0x1000, 0, to);
    e.startData = a.Get();
    e.endData = b.Get();
    return e;
}

} // namespace

TEST(VAKinds, BoundsOfTheKinds)
{
    RKTestApp app;
    auto sub = VANew<RKVASubVectorObject>();
    auto pen = VANew<RKVectorPenProperties2>();
    pen->SetWidth(3.0f);
    sub->SetPen(RKInterfacePtr<IRKVectorPenProperties>(pen.Get()));
    EXPECT_EQ(*sub->GetBounds(), RKFloatRect(-3, -3, 3, 3));
    RKGfxObjectRect area;
    sub->GetObjectRect(&area);
    EXPECT_EQ(area.GetRect(), RKFloatRect(-3, -3, 3, 3));

    auto vec = VANew<RKVAVectorObject>();
    auto shape = VANew<RKTemplateVector>();
    shape->SetBounds(RKFloatRect(1, 2, 5, 7));
    vec->SetVector(RKInterfacePtr<IRKTemplateVector>(shape.Get()), 2.0f);
    vec->GetObjectRect(&area);
    EXPECT_EQ(area.GetRect(), RKFloatRect(2, 4, 10, 14));
    EXPECT_EQ(*vec->GetBounds(), RKFloatRect());
    const uint32_t palette[3] = {1, 2, 3};
    vec->SetColours(palette, 3);
    EXPECT_EQ(vec->GetColourCount(), 3);
    EXPECT_EQ(vec->GetColours()[2], 3u);
    vec->SetColours(nullptr, 5);
    EXPECT_EQ(vec->GetColours(), nullptr);
    EXPECT_EQ(vec->GetColourCount(), 0);
}

TEST(VAKinds, LettersNewestFirstWithTheirMorphs)
{
    auto letters = VANew<RKVALetterObject>();
    auto fill = SolidFill(0x00204060);
    auto l1 = VANew<VATestLetter>(RKFloatRect(30, 40, 38, 52), fill);
    auto l2 = VANew<VATestLetter>(RKFloatRect(40, 40, 48, 52), fill);
    letters->AddLetter(RKInterfacePtr<IRKLetterRenderItem>(l1.Get()));
    EXPECT_EQ(*letters->GetBounds(), RKFloatRect(30, 40, 38, 52)); // not taking in the origin
    letters->AddLetter(RKInterfacePtr<IRKLetterRenderItem>(l2.Get()));
    EXPECT_EQ(*letters->GetBounds(), RKFloatRect(30, 40, 48, 52));
    RKVAPosition p = letters->GetFirstLetterPosition();
    RKInterfacePtr<IRKLetterRenderItem> first;
    letters->GetNextLetter(&first, &p);
    EXPECT_EQ(first.Get(), static_cast<IRKLetterRenderItem*>(l2.Get()));

    auto morph = VANew<RKVAMorphColour>();
    morph->SetMorph(kRKVAMorphLightness, -50.0f, 50.0f);
    ASSERT_TRUE(morph->Attach(RKInterfacePtr<IRKVADrawObject>(letters.Get())));
    letters->AddMorph(morph.Get());
    RKGfxPolygonDrawData data{RKGfxDrawRequest()};
    letters->Draw(nullptr, nullptr, nullptr, 1.0f, &data);
    ASSERT_EQ(l1->colours.size(), 1u);
    ASSERT_EQ(l2->colours.size(), 1u);
    const uint32_t base = RKRgbToHsl(0x00204060);
    EXPECT_EQ((RKRgbToHsl(l1->colours[0]) >> 16) & 0xFF, ((base >> 16) & 0xFF) + 50);
    // An object without a fill slot takes no morph.
    auto plain = VANew<VATestObject>();
    EXPECT_FALSE(morph->Attach(RKInterfacePtr<IRKVADrawObject>(plain.Get())));
}

TEST(VAMorph, LightnessThroughHLS)
{
    struct Case {
        uint32_t colour;
        int32_t mode;
        float from, to, ratio;
        int32_t lightness; // wanted lightness byte, -1: the base colour itself
    } cases[] = {
        {0x00336699, 4, -50, 50, 0.5f, -2},  // unchanged lightness
        {0x00336699, 4, -50, 50, 0.0f, -3},  // 50 darker
        {0x000A0A0A, 4, 0, 1, 0.5f, 10},     // 10.5 truncated
        {0x00000000, 4, -1, 0, 0.5f, 0},     // -0.5 truncated toward zero
        {0x00F0F0F0, 4, 0, 100, 1.0f, 255},  // clamped, not wrapped
        {0x00101010, 4, -100, 0, 0.0f, 0},   // clamped at 0
        {0x00336699, 3, -50, 50, 1.0f, -1},  // other modes keep the colour
    };
    for (const Case& k : cases) {
        auto morph = VANew<RKVAMorphColour>();
        auto letters = VANew<RKVALetterObject>();
        auto fill = SolidFill(k.colour);
        letters->SetFill(fill);
        morph->SetMorph(k.mode, k.from, k.to);
        ASSERT_TRUE(morph->Attach(RKInterfacePtr<IRKVADrawObject>(letters.Get())));
        morph->Apply(&k.ratio);
        RKInterfacePtr<IRKGfxFillColour> c;
        fill.QueryInto(IID_IRKGfxFillColour, c);
        const uint32_t got = c->GetColour();
        const int32_t baseL = int32_t((RKRgbToHsl(k.colour) >> 16) & 0xFF);
        const int32_t gotL = int32_t((RKRgbToHsl(got) >> 16) & 0xFF);
        if (k.lightness == -1)
            EXPECT_EQ(got, k.colour);
        else if (k.lightness == -2)
            EXPECT_EQ(gotL, baseL);
        else if (k.lightness == -3)
            EXPECT_EQ(gotL, baseL - 50);
        else
            EXPECT_EQ(gotL, k.lightness) << std::hex << k.colour;
        // The base colour is never overwritten.
        EXPECT_EQ(morph->GetBaseColour(), k.colour);
    }
    // Grey: hue marker 0xFFFF and saturation 0; lightness rounded down.
    EXPECT_EQ(RKRgbToHsl(0x00070707) & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(RKRgbToHsl(0x00070707) >> 24, 0u);
}

TEST(VADescription, StepsCycleOverObjectsInOrder)
{
    struct Case {
        int32_t order;
        std::vector<uint32_t> flags; // the steps' flags, durations 1, 2, 3...
        int objects;
        std::vector<std::vector<float>> want; // per object index, the durations it took
    } cases[] = {
        {0, {0x10, 0, 0}, 4, {{1, 2}, {3}, {1, 2}, {3}}},
        {1, {0, 0, 0}, 3, {{3}, {2}, {1}}},             // visits 2, 1, 0
        {7, {0, 0}, 3, {{1}, {2}, {1}}},                // unknown order: forward
        {0, {0x10, 0x10}, 2, {{1, 2}, {1, 2}}},         // all take the next: one round each
    };
    for (const Case& k : cases) {
        auto d = VANew<RKVAVectorAnimationDescription>();
        d->SetOrder(k.order);
        for (size_t i = 0; i < k.flags.size(); ++i) {
            RKVAEntryInfo s;
            s.flags = k.flags[i] | 0x200;
            s.duration = float(i + 1);
            d->AddStep(s);
        }
        auto movie = VANew<RKVATimeMovie>();
        d->BeginGroup(RKInterfacePtr<IRKVATimeMovie>(movie.Get()));
        std::vector<RKInterfacePtr<VATestObject>> objects;
        for (int i = 0; i < k.objects; ++i) {
            objects.push_back(VANew<VATestObject>());
            d->AddObject(RKInterfacePtr<IRKVAObject>(static_cast<IRKVAObject*>(objects.back().Get())));
        }
        d->Apply(nullptr);
        EXPECT_EQ(d->GetGroupCount(), 0);
        std::vector<std::vector<float>> got(size_t(k.objects));
        for (const RKVATimedEntry& e : movie->GetTimedEntries())
            for (int i = 0; i < k.objects; ++i)
                if (e.object.Get() == static_cast<IRKVAObject*>(objects[size_t(i)].Get()))
                    got[size_t(i)].push_back(e.info.duration);
        EXPECT_EQ(got, k.want) << "order " << k.order;
        movie->Dispose();
    }
}

TEST(VADescription, MeasuredDurationsMorphsAndStatics)
{
    auto d = VANew<RKVAVectorAnimationDescription>();
    RKVAEntryInfo a = Step(0x10 | 0x200, 0.25f, 1.0f), b = Step(0x200, 0.75f, 1.0f);
    auto morph = VANew<RKVAMorphColour>();
    b.link = RKInterfacePtr<IRKUnknown>(static_cast<IRKVAMorphColour*>(morph.Get()));
    d->AddStep(a);
    d->AddStep(b);
    d->SetLoop(true);
    auto movie = VANew<RKVATimeMovie>();
    d->BeginGroup(RKInterfacePtr<IRKVATimeMovie>(movie.Get()));
    auto letters = VANew<RKVALetterObject>();
    auto fill = SolidFill(0x00808080);
    auto letter = VANew<VATestLetter>(RKFloatRect(0, 0, 1, 1), fill);
    letters->AddLetter(RKInterfacePtr<IRKLetterRenderItem>(letter.Get()));
    d->AddObject(RKInterfacePtr<IRKVAObject>(static_cast<IRKVAObject*>(letters.Get())));
    d->Apply(nullptr);
    // Width 1 moved by 1 in each step: S = 2.
    std::vector<float> durations;
    for (const RKVATimedEntry& e : movie->GetTimedEntries())
        durations.push_back(e.info.duration);
    EXPECT_EQ(durations, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_TRUE(movie->GetLoop());
    EXPECT_EQ(letters->GetMorphs().size(), 1u);
    // The steps' own display data are not the measured copies.
    EXPECT_EQ(a.startData->GetEntries().front().value, 0.0f);
    EXPECT_EQ(b.endData->GetEntries().front().value, 1.0f);

    // No steps: every object is static; an empty group adds nothing.
    auto none = VANew<RKVAVectorAnimationDescription>();
    auto statics = VANew<RKVATimeMovie>();
    none->BeginGroup(RKInterfacePtr<IRKVATimeMovie>(statics.Get()));
    none->BeginGroup(RKInterfacePtr<IRKVATimeMovie>(statics.Get()));
    auto o = VANew<VATestObject>();
    none->AddObject(RKInterfacePtr<IRKVAObject>(static_cast<IRKVAObject*>(o.Get())));
    none->Apply(nullptr);
    EXPECT_TRUE(statics->GetTimedEntries().empty());
    EXPECT_EQ(statics->GetObjectCount(), 1);
    movie->Dispose();
    statics->Dispose();
}

TEST(VADescription, GlobalDescriptionTable)
{
    auto g = VANew<RKVAVectorAnimationGlobalDescription>();
    auto d1 = VANew<RKVAVectorAnimationDescription>(), d2 = VANew<RKVAVectorAnimationDescription>();
    EXPECT_TRUE(g->GetFlag());
    RKInterfacePtr<IRKVAVectorAnimationDescription> out;
    g->GetDescription(&out, 3);
    EXPECT_FALSE(out);
    EXPECT_EQ(g->GetCount(), 4);
    g->SetDescription(RKInterfacePtr<IRKVAVectorAnimationDescription>(d1.Get()), 1);
    g->SetDescription(RKInterfacePtr<IRKVAVectorAnimationDescription>(d2.Get()), 1);
    g->GetDescription(&out, 1);
    EXPECT_EQ(out.Get(), static_cast<IRKVAVectorAnimationDescription*>(d2.Get()));
    // Indexes from a file do not grow the table without bound.
    g->GetDescription(&out, -1);
    g->GetDescription(&out, 1 << 30);
    EXPECT_FALSE(out);
    EXPECT_EQ(g->GetCount(), 4);
}

TEST(VALibrary, ThirteenClassesByClassId)
{
    RKTestApp app;
    IRKLibraryEntryPoint* e = RKGetVALibraryEntryPoint();
    app.RegisterLibrary(e);
    e->Release();
    int rows = 0;
    for (const RKClassTableEntry* t = RKGetVALibraryClassTable(); t->classId; ++t) {
        RKInterfacePtr<IRKUnknown> made;
        RKVAVectorAnimationInstanceArgument arg;
        EXPECT_TRUE(app.CreateInstance(*t->classId, IID_IRKUnknown, made, &arg)) << rows;
        ++rows;
    }
    EXPECT_EQ(rows, 13);

    RKInterfacePtr<IRKVAMovie> wrong;
    EXPECT_FALSE(app.CreateInstance(CLSID_RKVAMoviePlayer, IID_IRKVAMovie, wrong));
    EXPECT_FALSE(wrong);
    RKInterfacePtr<IRKVAMoviePlayer> player;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKVAMoviePlayer, IID_IRKVAMoviePlayer, player));
    RKInterfacePtr<IRKGfxVectorAnimPlayer> drawingSide;
    EXPECT_TRUE(player.QueryInto(IID_IRKGfxVectorAnimPlayer, drawingSide));

    RKInterfacePtr<IRKVATypedMovie> typed;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKVATypedMovie, IID_IRKVATypedMovie, typed));
    EXPECT_EQ(typed->GetType(), -1);
    EXPECT_EQ(typed->GetCellCount(), 0);
    EXPECT_EQ(typed->GetFrameRate(), 25);

    auto global = VANew<RKVAVectorAnimationGlobalDescription>();
    RKVAVectorAnimationInstanceArgument arg{global.Get(), 2.5f};
    RKInterfacePtr<IRKVAVectorAnimationInstance> instance;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKVAVectorAnimationInstance, IID_IRKVAVectorAnimationInstance, instance, &arg));
    EXPECT_EQ(instance->GetValue(), 2.5f);
    EXPECT_EQ(instance->GetDescription().Get(), static_cast<IRKVAVectorAnimationGlobalDescription*>(global.Get()));
    auto clone = instance->Clone();
    EXPECT_NE(clone.Get(), instance.Get());
    EXPECT_EQ(clone->GetValue(), 2.5f);
    EXPECT_EQ(clone->GetDescription().Get(), instance->GetDescription().Get());
}


TEST(VAKinds, BitmapConvertsOnceForAnotherFormat)
{
    RKTestApp app;
    RKTestRegisterGraphicsLibraries(app);
    auto surface = [](int depth) {
        RKInterfacePtr<RKDIBSurface> s;
        s.Attach(new RKDIBSurface(nullptr, nullptr));
        RKGfxPixelFormat f;
        f.SetDepth(depth, depth == 16);
        EXPECT_TRUE(s->CreateWithPixelFormat(RKRect(0, 0, 16, 16), f));
        return s;
    };
    auto source = surface(32), same = surface(32), other = surface(16);
    source->FillRect(RKRect(0, 0, 16, 16), 0x000000FF);
    auto bitmap = VANew<RKVABitmapObject>();
    bitmap->SetBitmap(RKInterfacePtr<IRKGfxSurface>(static_cast<IRKGfxSurface*>(source.Get())));
    RKGfxObjectRect area;
    bitmap->GetObjectRect(&area);
    EXPECT_EQ(area.GetRect(), RKFloatRect(0, 0, 16, 16));
    RKGfxPolygonDrawData data{RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 16, 16)), 255)};
    bitmap->Draw(same.Get(), nullptr, nullptr, 0.0f, &data);
    EXPECT_FALSE(bitmap->HasConvertedCopy());
    bitmap->Draw(other.Get(), nullptr, nullptr, 0.0f, &data);
    EXPECT_TRUE(bitmap->HasConvertedCopy());
    bitmap->Draw(same.Get(), nullptr, nullptr, 0.0f, &data);
    EXPECT_FALSE(bitmap->HasConvertedCopy());
    bitmap->Draw(other.Get(), nullptr, nullptr, 0.0f, &data);
    EXPECT_TRUE(bitmap->HasConvertedCopy());
    // The copy carries the source's pixels into the other format: red in 5-6-5.
    RKGfxPixelBuffer* b = other->LockDib(other->GetRect(), 1);
    uint16_t pixel = 0;
    std::memcpy(&pixel, b->GetPixelAddress(5, 5), 2);
    other->UnlockDib();
    EXPECT_EQ(pixel >> 11, 0x1Fu) << std::hex << pixel;
    bitmap->SetBitmap(RKInterfacePtr<IRKGfxSurface>());
    EXPECT_FALSE(bitmap->HasConvertedCopy());
    for (auto* s : {source.Get(), same.Get(), other.Get()})
        s->Close();
}

// Laid-out text into movie objects: a letter a character, placed at its
// centre, with its cell as background box and underline; words end at runs
// with trailing spaces; bullets go with the first word.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKText/IRKLetterRenderItem.h"
#include "rklib2/RKText/IRKTextStyle2.h"
#include "rklib2/RKText/IRKTextToMovieConverter.h"
#include "vanim/RKTextToMovieConverter.h"
#include "rklib2/RKText/RKBulletItem.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"
#include "rklib2/RKVector/IRKVectorProperties.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "vanim/IRKVADrawables.h"
#include "vanim/RKVALibrary.h"

namespace {

// A run placed by hand: characters, glyph x positions on baseline 12 of its
// mask, the mask origin, trailing spaces and widths. Without a font every
// glyph box is empty, so each letter's centre is its glyph position.
template <class Base>
class VACPlacedRun : public Base {
public:
    void Place(const std::u16string& text, const std::vector<float>& xs, RKPoint origin, int32_t trailing,
               float textWidth, float spaceWidth = 4.0f)
    {
        this->StoreCharacters(text.data(), text.size());
        this->m_glyphPositions.clear();
        for (float x : xs)
            this->m_glyphPositions.push_back(RKFloatPoint(x, 12.0f));
        this->m_maskOrigin = origin;
        this->m_trailingSpaces = trailing;
        this->m_textWidth = textWidth;
        this->m_spaceWidth = spaceWidth;
    }
    void Underline(int32_t style, IRKVectorPenProperties* pen)
    {
        this->m_underlineStyle = style;
        this->m_underlinePen = pen;
    }
};
using VACRun = VACPlacedRun<RKTextItem2>;
using VACTextBullet = VACPlacedRun<RKBulletItem>;

template <class T>
RKInterfacePtr<T> Own(T* p)
{
    RKInterfacePtr<T> out;
    out.Attach(p);
    return out;
}

struct VACMade {
    char16_t code = 0;
    RKFloatPoint position;
    // Children: kind (layer) and polygon bounds.
    std::vector<std::pair<int32_t, RKFloatRect>> subs;
    std::vector<RKInterfacePtr<IRKVASubVectorObject>> subObjects;
};

std::vector<VACMade> VACRead(RKList<IRKVADrawObject*>& list)
{
    std::vector<VACMade> out;
    for (auto pos = list.GetHeadPosition(); pos;) {
        IRKVADrawObject* o = list.GetNext(pos);
        VACMade m;
        m.position = *o->GetPosition();
        RKInterfacePtr<IRKVALetterObject> letter;
        if (RKInterfacePtr<IRKUnknown>(o).QueryInto(IID_IRKVALetterObject, letter) && letter) {
            RKVAPosition p = letter->GetFirstLetterPosition();
            RKInterfacePtr<IRKLetterRenderItem> item;
            letter->GetNextLetter(&item, &p);
            int16_t code = 0;
            RKInterfacePtr<IRKTextStyle2> style;
            if (item)
                item->GetLetter(&code, style);
            m.code = char16_t(code);
        }
        for (RKVAPosition p = o->GetFirstChildPosition(); p;) {
            IRKVAObject* child = o->GetNextChild(p);
            RKInterfacePtr<IRKVADrawObject> draw;
            RKInterfacePtr<IRKVASubVectorObject> sub;
            RKInterfacePtr<IRKUnknown>(child).QueryInto(IID_IRKVADrawObject, draw);
            RKInterfacePtr<IRKUnknown>(child).QueryInto(IID_IRKVASubVectorObject, sub);
            RKInterfacePtr<IRKPolygon> polygon;
            RKFloatRect r;
            if (sub && sub->GetPolygon(&polygon) && polygon)
                polygon->GetBounds(r);
            m.subs.push_back({draw ? draw->GetLayer() : -1, r});
            m.subObjects.push_back(sub);
        }
        out.push_back(std::move(m));
    }
    return out;
}

class VAConverter : public ::testing::Test {
protected:
    VAConverter()
    {
        RKTestRegisterGraphicsLibraries(app);
        for (IRKLibraryEntryPoint* e :
             {RKTextModule::GetEntryPoint(), RKGetVectorLibraryEntryPoint(), RKGetVALibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        app.CreateInstance(CLSID_RKTextToMovieConverter, IID_IRKTextToMovieConverter, converter);
        fill = Own(new RKGfxFillColour);
        background = Own(new RKGfxFillColour);
        line = Own(new FakeTextLine);
        line->ascent = 8.0f;
        line->descent = 3.0f;
        line->underlineOffset = 2.3f;
        line->underlineThickness = 2.0f;
    }
    ~VAConverter() override { RKReleaseDrawObjectList(list); }

    // Runs chained in one line, each with the two fills.
    void Chain(std::initializer_list<RKTextItem2*> runs)
    {
        RKTextItem2* last = nullptr;
        for (RKTextItem2* r : runs) {
            r->SetTextFill(fill.Get());
            r->SetBackgroundFill(background.Get());
            if (last)
                last->InsertAfter(r);
            last = r;
        }
        line->SetItems(*runs.begin());
    }

    RKTestApp app;
    RKInterfacePtr<IRKTextToMovieConverter> converter;
    RKInterfacePtr<RKGfxFillColour> fill, background;
    RKInterfacePtr<FakeTextLine> line;
    RKList<IRKVADrawObject*> list;
    RKFloatRect bounds;
};

} // namespace

TEST_F(VAConverter, WordsOfRunsGiveLettersInOrderWithTheirCells)
{
    ASSERT_TRUE(converter);
    auto a = Own(new VACRun), b = Own(new VACRun), c = Own(new VACRun);
    a->Place(u"abc", {0.0f, 10.4f, 17.6f}, RKPoint(5, 20), 0, 25.2f);
    b->Place(u"de", {0.0f, 6.0f}, RKPoint(40, 20), 1, 11.5f);
    c->Place(u"f", {0.0f}, RKPoint(70, 20), 0, 5.3f);
    Chain({a.Get(), b.Get(), c.Get()});

    IRKTextItem2* item = a.Get();
    IRKTextItem2* bullet = nullptr;
    converter->Convert(&item, &bullet, list, bounds, RKInterfacePtr<IRKPolygon>(), 1, 0);
    EXPECT_EQ(item, static_cast<IRKTextItem2*>(b.Get()));

    // Cell rows from floor(1 - 8) to ceil(3 + 1); a run's last letter spans
    // to its full width (trailing spaces too) when a run follows.
    struct Case {
        char16_t code;
        float x, right;
    } const cases[] = {
        {u'a', 5.0f, 12.0f},   // ceil(10.4) - 0 + 1
        {u'b', 15.4f, 9.0f},   // ceil(17.6) - floor(10.4) + 1
        {u'c', 22.6f, 10.0f},  // ceil(25.2) - floor(17.6) + 1
        {u'd', 40.0f, 7.0f},   // a new run starts from 0
        {u'e', 46.0f, 11.0f},  // ceil(11.5 + 4) - floor(6) + 1
    };
    const std::vector<VACMade> made = VACRead(list);
    ASSERT_EQ(made.size(), std::size(cases));
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i].code, cases[i].code);
        EXPECT_FLOAT_EQ(made[i].position.x, cases[i].x);
        EXPECT_FLOAT_EQ(made[i].position.y, 32.0f);
        ASSERT_EQ(made[i].subs.size(), 1u);
        EXPECT_EQ(made[i].subs[0].first, 2);
        const RKFloatRect& cell = made[i].subs[0].second;
        EXPECT_FLOAT_EQ(cell.left, 0.0f);
        EXPECT_FLOAT_EQ(cell.right, cases[i].right);
        EXPECT_FLOAT_EQ(cell.top, -7.0f);
        EXPECT_FLOAT_EQ(cell.bottom, 4.0f);
    }
    EXPECT_FLOAT_EQ(bounds.left, 5.0f);
    EXPECT_FLOAT_EQ(bounds.top, 25.0f);
    EXPECT_FLOAT_EQ(bounds.right, 57.0f);
    EXPECT_FLOAT_EQ(bounds.bottom, 36.0f);

    // The next word: the line's last run spans only to its text width.
    RKReleaseDrawObjectList(list);
    item = item->GetNextInLine();
    bounds = RKFloatRect();
    converter->Convert(&item, &bullet, list, bounds, RKInterfacePtr<IRKPolygon>(), 1, 0);
    EXPECT_EQ(item, nullptr);
    const std::vector<VACMade> last = VACRead(list);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_FLOAT_EQ(last[0].subs[0].second.right, 7.0f);
}

TEST_F(VAConverter, SpacesOnlyRunEndsTheWordWithoutLetters)
{
    auto spaces = Own(new VACRun), after = Own(new VACRun);
    spaces->Place(u"", {}, RKPoint(0, 0), 2, 0.0f);
    after->Place(u"x", {0.0f}, RKPoint(9, 0), 0, 4.0f);
    Chain({spaces.Get(), after.Get()});
    IRKTextItem2* item = spaces.Get();
    converter->Convert(&item, nullptr, list, bounds, RKInterfacePtr<IRKPolygon>(), 1, 0);
    EXPECT_EQ(item, static_cast<IRKTextItem2*>(spaces.Get()));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(VAConverter, UnderlinesByStyleAndNoBackgroundsOnRequest)
{
    struct Case {
        int32_t style;
        float dash; // 0: solid
    } const cases[] = {{1, 0.0f}, {2, 3.0f}, {3, 8.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        RKReleaseDrawObjectList(list);
        auto run = Own(new VACRun);
        run->Place(u"uv", {0.0f, 6.0f}, RKPoint(0, 0), 0, 10.0f);
        RKInterfacePtr<IRKVectorPenProperties> pen;
        app.CreateInstance(CLSID_RKVectorPenProperties2, IID_IRKVectorPenProperties, pen);
        run->Underline(k.style, pen.Get());
        Chain({run.Get()});
        IRKTextItem2* item = run.Get();
        converter->Convert(&item, nullptr, list, bounds, RKInterfacePtr<IRKPolygon>(), 1, 1);
        const std::vector<VACMade> made = VACRead(list);
        ASSERT_EQ(made.size(), 2u);
        // Only the underline: y = ceil(2.3) + 2 / 2.
        ASSERT_EQ(made[1].subs.size(), 1u);
        EXPECT_EQ(made[1].subs[0].first, 1);
        RKInterfacePtr<IRKPolygon> polygon;
        made[1].subObjects[0]->GetPolygon(&polygon);
        ASSERT_TRUE(polygon);
        RKPolygonPosition p = polygon->GetHeadPosition();
        RKInterfacePtr<IRKContour> contour;
        polygon->GetNext(contour, &p);
        ASSERT_TRUE(contour);
        float x0, y0, x1, y1;
        uint8_t t0, t1;
        contour->GetFirstPoint(&x0, &y0, &t0);
        contour->GetLastPoint(&x1, &y1, &t1);
        EXPECT_FLOAT_EQ(x0, 0.0f);
        EXPECT_FLOAT_EQ(x1, 5.0f); // ceil(10) - floor(6) + 1
        EXPECT_FLOAT_EQ(y0, 4.0f);
        EXPECT_FLOAT_EQ(y1, 4.0f);
        EXPECT_EQ(t0, 17);
        EXPECT_EQ(t1, 20);
        RKInterfacePtr<IRKVectorPenProperties> made_pen;
        made[1].subObjects[0]->GetPen(&made_pen);
        ASSERT_TRUE(made_pen);
        EXPECT_FLOAT_EQ(made_pen->GetWidth(), 2.0f);
        EXPECT_EQ(made_pen->GetFill().Get(), static_cast<IRKGfxFill*>(fill.Get()));
        RKInterfacePtr<IRKVectorPenProperties2> pen2;
        made_pen.QueryInto(IID_IRKVectorPenProperties2, pen2);
        ASSERT_TRUE(pen2 && pen2->GetStyle());
        float* lengths = nullptr;
        uint32_t count = 0;
        pen2->GetStyle()->GetDashes(&lengths, &count);
        if (k.dash == 0.0f) {
            EXPECT_EQ(count, 0u);
        } else {
            ASSERT_GE(count, 1u);
            EXPECT_FLOAT_EQ(lengths[0], k.dash);
        }
    }
}

TEST_F(VAConverter, BulletsGoWithTheFirstWordOnly)
{
    auto run = Own(new VACRun);
    run->Place(u"w", {0.0f}, RKPoint(50, 0), 1, 6.0f);
    Chain({run.Get()});

    // A shape bullet: a vector object at the scaled shape's centre, the
    // bounds untouched by it.
    auto shape = Own(new RKTemplateVector());
    shape->SetBounds(RKFloatRect(-10.3f, -5.2f, 10.3f, 5.7f));
    auto graphical = Own(new RKGraphicalBulletItem());
    graphical->SetShape(shape.Get());
    graphical->SetShapeColour(0x123456);
    IRKTextItem2* item = run.Get();
    IRKTextItem2* bullet = graphical.Get();
    converter->Convert(&item, &bullet, list, bounds, RKInterfacePtr<IRKPolygon>(), 1, 1);
    EXPECT_EQ(bullet, nullptr);
    ASSERT_EQ(list.GetCount(), 2);
    RKInterfacePtr<IRKVAVectorObject> vector;
    RKInterfacePtr<IRKUnknown>(list.GetHead()).QueryInto(IID_IRKVAVectorObject, vector);
    ASSERT_TRUE(vector);
    EXPECT_FLOAT_EQ(list.GetHead()->GetPosition()->x, 10.3f);
    EXPECT_FLOAT_EQ(list.GetHead()->GetPosition()->y, 5.45f);
    ASSERT_TRUE(vector->GetColours());
    EXPECT_EQ(vector->GetColours()[0], 0u);
    EXPECT_EQ(vector->GetColours()[1], 0x123456u);
    EXPECT_EQ(vector->GetColours()[2], 0x123456u);
    // The bounds are the letter's cell alone: x 50..57.
    EXPECT_FLOAT_EQ(bounds.left, 50.0f);
    EXPECT_FLOAT_EQ(bounds.right, 57.0f);

    // A text bullet makes one letter of its first character, first in the
    // list; one without characters makes none.
    for (const std::u16string text : {u"7.", u""}) {
        RKReleaseDrawObjectList(list);
        auto numbered = Own(new VACTextBullet);
        numbered->Place(text, {0.0f, 6.0f}, RKPoint(1, 2), 0, 12.0f);
        item = run.Get();
        bullet = numbered.Get();
        converter->Convert(&item, &bullet, list, bounds, RKInterfacePtr<IRKPolygon>(), 1, 1);
        EXPECT_EQ(bullet, nullptr);
        const std::vector<VACMade> made = VACRead(list);
        if (text.empty()) {
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].code, u'w');
        } else {
            ASSERT_EQ(made.size(), 2u);
            EXPECT_EQ(made[0].code, u'7');
            EXPECT_FLOAT_EQ(made[0].position.x, 1.0f);
            EXPECT_FLOAT_EQ(made[0].position.y, 14.0f);
            EXPECT_TRUE(made[0].subs.empty());
        }
    }
}

TEST_F(VAConverter, TemplateCopiedOntoEachLetterAtItsCentre)
{
    auto run = Own(new VACRun);
    run->Place(u"ab", {0.0f, 8.0f}, RKPoint(10, 0), 0, 14.0f);
    Chain({run.Get()});
    RKInterfacePtr<IRKPolygon> templatePolygon;
    app.CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, templatePolygon);
    ASSERT_TRUE(templatePolygon);
    const RKFloatRect square(0.0f, 0.0f, 4.0f, 4.0f);
    templatePolygon->AddRectangle(&square, true);
    IRKTextItem2* item = run.Get();
    converter->Convert(&item, nullptr, list, bounds, templatePolygon, 1, 1);
    ASSERT_EQ(list.GetCount(), 2);
    const float xs[] = {10.0f, 18.0f};
    int i = 0;
    for (auto pos = list.GetHeadPosition(); pos; ++i) {
        IRKVADrawObject* o = list.GetNext(pos);
        RKInterfacePtr<IRKPolygon> copy;
        ASSERT_TRUE(o->GetAttribute() && o->GetAttribute()->QueryInto(IID_IRKPolygon, copy) && copy);
        EXPECT_NE(copy.Get(), templatePolygon.Get());
        RKFloatRect r;
        copy->GetBounds(r);
        EXPECT_FLOAT_EQ(r.left, -xs[i]);
        EXPECT_FLOAT_EQ(r.top, -12.0f);
    }
    RKFloatRect r;
    templatePolygon->GetBounds(r);
    EXPECT_FLOAT_EQ(r.left, 0.0f);
}

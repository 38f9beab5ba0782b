// Building the animated text's movie: which lines are in view, the
// sub-movies of the described levels and where their objects are placed,
// the order the levels are applied in and the time scale. The movies and
// descriptions are the vector-animation module's; the letters' converter
// is a recording kind registered here under its class id.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXTextAnimationBuilder.h"
#include "PLXCommon/Appearance/PLXTextAnimationSource.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKText/IRKTextToMovieConverter.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/RKVALibrary.h"
#include "vanim/RKVATimeMovie.h"
#include "vanim/RKVAVectorAnimationDescription.h"
#include "vanim/RKVAVectorAnimationGlobalDescription.h"
#include "vanim/RKVAVectorAnimationInstance.h"

namespace TextAnimationBuilderTest {

std::vector<std::string> g_log;

// A letter, 2 wide and 4 high.
class Letter : public RKVADrawObject {
public:
    Letter(std::string n, RKFloatPoint p) : name(std::move(n)) { SetPosition(p); }
    void Draw(IRKGfxDrawTarget*, const RKGfxTransformChain*, const RKGfxTransformChain*, float,
              RKGfxPolygonDrawData*) override
    {
    }
    void GetObjectRect(RKGfxObjectRect* out) override { out->SetFloatRect(RKFloatRect(0, 0, 2, 4)); }
    std::string name;
};

// The letters of each run, at given places.
std::map<IRKTextItem2*, std::vector<std::pair<std::string, RKFloatPoint>>> g_letters;

// A document of paragraphs of lines 10 high (8 above the baseline, 2 below)
// that records the frame it was laid out in.
class Text : public RKPaginatedText {
public:
    Text() : RKPaginatedText(nullptr) {}
    void Prepare(const RKGfxTransformChain* chain, const RKRect& frame, int32_t flags) override
    {
        laidOut = frame;
        RKPaginatedText::Prepare(chain, frame, flags);
    }
    // Paragraphs of lines of one item each; letter "pNlNiNcN" at (10 c, 10 line + 2).
    void Build(int32_t paragraphCount, int32_t linesEach, int32_t itemsEach = 1, int32_t lettersEach = 2)
    {
        ClearParagraphs();
        g_letters.clear();
        float unwrapped = -1.0f;
        SetWrapWidth(&unwrapped);
        RKTextParagraphItem* lastParagraph = nullptr;
        int32_t lineNumber = 0;
        for (int32_t p = 0; p < paragraphCount; ++p) {
            RKInterfacePtr<IRKTextParagraphItem> paragraph;
            paragraph.Attach(CreateParagraph());
            if (lastParagraph)
                lastParagraph->InsertAfter(paragraph.Get());
            else
                SetFirstParagraph(paragraph.Get());
            lastParagraph = RKTextParagraphItem::From(paragraph.Get());
            RKLineItem2* lastLine = nullptr;
            for (int32_t l = 0; l < linesEach; ++l, ++lineNumber) {
                RKInterfacePtr<IRKLineItem2> line;
                line.Attach(CreateLine());
                if (lastLine)
                    lastLine->InsertAfter(line.Get());
                else
                    paragraph->SetLines(line.Get());
                lastLine = RKLineItem2::From(line.Get());
                IRKTextItem2* lastItem = nullptr;
                for (int32_t i = 0; i < itemsEach; ++i) {
                    RKInterfacePtr<IRKTextItem2> item;
                    item.Attach(new RKTextItem2);
                    auto& letters = g_letters[item.Get()];
                    for (int32_t c = 0; c < lettersEach; ++c)
                        letters.push_back({"p" + std::to_string(p) + "l" + std::to_string(lineNumber) + "i" +
                                               std::to_string(i) + "c" + std::to_string(c),
                                           RKFloatPoint(float(10 * (i * lettersEach + c)),
                                                        float(10 * lineNumber + 2))});
                    if (lastItem)
                        lastItem->InsertAfter(item.Get());
                    else
                        line->SetItems(item.Get());
                    lastItem = item.Get();
                }
                line->IncludeExtents(8.0f, -2.0f);
            }
        }
    }
    void SetTop(float top) { SetScrollPosition(RKFloatPoint(0.0f, top)); }
    RKRect laidOut;
};

class Converter : public RKUnknown, public virtual IRKTextToMovieConverter {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKTextToMovieConverter)
            return Answer(static_cast<IRKTextToMovieConverter*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    // Each run is a word of its own here: the item pointer stays on it.
    void Convert(IRKTextItem2** item, IRKTextItem2** bullet, RKList<IRKVADrawObject*>& letters,
                 RKFloatRect& bounds, const RKInterfacePtr<IRKPolygon>& templatePolygon, int32_t extra,
                 uint8_t flag) override
    {
        EXPECT_FALSE(templatePolygon);
        EXPECT_EQ(extra, 1);
        EXPECT_EQ(flag, 7);
        if (bullet)
            *bullet = nullptr;
        bounds = RKFloatRect();
        for (auto& [name, at] : g_letters[*item]) {
            letters.AddTail(static_cast<IRKVADrawObject*>(new Letter(name, at)));
            bounds.Union(RKFloatRect(at.x, at.y, at.x + 2, at.y + 4), true);
        }
    }
};

// A level description that logs when it is applied and what it is given.
class Description : public RKVAVectorAnimationDescription {
public:
    explicit Description(int32_t l) : level(l) {}
    void Apply(RKVAObjectPlacement* placement) override
    {
        g_log.push_back("apply " + std::to_string(level));
        if (placement && placement->rects[0] && placement->rects[1]) {
            textRect = *placement->rects[0];
            pageRect = *placement->rects[1];
        }
        RKVAVectorAnimationDescription::Apply(placement);
    }
    int32_t level;
    RKFloatRect textRect, pageRect;
};

IRKUnknown* MakeConverter(void*) { return static_cast<IRKTextToMovieConverter*>(new Converter); }
const RKClassTableEntry kClasses[] = {
    {&CLSID_RKTextToMovieConverter, MakeConverter},
    {nullptr, nullptr},
};

class TextObject : public PLXTestActive, public PLXTextAnimationSource {
public:
    TextObject() : PLXTestActive(uint32_t(7)) {}
    IRKPaginatedText* GetPaginatedText() override { return &text; }
    RKFloatRect GetAnimationRect() override { return rect; }
    bool GetAnimationPageRect(RKFloatRect& r) override
    {
        r = RKFloatRect(0, 0, 200, 100);
        return true;
    }
    Text text;
    RKFloatRect rect = RKFloatRect(10, 0, 110, 25);
};

// The objects of a movie, in index order.
std::vector<IRKVAObject*> Objects(IRKVAMovie* m)
{
    std::vector<IRKVAObject*> out;
    for (RKVAPosition p = m ? m->GetFirstObjectPosition() : 0; p;)
        out.push_back(m->GetNextObject(p).Get());
    return out;
}

IRKVAMovie* AsMovie(IRKVAObject* o)
{
    return dynamic_cast<RKVAMovie*>(o);
}

std::vector<std::string> Names(IRKVAMovie* m)
{
    std::vector<std::string> out;
    for (IRKVAObject* o : Objects(m))
        if (auto* l = dynamic_cast<Letter*>(o))
            out.push_back(l->name);
    return out;
}

class Builder : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        va.Attach(RKGetVALibraryEntryPoint());
        app.RegisterLibrary(va.Get());
        classes.Attach(new RKLibraryEntryPoint(kClasses, -1));
        app.RegisterLibrary(classes.Get());
        global.Attach(new RKVAVectorAnimationGlobalDescription);
        Reset(1.0f);
    }
    void TearDown() override
    {
        if (built)
            built->Dispose();
    }
    void Reset(float value)
    {
        levels.clear();
        global.Attach(new RKVAVectorAnimationGlobalDescription);
        instance.Attach(new RKVAVectorAnimationInstance(global.Get(), value));
    }
    void Describe(std::initializer_list<int32_t> which)
    {
        for (int32_t l : which) {
            RKInterfacePtr<Description> d;
            d.Attach(new Description(l));
            levels[l] = d;
            global->SetDescription(RKInterfacePtr<IRKVAVectorAnimationDescription>(d.Get()), l);
        }
    }
    Description* Level(int32_t l) { return levels.count(l) ? levels[l].Get() : nullptr; }
    RKInterfacePtr<IRKVAMovie> Build(PLXObject* o)
    {
        if (built)
            built->Dispose();
        built = PLXTextAnimationBuilder::BuildTextAnimationMovie(o, instance.Get(), 25, 7);
        return built;
    }

    PLXTestApp app;
    RKInterfacePtr<IRKLibraryEntryPoint> va, classes;
    RKInterfacePtr<RKVAVectorAnimationGlobalDescription> global;
    RKInterfacePtr<RKVAVectorAnimationInstance> instance;
    std::map<int32_t, RKInterfacePtr<Description>> levels;
    RKInterfacePtr<IRKVAMovie> built;
    TextObject object;
};

TEST_F(Builder, OnlyLinesWhollyInViewAreAnimated)
{
    // Lines are 10 high; letters of line n sit at y = 10 n + 2.
    struct Case {
        float top;
        float height;
        std::vector<int32_t> lines; // none: no movie
    } cases[] = {
        {0, 25, {0, 1}},    {5, 25, {1, 2}},    {10, 30, {1, 2, 3}},
        {0, 5, {}},         {35, 30, {4, 5}},   {0, 100, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top * 1000 + c.height);
        Reset(1.0f);
        Describe({4});
        object.text.Build(3, 2);
        object.text.SetTop(c.top);
        object.rect = RKFloatRect(0, 0, 100, c.height);
        RKInterfacePtr<IRKVAMovie> movie = Build(&object);
        EXPECT_EQ(movie.IsValid(), !c.lines.empty());
        std::vector<std::string> expected;
        for (int32_t line : c.lines)
            for (int32_t ch = 0; ch < 2; ++ch)
                expected.push_back("p" + std::to_string(line / 2) + "l" + std::to_string(line) + "i0c" +
                                   std::to_string(ch));
        // Without steps the letters stand still in the whole movie.
        EXPECT_EQ(Names(movie.Get()), expected);
        // Laid out without limits first.
        EXPECT_EQ(object.text.laidOut.left, -1073741824);
    }
}

TEST_F(Builder, ParagraphAndLetterLevelsMakeOneMoviePerParagraph)
{
    Describe({1, 4});
    object.text.Build(2, 2);
    object.rect = RKFloatRect(0, 0, 100, 100);
    RKInterfacePtr<IRKVAMovie> movie = Build(&object);
    ASSERT_TRUE(movie);
    const std::vector<IRKVAObject*> paragraphs = Objects(movie.Get());
    ASSERT_EQ(paragraphs.size(), 2u);
    // Paragraph 0: letters at x 0..12, y 2..16; its centre (6, 9).
    IRKVAMovie* first = AsMovie(paragraphs[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->GetPosition()->x, 6.0f);
    EXPECT_FLOAT_EQ(first->GetPosition()->y, 9.0f);
    EXPECT_EQ(first->GetLayerCount(), 3);
    const std::vector<IRKVAObject*> letters = Objects(first);
    ASSERT_EQ(letters.size(), 4u);
    EXPECT_FLOAT_EQ(letters[0]->GetPosition()->x, 0.0f - 6.0f);
    EXPECT_FLOAT_EQ(letters[0]->GetPosition()->y, 2.0f - 9.0f);
    // Paragraph 1 (lines 2 and 3, y 22..36): centre (6, 29).
    IRKVAMovie* second = AsMovie(paragraphs[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->GetPosition()->y, 29.0f);
    EXPECT_EQ(Names(second).front(), "p1l2i0c0");
    // Letters first, then the paragraphs.
    EXPECT_EQ(g_log, (std::vector<std::string>{"apply 4", "apply 1"}));
}

TEST_F(Builder, EveryLevelNestsRelativeToItsParent)
{
    Describe({1, 2, 3, 4});
    object.text.Build(1, 2, 2, 1); // two items of one letter a line
    object.rect = RKFloatRect(0, 0, 100, 100);
    RKInterfacePtr<IRKVAMovie> movie = Build(&object);
    ASSERT_TRUE(movie);
    const auto paragraphs = Objects(movie.Get());
    ASSERT_EQ(paragraphs.size(), 1u);
    const auto lines = Objects(AsMovie(paragraphs[0]));
    ASSERT_EQ(lines.size(), 2u);
    const auto items = Objects(AsMovie(lines[0]));
    ASSERT_EQ(items.size(), 2u);
    const auto letters = Objects(AsMovie(items[1]));
    ASSERT_EQ(letters.size(), 1u);
    // Paragraph bounds (0, 2)-(12, 16): centre (6, 9). Line 0 (0, 2)-(12, 6):
    // centre (6, 4). Item 1 of line 0 (10, 2)-(12, 6): centre (11, 4).
    EXPECT_FLOAT_EQ(lines[0]->GetPosition()->x, 0.0f);
    EXPECT_FLOAT_EQ(lines[0]->GetPosition()->y, 4.0f - 9.0f);
    EXPECT_FLOAT_EQ(items[1]->GetPosition()->x, 11.0f - 6.0f);
    EXPECT_FLOAT_EQ(items[1]->GetPosition()->y, 0.0f);
    EXPECT_FLOAT_EQ(letters[0]->GetPosition()->x, 10.0f - 11.0f);
    EXPECT_FLOAT_EQ(letters[0]->GetPosition()->y, 2.0f - 4.0f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"apply 4", "apply 3", "apply 2", "apply 1"}));
    // What the display data measure against: the text and its page centred on the text.
    EXPECT_FLOAT_EQ(Level(1)->textRect.left, -50.0f);
    EXPECT_FLOAT_EQ(Level(1)->pageRect.left, -50.0f);
    EXPECT_FLOAT_EQ(Level(1)->pageRect.right, 150.0f);
}

TEST_F(Builder, WithoutALetterDescriptionANewOneTakesTheLetters)
{
    Describe({2});
    object.text.Build(1, 1);
    object.rect = RKFloatRect(0, 0, 100, 100);
    RKInterfacePtr<IRKVAMovie> movie = Build(&object);
    ASSERT_TRUE(movie);
    const auto lines = Objects(movie.Get());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Names(AsMovie(lines[0])), (std::vector<std::string>{"p0l0i0c0", "p0l0i0c1"}));
}

TEST_F(Builder, TimeScaleFlagAndStage)
{
    // One step a letter, two letters one after the other: the movie lasts
    // twice the step, stretched to the instance's value (seconds).
    struct Case {
        float step;
        float value;
        int32_t cells;
    } cases[] = {{1.0f, 1.0f, 26},
                 {0.5f, 2.0f, 51},
                 {0.0f, 1.0f, 1}, // no length: its own time
                 {0.5f, std::numeric_limits<float>::quiet_NaN(), 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Reset(c.value);
        Describe({4});
        RKVAEntryInfo step;
        step.flags = 0x400;
        step.duration = c.step;
        Level(4)->AddStep(step);
        global->SetFlag(false);
        object.text.Build(1, 1);
        object.rect = RKFloatRect(10.5f, 0, 110, 25);
        RKInterfacePtr<IRKVAMovie> out = Build(&object);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetCellCount(), c.cells);
        EXPECT_FALSE(out->GetOptionFlag());
        EXPECT_EQ(out->GetFrameRate(), 25);
        EXPECT_EQ(out->GetLayerCount(), 3);
        // The rectangle centred on the origin, rounded outwards: (-49.75, -12.5, 49.75, 12.5).
        EXPECT_EQ(out->GetRect(), RKRect(-50, -13, 50, 13));
    }
}

TEST_F(Builder, NoInstanceOrNoTextGivesNoMovie)
{
    Describe({4});
    EXPECT_FALSE(PLXTextAnimationBuilder::BuildTextAnimationMovie(&object, nullptr, 25, 7));
    PLXTestActive plain(uint32_t(3));
    EXPECT_FALSE(Build(&plain));
}

} // namespace TextAnimationBuilderTest

namespace TextAnimationBuilderTest {

TEST_F(Builder, ABuildThatGivesUpLeavesNoGroupsInTheDescriptions)
{
    // No line wholly in view: no movie, again and again; then one in view
    // animates its own letters only.
    Describe({1, 4});
    object.text.Build(3, 2);
    object.rect = RKFloatRect(0, 0, 100, 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Build(&object));
        EXPECT_EQ(Level(1)->GetGroupCount(), 0);
        EXPECT_EQ(Level(4)->GetGroupCount(), 0);
    }
    object.rect = RKFloatRect(0, 0, 100, 25);
    RKInterfacePtr<IRKVAMovie> movie = Build(&object);
    ASSERT_TRUE(movie);
    EXPECT_EQ(Level(1)->GetGroupCount(), 0);
    EXPECT_EQ(Level(4)->GetGroupCount(), 0);
    const std::vector<IRKVAObject*> paragraphs = Objects(movie.Get());
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(Names(AsMovie(paragraphs[0])), (std::vector<std::string>{"p0l0i0c0", "p0l0i0c1", "p0l1i0c0", "p0l1i0c1"}));
}

} // namespace TextAnimationBuilderTest

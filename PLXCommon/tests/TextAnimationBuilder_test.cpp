// Building the animated text's movie: which lines are in view, the
// sub-movies of the described levels and where their objects are placed,
// the order the levels are applied in and the time scale. The movie, the
// letters' converter and the level descriptions are recording kinds
// registered here under their class ids.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/IRKTextToMovieConverter.h"
#include "PLXCommon/Appearance/IRKVATimeMovie.h"
#include "PLXCommon/Appearance/IRKVAVectorAnimationDescription.h"
#include "PLXCommon/Appearance/IRKVAVectorAnimationGlobalDescription.h"
#include "PLXCommon/Appearance/IRKVAVectorAnimationInstance.h"
#include "PLXCommon/Appearance/PLXTextAnimationBuilder.h"
#include "PLXCommon/Appearance/PLXTextAnimationSource.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace TextAnimationBuilderTest {

std::vector<std::string> g_log;

class Movie : public RKUnknown,
              public virtual IRKVATimeMovie,
              public virtual IRKVAMovie,
              public virtual IRKVAObject,
              public virtual IRKVAMovieSource {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKVATimeMovie)
            return Answer(static_cast<IRKVATimeMovie*>(this), out);
        if (iid == IID_IRKVAMovie)
            return Answer(static_cast<IRKVAMovie*>(this), out);
        if (iid == IID_IRKVAObject)
            return Answer(static_cast<IRKVAObject*>(this), out);
        if (iid == IID_IRKVAMovieSource)
            return Answer(static_cast<IRKVAMovieSource*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void SetMode(int32_t m) override { mode = m; }
    void SetFrameRate(int32_t r) override { rate = r; }
    void SetBounds(const RKRect& b) override { bounds = b; }
    void SetMovieFlag(uint8_t f) override { flag = f; }
    void SetPosition(const RKFloatPoint& p) override { position = p; }
    RKFloatPoint GetPosition() override { return position; }
    float GetDuration() override { return duration; }
    bool CreateMovie(RKInterfacePtr<IRKVAMovieSource>& out, float s) override
    {
        scale = s;
        out.Attach(static_cast<IRKVAMovieSource*>(new Movie));
        made = dynamic_cast<Movie*>(out.Get());
        return true;
    }
    static float duration;
    int32_t mode = 1, rate = -1;
    RKRect bounds = RKRect(-1, -1, -1, -1);
    int flag = -1;
    RKFloatPoint position;
    float scale = -1;
    Movie* made = nullptr;
};
float Movie::duration = 1000.0f;
Movie* g_lastMovie = nullptr;

class Letter : public RKUnknown, public virtual IRKVAObject {
public:
    explicit Letter(std::string n, RKFloatPoint p) : name(std::move(n)), position(p) {}
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKVAObject)
            return Answer(static_cast<IRKVAObject*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void SetPosition(const RKFloatPoint& p) override { position = p; }
    RKFloatPoint GetPosition() override { return position; }
    std::string name;
    RKFloatPoint position;
};

// The letters of each run, at given places, each 2 wide and 4 high.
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
    bool Convert(IRKTextItem2* item, IRKTextItem2*, std::vector<RKInterfacePtr<IRKVAObject>>& letters,
                 RKFloatRect& bounds, const RKFloatRect* clip, int32_t mode, uint8_t flag) override
    {
        EXPECT_EQ(clip, nullptr);
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(flag, 7);
        bounds = RKFloatRect();
        for (auto& [name, at] : g_letters[item]) {
            RKInterfacePtr<IRKVAObject> l;
            l.Attach(static_cast<IRKVAObject*>(new Letter(name, at)));
            letters.push_back(l);
            bounds.Union(RKFloatRect(at.x, at.y, at.x + 2, at.y + 4), true);
        }
        return true;
    }
};

class Description : public RKUnknown, public virtual IRKVAVectorAnimationDescription {
public:
    explicit Description(int32_t l = 0) : level(l) {}
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKVAVectorAnimationDescription)
            return Answer(static_cast<IRKVAVectorAnimationDescription*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void SetName(const RKString&) override {}
    void AddStep(const PLXTextAnimationStep&) override {}
    void SetOrder(int32_t) override {}
    void SetDescriptionFlag(uint8_t) override {}
    // The level keeps what it is given, as a real description would.
    void BeginGroup(IRKVATimeMovie* m) override
    {
        held.push_back(RKInterfacePtr<IRKUnknown>(static_cast<IRKUnknown*>(m)));
        groups.push_back(dynamic_cast<Movie*>(m));
    }
    void AddObject(IRKVAObject* o) override
    {
        held.push_back(RKInterfacePtr<IRKUnknown>(static_cast<IRKUnknown*>(o)));
        objects.push_back(o);
        groupOf.push_back(groups.empty() ? nullptr : groups.back());
    }
    void Apply(RKVAApplyContext& c) override
    {
        g_log.push_back("apply " + std::to_string(level));
        context = c;
    }
    int32_t level;
    std::vector<Movie*> groups;
    std::vector<IRKVAObject*> objects;
    std::vector<Movie*> groupOf;
    std::vector<RKInterfacePtr<IRKUnknown>> held;
    RKVAApplyContext context;
};
Description* g_madeDescription = nullptr;
RKInterfacePtr<IRKUnknown> g_keepDescription;
RKInterfacePtr<IRKUnknown> g_keepMovie;

class Global : public RKUnknown, public virtual IRKVAVectorAnimationGlobalDescription {
public:
    void SetName(const RKString&) override {}
    void SetDescription(IRKVAVectorAnimationDescription*, int32_t) override {}
    void SetGlobalFlag(uint8_t) override {}
    void GetDescription(RKInterfacePtr<IRKVAVectorAnimationDescription>& out, int32_t i) override
    {
        out.Release();
        if (levels.count(i))
            out = RKInterfacePtr<IRKVAVectorAnimationDescription>(levels[i].Get());
    }
    uint8_t GetGlobalFlag() override { return 5; }
    std::map<int32_t, RKInterfacePtr<Description>> levels;
};

class Instance : public RKUnknown, public virtual IRKVAVectorAnimationInstance {
public:
    IRKVAVectorAnimationGlobalDescription* GetGlobalDescription() override { return &global; }
    int32_t GetDuration() override { return duration; }
    Global global;
    int32_t duration = 1000;
};

IRKUnknown* MakeMovie(void*)
{
    auto* m = new Movie;
    if (!g_lastMovie) {
        g_lastMovie = m; // the first is the whole movie, read after the builder lets it go
        g_keepMovie = RKInterfacePtr<IRKUnknown>(static_cast<IRKVATimeMovie*>(m));
    }
    return static_cast<IRKVATimeMovie*>(m);
}
IRKUnknown* MakeConverter(void*) { return static_cast<IRKTextToMovieConverter*>(new Converter); }
IRKUnknown* MakeDescription(void*)
{
    g_madeDescription = new Description(4);
    // The test reads it after the builder has let it go.
    g_keepDescription = RKInterfacePtr<IRKUnknown>(static_cast<IRKVAVectorAnimationDescription*>(g_madeDescription));
    return static_cast<IRKVAVectorAnimationDescription*>(g_madeDescription);
}
const RKClassTableEntry kClasses[] = {
    {&CLSID_RKVATimeMovie, MakeMovie},
    {&CLSID_RKTextToMovieConverter, MakeConverter},
    {&CLSID_RKVAVectorAnimationDescription, MakeDescription},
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

class Builder : public ::testing::Test {
protected:
    void TearDown() override
    {
        g_keepDescription.Release();
        g_keepMovie.Release();
    }
    void SetUp() override
    {
        g_log.clear();
        g_lastMovie = nullptr;
        g_madeDescription = nullptr;
        g_keepDescription.Release();
        g_keepMovie.Release();
        Movie::duration = 1000.0f;
        classes.Attach(new RKLibraryEntryPoint(kClasses, -1));
        app.RegisterLibrary(classes.Get());
    }
    void Describe(std::initializer_list<int32_t> levels)
    {
        for (int32_t l : levels) {
            RKInterfacePtr<Description> d;
            d.Attach(new Description(l));
            instance.global.levels[l] = d;
        }
    }
    Description* Level(int32_t l) { return instance.global.levels.count(l) ? instance.global.levels[l].Get() : nullptr; }
    RKInterfacePtr<IRKVAMovieSource> Build(PLXObject* o) { return PLXTextAnimationBuilder::BuildTextAnimationMovie(o, &instance, 25, 7); }
    static std::vector<std::string> Names(const Description* d)
    {
        std::vector<std::string> out;
        for (IRKVAObject* o : d->objects)
            if (auto* l = dynamic_cast<Letter*>(o))
                out.push_back(l->name);
        return out;
    }

    PLXTestApp app;
    RKInterfacePtr<IRKLibraryEntryPoint> classes;
    Instance instance;
    TextObject object;
};


TEST_F(Builder, OnlyLinesWhollyInViewAreAnimated)
{
    // Lines are 10 high; letters of line n sit at y = 10 n + 2.
    struct Case {
        float top;
        float height;
        std::vector<int32_t> lines; // none: an empty movie
    } cases[] = {
        {0, 25, {0, 1}},    {5, 25, {1, 2}},    {10, 30, {1, 2, 3}},
        {0, 5, {}},         {35, 30, {4, 5}},   {0, 100, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top * 1000 + c.height);
        Describe({4});
                object.text.Build(3, 2);
        object.text.SetTop(c.top);
        object.rect = RKFloatRect(0, 0, 100, c.height);
        g_lastMovie = nullptr;
        g_keepMovie.Release();
        RKInterfacePtr<IRKVAMovieSource> movie = Build(&object);
        EXPECT_EQ(movie.IsValid(), !c.lines.empty());
        std::vector<std::string> expected;
        for (int32_t line : c.lines)
            for (int32_t ch = 0; ch < 2; ++ch)
                expected.push_back("p" + std::to_string(line / 2) + "l" + std::to_string(line) + "i0c" +
                                   std::to_string(ch));
        EXPECT_EQ(Names(Level(4)), c.lines.empty() ? std::vector<std::string>() : expected);
        // Laid out without limits first.
        EXPECT_EQ(object.text.laidOut.left, -1073741824);
        instance.global.levels.clear();
    }
}

TEST_F(Builder, ParagraphAndLetterLevelsMakeOneMoviePerParagraph)
{
    Describe({1, 4});
    object.text.Build(2, 2);
    object.rect = RKFloatRect(0, 0, 100, 100);
    ASSERT_TRUE(Build(&object));
    Description* paragraphs = Level(1);
    Description* letters = Level(4);
    ASSERT_EQ(paragraphs->objects.size(), 2u);
    ASSERT_EQ(paragraphs->groups.size(), 1u);
    EXPECT_EQ(paragraphs->groups[0], g_lastMovie); // the whole movie holds the paragraphs
    ASSERT_EQ(letters->groups.size(), 2u);       // one group a paragraph
    // Paragraph 0: letters at x 0..12, y 2..16; its centre (6, 9).
    auto* first = dynamic_cast<Movie*>(paragraphs->objects[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->position.x, 6.0f);
    EXPECT_FLOAT_EQ(first->position.y, 9.0f);
    EXPECT_EQ(letters->groups[0], first);
    EXPECT_EQ(letters->groupOf.front(), first);
    auto* l0 = dynamic_cast<Letter*>(letters->objects[0]);
    ASSERT_NE(l0, nullptr);
    EXPECT_FLOAT_EQ(l0->position.x, 0.0f - 6.0f);
    EXPECT_FLOAT_EQ(l0->position.y, 2.0f - 9.0f);
    // Paragraph 1 (lines 2 and 3, y 22..36): centre (6, 29).
    auto* second = dynamic_cast<Movie*>(paragraphs->objects[1]);
    EXPECT_FLOAT_EQ(second->position.y, 29.0f);
    EXPECT_EQ(letters->groupOf.back(), second);
    EXPECT_EQ(second->mode, 3);
    // Letters first, then the paragraphs.
    EXPECT_EQ(g_log, (std::vector<std::string>{"apply 4", "apply 1"}));
}

TEST_F(Builder, EveryLevelNestsRelativeToItsParent)
{
    Describe({1, 2, 3, 4});
    object.text.Build(1, 2, 2, 1); // two items of one letter a line
    object.rect = RKFloatRect(0, 0, 100, 100);
    ASSERT_TRUE(Build(&object));
    ASSERT_EQ(Level(1)->objects.size(), 1u);
    ASSERT_EQ(Level(2)->objects.size(), 2u);
    ASSERT_EQ(Level(3)->objects.size(), 4u);
    ASSERT_EQ(Level(4)->objects.size(), 4u);
    // Paragraph bounds (0, 2)-(12, 16): centre (6, 9). Line 0 (0, 2)-(12, 6):
    // centre (6, 4). Item 1 of line 0 (10, 2)-(12, 6): centre (11, 4).
    auto* line0 = dynamic_cast<Movie*>(Level(2)->objects[0]);
    auto* item1 = dynamic_cast<Movie*>(Level(3)->objects[1]);
    auto* letter1 = dynamic_cast<Letter*>(Level(4)->objects[1]);
    ASSERT_TRUE(line0 && item1 && letter1);
    EXPECT_FLOAT_EQ(line0->position.x, 0.0f);
    EXPECT_FLOAT_EQ(line0->position.y, 4.0f - 9.0f);
    EXPECT_FLOAT_EQ(item1->position.x, 11.0f - 6.0f);
    EXPECT_FLOAT_EQ(item1->position.y, 0.0f);
    EXPECT_FLOAT_EQ(letter1->position.x, 10.0f - 11.0f);
    EXPECT_FLOAT_EQ(letter1->position.y, 2.0f - 4.0f);
    EXPECT_EQ(Level(4)->groupOf[1], item1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"apply 4", "apply 3", "apply 2", "apply 1"}));
    // The context: the text and its page centred on the text.
    EXPECT_FLOAT_EQ(Level(1)->context.textRect.left, -50.0f);
    EXPECT_FLOAT_EQ(Level(1)->context.pageRect.left, -50.0f);
    EXPECT_FLOAT_EQ(Level(1)->context.pageRect.right, 150.0f);
}

TEST_F(Builder, WithoutALetterDescriptionANewOneTakesTheLetters)
{
    Describe({2});
    object.text.Build(1, 1);
    object.rect = RKFloatRect(0, 0, 100, 100);
    ASSERT_TRUE(Build(&object));
    ASSERT_NE(g_madeDescription, nullptr);
    EXPECT_EQ(Names(g_madeDescription), (std::vector<std::string>{"p0l0i0c0", "p0l0i0c1"}));
    ASSERT_EQ(Level(2)->objects.size(), 1u);
    EXPECT_EQ(g_madeDescription->groupOf.front(), dynamic_cast<Movie*>(Level(2)->objects[0]));
}

TEST_F(Builder, TimeScaleFlagAndBounds)
{
    struct Case {
        float movieMs;
        int32_t instanceMs;
        float scale;
    } cases[] = {{1000, 1000, 1.0f}, {2000, 1000, 0.5f}, {500, 2000, 4.0f}, {0, 1000, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movieMs);
        Describe({4});
                object.text.Build(1, 1);
        object.rect = RKFloatRect(10.5f, 0, 110, 25);
        Movie::duration = c.movieMs;
        instance.duration = c.instanceMs;
        g_lastMovie = nullptr;
        g_keepMovie.Release();
        RKInterfacePtr<IRKVAMovieSource> out = Build(&object);
        ASSERT_TRUE(out);
        ASSERT_NE(g_lastMovie, nullptr);
        EXPECT_FLOAT_EQ(g_lastMovie->scale, c.scale);
        EXPECT_EQ(g_lastMovie->made, dynamic_cast<Movie*>(out.Get()));
        EXPECT_EQ(g_lastMovie->made->flag, 5);
        EXPECT_EQ(g_lastMovie->rate, 25);
        EXPECT_EQ(g_lastMovie->mode, 3);
        // The rectangle centred on the origin, rounded outwards: (-49.75, -12.5, 49.75, 12.5).
        EXPECT_EQ(g_lastMovie->bounds.left, -50);
        EXPECT_EQ(g_lastMovie->bounds.top, -13);
        EXPECT_EQ(g_lastMovie->bounds.right, 50);
        EXPECT_EQ(g_lastMovie->bounds.bottom, 13);
        instance.global.levels.clear();
    }
}

TEST_F(Builder, NoInstanceOrNoTextGivesNoMovie)
{
    Describe({4});
    EXPECT_FALSE(PLXTextAnimationBuilder::BuildTextAnimationMovie(&object, nullptr, 25, 7));
    PLXTestActive plain(uint32_t(3));
    g_lastMovie = nullptr;
    g_keepMovie.Release();
    EXPECT_FALSE(Build(&plain));
    // The movie was made and given zero bounds, nothing was converted.
    ASSERT_NE(g_lastMovie, nullptr);
    EXPECT_EQ(g_lastMovie->bounds.left, 0);
    EXPECT_EQ(g_lastMovie->bounds.right, 0);
    EXPECT_TRUE(Level(4)->objects.empty());
}

} // namespace TextAnimationBuilderTest

// Object looks read from writer-made containers: the look and its element
// list, the state modifier, the background element across format versions,
// and the fills it makes and takes back.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceModifierElement.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

// Folder 0 of a writer-made container, open for reading.
class AppearanceFolder0 {
public:
    explicit AppearanceFolder0(const std::string& body, uint32_t version = 0x5000100)
    {
        char head[64];
        std::snprintf(head, sizeof head, "container plain version 0x%X\nfolder 0\n", version);
        std::string path = RKTestWritePublication(head + body);
        EXPECT_FALSE(path.empty());
        m_file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        m_container.Attach(new RKCompiledFile(m_file.Get(), 0, RKFileSignature("plxc")));
        m_open = m_container->Open(false, false);
        EXPECT_TRUE(m_open);
        uint8_t key[4] = {};
        m_container->OpenFolder(key, 4, false, false, true);
    }
    ~AppearanceFolder0()
    {
        if (m_open) {
            m_container->CloseFolder();
            m_container->Close();
        }
    }
    RKCompiledFile& File() { return *m_container.Get(); }

private:
    RKInterfacePtr<IRKFile> m_file;
    RKInterfacePtr<RKCompiledFile> m_container;
    bool m_open = false;
};

std::unique_ptr<PLXBackgroundAppearance> AppearanceReadBackground(const std::string& fields, uint32_t version)
{
    AppearanceFolder0 f("  background " + fields + "\n", version);
    auto b = std::make_unique<PLXBackgroundAppearance>();
    b->Read(f.File());
    return b;
}

} // namespace

TEST(Appearance, ReadsIdsAndElementsInOrderPassingOverUnknownAndDamagedOnes)
{
    AppearanceFolder0 f("  appearance id 5 parent 2\n"
              "    modifier\n      pair 1 3\n"
              "    entry 3/123/0\n      data u32 1\n"   // no class for it: passed over, not counted
              "    background type 1 end type\n"        // ends before a required field: dropped, counted
              "    background type 1 colours 0x112233\n");
    PLXGraphicalAppearance a;
    a.Read(f.File());
    EXPECT_EQ(a.GetId(), 5);
    EXPECT_EQ(a.GetParentId(), 2);
    ASSERT_EQ(a.GetElements().size(), 2u);
    EXPECT_TRUE(a.GetElements()[0]->GetObjectCode() == PLXObjectCode(3, 38, 0));
    auto* bg = dynamic_cast<PLXBackgroundAppearance*>(a.GetElements()[1]);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->colours[0], 0x112233u);
    EXPECT_EQ(f.File().GetUseCount(), 1);

    PLXGraphicalAppearance copy(a);
    ASSERT_EQ(copy.GetElements().size(), 2u);
    EXPECT_NE(copy.GetElements()[1], a.GetElements()[1]);
    EXPECT_EQ(dynamic_cast<PLXBackgroundAppearance*>(copy.GetElements()[1])->colours[0], 0x112233u);
}

TEST(Appearance, ReadingAgainKeepsOnlyTheSecondReadsElements)
{
    AppearanceFolder0 f("  appearance id 1\n    modifier\n    background\n"
              "  appearance id 2\n    background colours 7\n");
    PLXGraphicalAppearance a;
    a.Read(f.File());
    EXPECT_EQ(a.GetElements().size(), 2u);
    a.Read(f.File());
    EXPECT_EQ(a.GetId(), 2);
    ASSERT_EQ(a.GetElements().size(), 1u);
    EXPECT_EQ(static_cast<PLXBackgroundAppearance*>(a.GetElements()[0])->colours[0], 7u);
}

TEST(Appearance, MissingRecordOrIdsReachTheReader)
{
    AppearanceFolder0 f("  appearance id 1 end id\n");
    PLXGraphicalAppearance a;
    EXPECT_THROW(a.Read(f.File()), RKFileNonFatalException);
    EXPECT_THROW(a.Read(f.File()), RKFileNonFatalException); // no further record at all
}

TEST(Appearance, FindElementCreatesOnlyAppearanceElementsAndOnlyOnce)
{
    PLXGraphicalAppearance a(1, 0);
    EXPECT_EQ(a.FindElement(PLXAppearanceElement::kBackground), nullptr);
    PLXAppearanceElement* made = a.FindElement(PLXAppearanceElement::kBackground, true);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<PLXBackgroundAppearance*>(made), nullptr);
    EXPECT_EQ(a.FindElement(PLXAppearanceElement::kBackground, true), made);
    EXPECT_EQ(a.FindElement(PLXObjectCode(3, 34, 0), true), nullptr);  // a look, not an element
    EXPECT_EQ(a.FindElement(PLXAppearanceElement::kMovie, true), nullptr); // never registered
    EXPECT_EQ(a.GetElements().size(), 1u);
    std::unique_ptr<PLXCodedObject> look(PLXClassRegistry::Instance().Create(PLXObjectCode(3, 34, 0)));
    EXPECT_NE(dynamic_cast<PLXGraphicalAppearance*>(look.get()), nullptr);
}

TEST(Appearance, InheritedSearchStopsAtZeroUnknownIdsAndCycles)
{
    std::map<int32_t, std::unique_ptr<PLXGraphicalAppearance>> looks;
    auto add = [&](int32_t id, int32_t parent, bool withBackground) {
        looks[id] = std::make_unique<PLXGraphicalAppearance>(id, parent);
        if (withBackground)
            looks[id]->FindElement(PLXAppearanceElement::kBackground, true);
    };
    add(1, 0, true);
    add(2, 1, false);
    add(3, 9, false);  // parent not among the looks
    add(4, 5, false);  // 4 -> 5 -> 4
    add(5, 4, false);
    add(6, 0, false);
    auto lookup = [&](int32_t id) -> PLXGraphicalAppearance* {
        auto it = looks.find(id);
        return it == looks.end() ? nullptr : it->second.get();
    };
    const PLXObjectCode code(3, PLXAppearanceElement::kBackground, 0);
    struct Case {
        int32_t start;
        bool found;
    } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {6, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PLXGraphicalAppearance::FindInherited(looks[c.start].get(), code, lookup) != nullptr, c.found)
            << c.start;
    EXPECT_EQ(PLXGraphicalAppearance::FindInherited(looks[2].get(), code, lookup),
              looks[1]->FindElement(code));
    // Long chains: 100 -> 101 -> ... -> 139 -> 1 finds look 1's element;
    // 200 -> ... -> 239 -> 220 comes back past its first looks and stops.
    for (int32_t i = 0; i < 40; ++i) {
        add(100 + i, i == 39 ? 1 : 101 + i, false);
        add(200 + i, i == 39 ? 220 : 201 + i, false);
    }
    EXPECT_EQ(PLXGraphicalAppearance::FindInherited(looks[100].get(), code, lookup), looks[1]->FindElement(code));
    EXPECT_EQ(PLXGraphicalAppearance::FindInherited(looks[200].get(), code, lookup), nullptr);
    EXPECT_EQ(PLXGraphicalAppearance::FindInherited(looks[235].get(), code, lookup), nullptr);
}

TEST(AppearanceModifier, MapsStateBitsInPriorityOrder)
{
    AppearanceFolder0 f("  modifier\n    pair 1 11\n    pair 2 12\n    pair 2 99\n    pair 8 18\n"
              "  modifier end count\n");
    PLXAppearanceModifierElement m;
    m.Read(f.File());
    EXPECT_EQ(m.GetStateMap().size(), 4u);
    struct Case {
        int32_t state, id;
    } cases[] = {{0, -1}, {1, 11}, {3, 12}, {2, 12}, {4, -1}, {5, 11}, {15, 18}, {9, 18}};
    for (const Case& c : cases)
        EXPECT_EQ(m.ChooseAppearance(c.state), c.id) << c.state;

    m.SetStateIndex(2, 20);
    EXPECT_EQ(m.GetStateIndex(2), 20);
    m.SetStateIndex(4, 14);
    EXPECT_EQ(m.ChooseAppearance(6), 14);
    m.RemoveState(2);
    EXPECT_EQ(m.GetStateIndex(2), -1);
    std::unique_ptr<PLXAppearanceElement> clone(m.Clone());
    EXPECT_EQ(static_cast<PLXAppearanceModifierElement*>(clone.get())->GetStateMap(), m.GetStateMap());

    PLXAppearanceModifierElement empty;
    empty.Read(f.File()); // no pair count at all
    EXPECT_TRUE(empty.GetStateMap().empty());
    for (int32_t bit : {1, 2, 4, 8})
        EXPECT_EQ(empty.GetStateIndex(bit), -1);
}

TEST(BackgroundElement, ReadsEveryFormat)
{
    struct Case {
        const char* fields;
        uint32_t version;
        int32_t type, shape, count, angle, bands;
        double twist, startSize;
        float cx, cy;
        uint8_t flag;
        int16_t transparency;
        std::vector<int32_t> positions;
    } cases[] = {
        // Legacy style 8 becomes a graduated exponential spiral; a missing angle keeps the style's.
        {"type 2 colour 1 colour1 2 style 8 colour2 3 colour3 4 count 2 transparency 10 positions 0 255 end positions",
         0x5000041, 3, 6, 2, 0, 1, 0.004, 10.0, 50, 50, 1, 10, {0, 255}},
        {"type 2 style 8 count 2 angle 33", 0x5000041, 3, 6, 2, 33, 1, 0.004, 10.0, 50, 50, 1, 0, {0, 255}},
        {"type 2 style 0 count 3 positions end style", 0x5000041, 3, 0, 2, 180, 1, 0, 0, 50, 50, 0, 0, {0, 255}},
        // One colour and no angle field: angle -1.
        {"type 1 colour 0x445566 end transparency", 0x5000041, 1, 0, 2, -1, 1, 0, 0, 50, 50, 0, 0, {0, 255}},
        // Concentric before the centre fix: one band, centred.
        {"type 3 shape 7 colours 1 2 angle 10 bands 5 centre 20.0 30.0", 0x5000043, 3, 7, 2, 10, 1, 0, 0, 50, 50, 0, 0,
         {0, 255}},
        {"type 3 shape 7 colours 1 2 angle 10 bands 5 centre 20.0 30.0 flag 1 twist 2.5 startsize 4.0", 0x5000044, 3, 7,
         2, 10, 5, 2.5, 4.0, 20, 30, 1, 0, {0, 255}},
        // Missing positions spread evenly, a count of one gives position 0.
        {"type 3 colours 1 2 3 positions end count", 0x5000044, 3, 0, 3, 0, 1, 0, 0, 50, 50, 0, 0, {0, 127, 255}},
        {"type 1 colours 9 positions end count", 0x5000044, 1, 0, 1, 0, 1, 0, 0, 50, 50, 0, 0, {0}},
        // Twelve stored colours: nine kept, the rest consumed so the angle still reads.
        {"type 3 colours 1 2 3 4 5 6 7 8 9 10 11 12 angle 45", 0x5000044, 3, 0, 9, 45, 1, 0, 0, 50, 50, 0, 0,
         {0, 23, 46, 69, 92, 115, 139, 162, 185}},
        // A damaged count with nothing behind it: nine fallbacks, read at once.
        {"type 3 shape 2 count 2147483647 end count", 0x5000044, 3, 2, 9, 0, 1, 0, 0, 50, 50, 0, 0, {0, 0, 0, 0, 0}},
        {"type 2 style 1 count 2147483647 end count", 0x5000041, 3, 0, 9, 90, 1, 0, 0, 50, 50, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        auto b = AppearanceReadBackground(c.fields, c.version);
        EXPECT_EQ(b->fillType, c.type);
        EXPECT_EQ(b->shape, c.shape);
        EXPECT_EQ(b->colourCount, c.count);
        EXPECT_EQ(b->angle, c.angle);
        EXPECT_EQ(b->bands, c.bands);
        EXPECT_DOUBLE_EQ(b->twist, c.twist);
        EXPECT_DOUBLE_EQ(b->startSize, c.startSize);
        EXPECT_FLOAT_EQ(b->centre.x, c.cx);
        EXPECT_FLOAT_EQ(b->centre.y, c.cy);
        EXPECT_EQ(b->gradientFlag, c.flag);
        EXPECT_EQ(b->transparency, c.transparency);
        for (size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(b->positions[i], c.positions[i]) << i;
    }
    auto old = AppearanceReadBackground("type 2 colour 1 colour1 2 style 5 count 5 more 0x77 0x88", 0x5000041);
    EXPECT_EQ(old->colours[3], 0x77u); // stored twice, the second wins
    EXPECT_EQ(old->colours[4], 0x88u);
    EXPECT_EQ(old->colourCount, 5);
}

TEST(BackgroundElement, MissingRequiredFieldsRaise)
{
    for (const char* fields : {"type 1 end type", "type 3 end type"}) {
        AppearanceFolder0 f(std::string("  background ") + fields + "\n", 0x5000044);
        PLXBackgroundAppearance b;
        EXPECT_THROW(b.Read(f.File()), RKFileNonFatalException) << fields;
    }
}

TEST(BackgroundElement, MakesAndTakesBackColourFills)
{
    PLXTestApp app;
    IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
    app.RegisterLibrary(entry);
    entry->Release();

    PLXBackgroundAppearance b;
    RKInterfacePtr<IRKGfxFill> fill;
    for (int32_t type : {0, 2, 4}) {
        b.fillType = type;
        b.CreateFill(fill);
        EXPECT_FALSE(fill) << type;
    }
    b.fillType = 1;
    b.colours[0] = 0x00102030;
    b.transparency = 30;
    b.CreateFill(fill);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->GetOpacity(), 178); // 70 * 255 / 100
    RKInterfacePtr<IRKGfxFillColour> colour;
    ASSERT_TRUE(fill.QueryInto(IID_IRKGfxFillColour, colour));
    EXPECT_EQ(colour->GetColour(), 0x00102030u);

    struct Case {
        uint8_t alpha;
        int16_t transparency;
    } cases[] = {{255, 0}, {128, 49}, {0, 100}};
    for (const Case& c : cases) {
        PLXBackgroundAppearance back(3, 0, 0, 4);
        fill->SetOpacity(c.alpha);
        back.SetFromFill(fill.Get());
        EXPECT_EQ(back.transparency, c.transparency);
        EXPECT_EQ(back.fillType, 1);
        EXPECT_EQ(back.colourCount, 1);
        EXPECT_EQ(back.shape, 9);
        EXPECT_EQ(back.colours[0], 0x00102030u);
    }
    b.SetFromFill(nullptr);
    EXPECT_EQ(b.fillType, 0);
    EXPECT_EQ(b.colours[0], 0x00102030u);
}

TEST(BackgroundElement, GraduatedFillsCarryEverySettingBothWays)
{
    PLXTestApp app;
    IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
    app.RegisterLibrary(entry);
    entry->Release();

    PLXBackgroundAppearance b(3, 0x00112233, 0x00445566, 6);
    b.colours[2] = 0x00778899;
    b.colourCount = 3;
    b.positions = {0, 100, 255};
    b.angle = 270;
    b.twist = 0.25;
    b.bands = 4;
    b.startSize = 10.0;
    b.centre = RKFloatPoint(20.0f, 80.0f);
    b.gradientFlag = 1;
    b.transparency = 40;
    RKInterfacePtr<IRKGfxFill> fill;
    b.CreateFill(fill);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->GetOpacity(), 153);
    RKInterfacePtr<IRKGfxFillGraduated> g;
    ASSERT_TRUE(fill.QueryInto(IID_IRKGfxFillGraduated, g));
    EXPECT_EQ(g->GetShape(), 6);
    EXPECT_EQ(g->GetAngle(), 270);
    EXPECT_FLOAT_EQ(g->GetFrequency(), 0.25f);
    EXPECT_EQ(g->GetArms(), 4);
    EXPECT_FLOAT_EQ(g->GetPhase(), 10.0f);
    EXPECT_EQ(g->GetReverse(), 1);

    PLXBackgroundAppearance back;
    back.SetFromFill(fill.Get());
    EXPECT_EQ(back.fillType, 3);
    EXPECT_EQ(back.colourCount, 3);
    EXPECT_EQ(back.colours[2], 0x00778899u);
    EXPECT_EQ(back.positions[1], 100);
    EXPECT_EQ(back.shape, 6);
    EXPECT_EQ(back.angle, 270);
    EXPECT_EQ(back.bands, 4);
    EXPECT_FLOAT_EQ(back.centre.x, 20.0f);
    EXPECT_FLOAT_EQ(back.centre.y, 80.0f);
    EXPECT_EQ(back.gradientFlag, 1);
    EXPECT_EQ(back.transparency, 40);

    // A fill of more colours than the element holds gives its first nine.
    std::vector<uint32_t> many(12);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = uint32_t(i);
    g->SetColours(many.data(), int32_t(many.size()));
    back.SetFromFill(fill.Get());
    EXPECT_EQ(back.colourCount, 9);
    EXPECT_EQ(back.colours[8], 8u);
}

TEST(BackgroundElement, PagePropertiesReadTheirBackgroundElement)
{
    auto page = [](const std::string& background) {
        return std::string("container plain version 0x5000110\npublication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      properties colour 5\n") +
               background + "        variables\n          var \"x\" 1\n";
    };
    struct Case {
        const char* background;
        bool present;
        uint32_t colour;
    } cases[] = {
        {"        background type 1 colours 0x00ABCDEF transparency 25\n", true, 0x00ABCDEF},
        {"        background type 1 end type\n", false, 0},     // damaged: dropped, the rest reads
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        std::string path = RKTestWritePublication(page(c.background));
        ASSERT_FALSE(path.empty());
        RKInterfacePtr<IRKFile> file;
        file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        RKInterfacePtr<RKCompiledFile> box;
        box.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
        ASSERT_TRUE(box->Open(false, false));
        uint8_t key[4] = {10, 0, 0, 0};
        box->OpenFolder(key, 4, false, false, true);
        box->OpenFolder(nullptr, 0, false, false, true);
        uint8_t head[6];
        box->Read(head, 6);
        PLXPageProperties props;
        props.Read(*box.Get());
        box->CloseFolder();
        box->CloseFolder();
        box->Close();
        EXPECT_EQ(props.backgroundColour, 5);
        EXPECT_EQ(props.background != nullptr, c.present);
        if (props.background) {
            EXPECT_EQ(props.background->colours[0], c.colour);
            EXPECT_EQ(props.background->transparency, 25);
            PLXPageProperties copy(props);
            ASSERT_NE(copy.background, nullptr);
            EXPECT_NE(copy.background.get(), props.background.get());
            EXPECT_EQ(copy.background->colours[0], c.colour);
        }
        ASSERT_NE(props.variables, nullptr);
    }
}

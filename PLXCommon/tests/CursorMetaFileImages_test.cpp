// The cursor and metafile image kinds: cursor references and the user's
// cursor scheme, animated cursor files, metafile sizes and handles, and
// their drawables by class id (recording ones here).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Resources/PLXIconImage.h"
#include "PLXCommon/Resources/PLXMetaFileImage.h"
#include "PLXCommon/Resources/PLXResourceType.h"
#include "PLXCommon/tests/PLXTestCountingImage.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysMetaFileHandle.h"
#include "platform/RKSysRegistry.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "testsupport/RKTestImages.h"
#include "testsupport/RKTestTempDir.h"

namespace CursorMetaFileImagesTest {

// Drawables that record what their image kind gives them.
class RecordingIcon : public PLXTestCountingImage, public virtual IRKGfxIconImage {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxIconImage))
            return Answer(static_cast<IRKGfxIconImage*>(this), out);
        if (out && IsEqualGUID(iid, IID_IRKGfxImage))
            return Answer(static_cast<IRKGfxImage*>(this), out);
        return PLXTestCountingImage::QueryInterface(iid, out);
    }
    void SetSource(IRKGfxIconImageSource* s) override { source = s; }
    void SetFrames(int32_t count, const uint32_t* r, const uint32_t* s) override
    {
        frames = count;
        rates.assign(r, r ? r + count : r);
        steps.assign(s, s ? s + count : s);
    }
    uint32_t GetNextFrameTime() override { return 0; }
    void SetScale(float, float) override {}
    RKInterfacePtr<IRKGfxIconImageSource> source;
    int32_t frames = -1;
    std::vector<uint32_t> rates, steps;
};

class RecordingMetaFile : public PLXTestCountingImage, public virtual IRKGfxMetaFileImage {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxMetaFileImage))
            return Answer(static_cast<IRKGfxMetaFileImage*>(this), out);
        if (out && IsEqualGUID(iid, IID_IRKGfxImage))
            return Answer(static_cast<IRKGfxImage*>(this), out);
        return PLXTestCountingImage::QueryInterface(iid, out);
    }
    void SetSource(IRKGfxMetaFileImageSrc* s) override { source = s; }
    RKInterfacePtr<IRKGfxMetaFileImageSrc> source;
};

IRKUnknown* MakeIcon(void*) { return static_cast<IRKGfxIconImage*>(new RecordingIcon); }
IRKUnknown* MakeMetaFile(void*) { return static_cast<IRKGfxMetaFileImage*>(new RecordingMetaFile); }
const RKClassTableEntry kDrawables[] = {
    {&CLSID_RKGfxIconImage, &MakeIcon}, {&CLSID_RKGfxMetaFileImage, &MakeMetaFile}, {nullptr, nullptr}};

struct Fixture : public ::testing::Test {
    Fixture() { app.SetFileManager(&files); }
    void RegisterDrawables()
    {
        RKInterfacePtr<IRKLibraryEntryPoint> lib;
        lib.Attach(static_cast<IRKLibraryEntryPoint*>(new RKLibraryEntryPoint(kDrawables, -1)));
        app.RegisterLibrary(lib.Get());
    }
    RKInterfacePtr<PLXIconImage> Icon(const std::string& name)
    {
        PLXResourceIdentifier id;
        id.SetFileName(name.c_str(), -1);
        RKInterfacePtr<PLXIconImage> image;
        image.Attach(new PLXIconImage(id));
        return image;
    }
    void Scheme(const char* name, uint32_t type, const std::string& value)
    {
        RKSysHKEY key = 0;
        ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_CURRENT_USER, "Control Panel\\Cursors", &key), RK_ERROR_SUCCESS);
        RKSysRegSetValueEx(key, name, type, value.c_str(), uint32_t(value.size() + 1));
        RKSysRegCloseKey(key);
    }
    ~Fixture() override { RKSysRegDeleteTree(RK_HKEY_CURRENT_USER, "Control Panel\\Cursors"); }
    PLXFileManager files;
    PLXTestApp app;
};

using CursorImages = Fixture;
using MetaFileImages = Fixture;

TEST_F(CursorImages, References)
{
    struct Case {
        const char* text;
        bool reference;
        char marker;
        uint32_t number;
    } cases[] = {{"%7F00", true, '%', 0x7F00}, {"*1C3", true, '*', 451}, {"%7f0x", true, '%', 0x7F0},
                 {"%", true, '%', 0},         {"c:\\a.cur", false, 0, 0}, {"", false, 0, 0}};
    for (const Case& c : cases) {
        char marker = 0;
        uint32_t number = 0;
        EXPECT_EQ(PLXIconImage::ParseReference(c.text, marker, number), c.reference) << c.text;
        if (c.reference) {
            EXPECT_EQ(marker, c.marker) << c.text;
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
}

TEST_F(CursorImages, SystemCursorsFollowTheScheme)
{
    const uint32_t arrow = RKSysLoadCursor(32512);
    ASSERT_NE(arrow, 0u);
    // No scheme: the system arrow.
    RKInterfacePtr<PLXIconImage> plain = Icon("%7F00");
    ASSERT_TRUE(plain->Load());
    EXPECT_EQ(plain->GetIcon(), arrow);
    // "Windows default" in any case, and an empty value, keep it.
    for (const char* value : {"windows DEFAULT", ""}) {
        Scheme("Arrow", RK_REG_SZ, value);
        RKInterfacePtr<PLXIconImage> image = Icon("%7F00");
        ASSERT_TRUE(image->Load());
        EXPECT_EQ(image->GetIcon(), arrow) << value;
    }
    // A file named by the scheme replaces the reference for good.
    Scheme("Arrow", RK_REG_SZ, RKTestImagePath("cross.cur"));
    RKInterfacePtr<PLXIconImage> fromFile = Icon("%7F00");
    ASSERT_TRUE(fromFile->Load());
    EXPECT_NE(fromFile->GetIcon(), arrow);
    EXPECT_STREQ(fromFile->GetIdentifier().GetName().GetText(), RKTestImagePath("cross.cur").c_str());
    Scheme("Arrow", RK_REG_SZ, "Windows default");
    fromFile->Reload();
    ASSERT_TRUE(fromFile->Load());
    EXPECT_NE(fromFile->GetIcon(), arrow);
    // Expandable values expand the environment first.
    RKSysSetEnvironmentVariable("RK_TEST_CURSORS", RKTestImageDir().c_str());
    Scheme("IBeam", RK_REG_EXPAND_SZ, "%RK_TEST_CURSORS%/cross.cur");
    RKInterfacePtr<PLXIconImage> expanded = Icon("%7F01");
    ASSERT_TRUE(expanded->Load());
    EXPECT_STREQ(expanded->GetIdentifier().GetName().GetText(), RKTestImagePath("cross.cur").c_str());
    // A number outside the scheme's table never looks at the registry.
    Scheme("Arrow", RK_REG_SZ, RKTestImagePath("cross.cur"));
    RKInterfacePtr<PLXIconImage> other = Icon("%7F89");
    other->Load();
    EXPECT_STREQ(other->GetIdentifier().GetName().GetText(), "%7F89");
}

TEST_F(CursorImages, ProgramCursorsAndFiles)
{
    const uint32_t own = RKSysLoadCursorFromFile(RKTestImagePath("cross.cur").c_str());
    ASSERT_NE(own, 0u);
    ASSERT_TRUE(RKSysRegisterProgramCursor(451, own));
    RKInterfacePtr<PLXIconImage> program = Icon("*1C3");
    ASSERT_TRUE(program->Load());
    EXPECT_EQ(program->GetIcon(), RKSysLoadProgramCursor(451));
    for (const char* name : {"cross.cur", "cross.ico"}) {
        RKInterfacePtr<PLXIconImage> file = Icon(RKTestImagePath(name));
        EXPECT_TRUE(file->Load()) << name;
        EXPECT_EQ(file->GetStepCount(), 0);
    }
    EXPECT_FALSE(Icon(RKTestImagePath("rgb8.png"))->Load());
    EXPECT_FALSE(Icon("*7777")->Load()); // nothing by that number, and no such file
}

TEST_F(CursorImages, AnimatedCursorsHandTheirStepsToTheDrawable)
{
    RegisterDrawables();
    RKInterfacePtr<PLXIconImage> image = Icon(RKTestImagePath("spin.ani"));
    ASSERT_TRUE(image->GetIdentifier().GetType().Is(PLXResourceType::AnimatedCursor));
    RKInterfacePtr<IRKGfxImage> drawable;
    image->CreateDrawable(drawable);
    ASSERT_TRUE(drawable);
    auto* icon = dynamic_cast<RecordingIcon*>(drawable.Get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->source->GetIcon(), image->GetIcon());
    EXPECT_EQ(icon->frames, 3);
    EXPECT_EQ(icon->rates, (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_EQ(icon->steps, (std::vector<uint32_t>{1, 0, 1}));
    // A reload frees the cursor; the next attach loads it again.
    image->Reload();
    EXPECT_EQ(image->GetIcon(), 0u);
    image->AttachDrawable(drawable.Get());
    EXPECT_NE(image->GetIcon(), 0u);
}

// An animated cursor's bytes: anih with steps and a rate, then chunks.
std::vector<uint8_t> Ani(uint32_t steps, uint32_t rate, const std::vector<std::pair<std::string, std::vector<uint32_t>>>& chunks,
                         uint32_t anihSize = 36)
{
    std::vector<uint8_t> body = {'A', 'C', 'O', 'N'};
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            body.push_back(uint8_t(v >> (8 * i)));
    };
    body.insert(body.end(), {'a', 'n', 'i', 'h'});
    put(anihSize);
    const uint32_t anih[9] = {36, 2, steps, 0, 0, 0, 0, rate, 1};
    for (uint32_t i = 0; i < anihSize / 4 && i < 9; ++i)
        put(anih[i]);
    for (const auto& c : chunks) {
        body.insert(body.end(), c.first.begin(), c.first.end());
        put(uint32_t(c.second.size() * 4));
        for (uint32_t v : c.second)
            put(v);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST_F(CursorImages, AnimatedCursorParsing)
{
    RKInterfacePtr<PLXIconImage> image = Icon("x.ani");
    // No rate or sequence chunks: the default rate, steps in order.
    std::vector<uint8_t> bare = Ani(4, 9, {});
    ASSERT_TRUE(image->ParseAnimatedCursor(bare.data(), bare.size()));
    EXPECT_EQ(image->GetStepRates(), (std::vector<uint32_t>(4, 9)));
    EXPECT_EQ(image->GetStepSequence(), (std::vector<uint32_t>{0, 1, 2, 3}));
    // A short sequence changes the first entries; a long rate list is cut.
    std::vector<uint8_t> mixed = Ani(4, 9, {{"seq ", {3, 3}}, {"rate", {1, 2, 3, 4, 5, 6}}});
    ASSERT_TRUE(image->ParseAnimatedCursor(mixed.data(), mixed.size()));
    EXPECT_EQ(image->GetStepSequence(), (std::vector<uint32_t>{3, 3, 2, 3}));
    EXPECT_EQ(image->GetStepRates(), (std::vector<uint32_t>{1, 2, 3, 4}));
    // Damaged files fail and leave the steps as they were.
    std::vector<uint8_t> cut = Ani(4, 9, {});
    cut.resize(cut.size() - 4);
    std::vector<uint8_t> shortHeader = Ani(4, 9, {}, 20);
    std::vector<uint8_t> huge = Ani(0x40000000u, 9, {});
    std::vector<uint8_t> notAcon = bare;
    notAcon[8] = 'X';
    for (const std::vector<uint8_t>* bad : {&cut, &shortHeader, &huge, &notAcon}) {
        EXPECT_FALSE(image->ParseAnimatedCursor(bad->data(), bad->size()));
        EXPECT_EQ(image->GetStepCount(), 4);
    }
    EXPECT_FALSE(image->ParseAnimatedCursor(bare.data(), 11));
    // A chunk before the RIFF form is skipped by its size.
    std::vector<uint8_t> lead = {'J', 'U', 'N', 'K', 4, 0, 0, 0, 1, 2, 3, 4};
    lead.insert(lead.end(), bare.begin(), bare.end());
    EXPECT_TRUE(image->ParseAnimatedCursor(lead.data(), lead.size()));
}

TEST_F(MetaFileImages, SizesFromTheirHeaders)
{
    struct Case {
        const char* file;
        bool enhanced;
        bool loads;
        int32_t width, height;
    } cases[] = {{"box.wmf", false, true, 1440, 720},
                 {"plain.wmf", false, true, 320, 240},
                 {"box.emf", true, true, 199, 99},
                 {"box.wmf", true, false, 320, 240}};
    const size_t before = RKSysGetMetaFileHandleCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PLXResourceIdentifier id;
        id.SetFileName(c.file, -1);
        RKInterfacePtr<PLXMetaFileImage> image;
        image.Attach(new PLXMetaFileImage(id, c.enhanced));
        std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath(c.file));
        EXPECT_EQ(image->LoadFrom(bytes.data(), bytes.size()), c.loads);
        EXPECT_EQ(image->IsLoaded(), c.loads);
        RKRect r;
        image->GetBounds(r);
        EXPECT_EQ(r, RKRect(0, 0, c.width, c.height));
        uint8_t enhanced = 9;
        EXPECT_EQ(image->GetMetaFile(&enhanced) != nullptr, c.loads);
        EXPECT_EQ(enhanced, c.enhanced ? 1 : 0);
    }
    EXPECT_EQ(RKSysGetMetaFileHandleCount(), before); // every handle deleted with its image
}

TEST_F(MetaFileImages, HeaderBoundsFarApartGiveTheLargestSize)
{
    // The enhanced header's bounds (left, top, right, bottom at byte 8)
    // from opposite ends of 32 bits: the size saturates, never wraps.
    std::vector<uint8_t> emf = RKTestReadBytes(RKTestImagePath("box.emf"));
    ASSERT_GT(emf.size(), 24u);
    const int32_t bounds[4] = {std::numeric_limits<int32_t>::min() + 10, 5, 209, std::numeric_limits<int32_t>::max()};
    std::memcpy(emf.data() + 8, bounds, sizeof bounds);
    RKInterfacePtr<PLXMetaFileImage> image;
    image.Attach(new PLXMetaFileImage(PLXResourceIdentifier(), true));
    ASSERT_TRUE(image->LoadFrom(emf.data(), emf.size()));
    RKRect r;
    image->GetBounds(r);
    EXPECT_EQ(r, RKRect(0, 0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() - 5));
}

TEST_F(MetaFileImages, DamagedDataGivesNoHandle)
{
    std::vector<uint8_t> wmf = RKTestReadBytes(RKTestImagePath("box.wmf"));
    PLXResourceIdentifier id;
    RKInterfacePtr<PLXMetaFileImage> image;
    image.Attach(new PLXMetaFileImage(id, false));
    ASSERT_TRUE(image->LoadFrom(wmf.data(), wmf.size()));
    // A header claiming more words than there are; a size of 40 or less.
    std::vector<uint8_t> claims = wmf;
    claims[22 + 6] = 0xFF, claims[22 + 7] = 0xFF, claims[22 + 8] = 0xFF, claims[22 + 9] = 0x7F;
    EXPECT_FALSE(image->LoadFrom(claims.data(), claims.size()));
    EXPECT_FALSE(image->IsLoaded());
    RKRect r;
    image->GetBounds(r);
    EXPECT_EQ(r, RKRect(0, 0, 320, 240));
    EXPECT_FALSE(image->LoadFrom(wmf.data(), 40));
    std::vector<uint8_t> emf = RKTestReadBytes(RKTestImagePath("box.emf"));
    RKInterfacePtr<PLXMetaFileImage> enhanced;
    enhanced.Attach(new PLXMetaFileImage(id, true));
    EXPECT_FALSE(enhanced->LoadFrom(emf.data(), 100));
    emf[40] = 'X'; // no signature
    EXPECT_FALSE(enhanced->LoadFrom(emf.data(), emf.size()));
    // Without a resource manager nothing loads.
    EXPECT_FALSE(enhanced->Load());
}

TEST_F(MetaFileImages, DrawableByClassIdOrNone)
{
    PLXResourceIdentifier id;
    RKInterfacePtr<PLXMetaFileImage> image;
    image.Attach(new PLXMetaFileImage(id, false));
    RKInterfacePtr<IRKGfxImage> none;
    image->CreateDrawable(none);
    EXPECT_FALSE(none); // no drawables module: no drawable
    RegisterDrawables();
    RKInterfacePtr<IRKGfxImage> drawable;
    image->CreateDrawable(drawable);
    ASSERT_TRUE(drawable);
    auto* recording = dynamic_cast<RecordingMetaFile*>(drawable.Get());
    ASSERT_NE(recording, nullptr);
    RKInterfacePtr<IRKGfxMetaFileImageSrc> source;
    EXPECT_TRUE(image->QueryInterface(IID_IRKGfxMetaFileImageSrc, source.GetVoidAddressOf()));
    EXPECT_EQ(recording->source.Get(), source.Get());
}

} // namespace CursorMetaFileImagesTest

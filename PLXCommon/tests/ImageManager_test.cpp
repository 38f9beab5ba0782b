#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/tests/PLXTestCountingImage.h"
#include "PLXTestSupport.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKUtil2/RKStringHash.h"

namespace ImageManagerTests {

class Session : public RKUnknown, public virtual IRKGfxSession {
public:
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format = screen; }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
    RKGfxPixelFormat screen;
};

using CountingImage = PLXTestCountingImage;

// What the kinds were made with, and what each read.
struct Made {
    PLXImageKind kind;
    PLXImageKey key;
    int32_t metaFileMode;
    RKSysInstance module;
};
std::vector<Made> g_made;
int g_alive = 0;
class TestKind;
std::vector<TestKind*> g_kinds;

class TestKind : public PLXGfxImage {
public:
    explicit TestKind(const PLXImageKey& key) : m_key(key)
    {
        ++g_alive;
        g_kinds.push_back(this);
    }
    ~TestKind() override
    {
        --g_alive;
        g_kinds.erase(std::find(g_kinds.begin(), g_kinds.end(), this));
    }
    void CreateDrawable(RKInterfacePtr<IRKGfxImage>& out) override
    {
        out.Attach(static_cast<IRKGfxImage*>(new CountingImage));
    }
    // Reads the named file as a bitmap kind would.
    bool Load() override
    {
        std::ifstream in(m_key.identifier.GetResolvedName().GetText(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    void AttachDrawable(IRKGfxImage* image) override
    {
        if (bytes.empty())
            Load();
        image->Load();
        ++loadsInto;
    }
    void Reload() override
    {
        bytes.clear();
        ++drops;
    }
    PLXImageKey m_key;
    std::string bytes;
    int loadsInto = 0, drops = 0;
};

template <PLXImageKind Kind>
PLXGfxImage* MakeKind(const PLXImageKindArguments& a)
{
    g_made.push_back(Made{Kind, *a.key, a.metaFileMode, a.module});
    return new TestKind(*a.key);
}

class KindTable {
public:
    KindTable()
    {
        Set<PLXImageKind::EditorResource>();
        Set<PLXImageKind::External>();
        Set<PLXImageKind::MetaFile>();
        Set<PLXImageKind::Internal>();
        Set<PLXImageKind::Vector>();
        Set<PLXImageKind::Icon>();
        g_made.clear();
    }
    ~KindTable()
    {
        for (int k = 0; k < int(PLXImageKind::Count); ++k)
            PLXImageManager::SetKindConstructor(PLXImageKind(k), nullptr);
    }

private:
    template <PLXImageKind K>
    void Set()
    {
        PLXImageManager::SetKindConstructor(K, &MakeKind<K>);
    }
};

PLXResourceIdentifier File(const std::string& path)
{
    PLXResourceIdentifier id;
    id.SetFileName(path.c_str(), -1);
    return id;
}

PLXImageRequest At(int32_t l, int32_t t, int32_t r, int32_t b)
{
    PLXImageRequest q;
    q.targetRect = RKRect(l, t, r, b);
    return q;
}

class ViewsApp : public PLXTestApp {
public:
    void RefreshAllViews() override { ++refreshes; }
    int refreshes = 0;
};

class ImageManagerTest : public ::testing::Test {
protected:
    ImageManagerTest() { manager.Attach(new PLXImageManager); }
    KindTable kinds;
    ViewsApp app;
    Session session;
    RKInterfacePtr<PLXImageManager> manager;
};

} // namespace ImageManagerTests

using namespace ImageManagerTests;

TEST_F(ImageManagerTest, EqualKeysShareOneImageOtherRectanglesMakeTheirOwn)
{
    PLXResourceIdentifier id = File("pic.png");
    auto a = manager->GetImage(id, At(0, 0, 10, 10), &session);
    auto b = manager->GetImage(id, At(0, 0, 20, 20), &session);
    auto c = manager->GetImage(id, At(0, 0, 10, 10), &session);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a.Get(), c.Get());
    EXPECT_EQ(g_made.size(), 2u);
    EXPECT_EQ(manager->GetCount(), 2);
    // Another screen format is another key; the colour-space code is not part of it.
    session.screen.fourCC = 0x32595559;
    EXPECT_EQ(manager->GetImage(id, At(0, 0, 10, 10), &session).Get(), a.Get());
    session.screen.bitsPerPixel = 16;
    EXPECT_NE(manager->GetImage(id, At(0, 0, 10, 10), &session).Get(), a.Get());
    EXPECT_EQ(manager->GetCount(), 3);
}

TEST_F(ImageManagerTest, KindsByTypeCode)
{
    struct Case {
        uint32_t type;
        bool editor;
        bool made;
        PLXImageKind kind;
        int32_t mode;
    } cases[] = {
        {PLXResourceType::Bitmap, false, true, PLXImageKind::External, 0},
        {PLXResourceType::Bitmap, true, true, PLXImageKind::EditorResource, 0},
        {PLXResourceType::Metafile, false, true, PLXImageKind::MetaFile, 0},
        {PLXResourceType::Metafile2, false, true, PLXImageKind::MetaFile, 0},
        {PLXResourceType::EnhancedMetafile, false, true, PLXImageKind::MetaFile, 1},
        {PLXResourceType::InternalImage, false, true, PLXImageKind::Internal, 0},
        {PLXResourceType::Vector, false, true, PLXImageKind::Vector, 0},
        {PLXResourceType::Cursor, false, true, PLXImageKind::Icon, 0},
        {PLXResourceType::AnimatedCursor, false, true, PLXImageKind::Icon, 0},
        {PLXResourceType::Icon, false, true, PLXImageKind::Icon, 0},
        {PLXResourceType::Wave, false, false, PLXImageKind::Count, 0},
        {PLXResourceType::File, false, false, PLXImageKind::Count, 0},
        {PLXResourceType::None, false, false, PLXImageKind::Count, 0},
    };
    RKSysInstance module = reinterpret_cast<RKSysInstance>(0x1234);
    manager->SetResourceModule(module);
    for (const Case& c : cases) {
        g_made.clear();
        PLXResourceIdentifier id = File("whatever.name");
        if (c.editor)
            id.SetEditorResource(7);
        id.SetType(c.type);
        PLXImageRequest q = At(1, 2, 3, 4);
        EXPECT_EQ(manager->PreloadImage(id, q, &session), c.made) << c.type;
        ASSERT_EQ(g_made.size(), c.made ? 1u : 0u) << c.type;
        if (!c.made)
            continue;
        EXPECT_EQ(g_made[0].kind, c.kind) << c.type;
        EXPECT_EQ(g_made[0].metaFileMode, c.mode) << c.type;
        EXPECT_EQ(g_made[0].module, module);
        if (c.editor) {
            EXPECT_EQ(g_made[0].key.identifier.GetEditorResourceNumber(), 7);
        }
        manager->UnloadImage(id, q, &session);
    }
    // Unsupported types are not remembered, and a second request tries again.
    int32_t before = manager->GetCount();
    PLXResourceIdentifier wave = File("a.wav");
    EXPECT_FALSE(manager->GetImage(wave, At(0, 0, 1, 1), &session));
    struct Nothing : PLXImageVisitor {
        int seen = 0;
        void Visit(IRKGfxImage*) override { ++seen; }
    } visitor;
    EXPECT_FALSE(manager->VisitImage(visitor, wave, At(0, 0, 1, 1), &session));
    EXPECT_EQ(visitor.seen, 0);
    EXPECT_EQ(manager->GetCount(), before);
    // A kind whose constructor is not registered yet makes nothing either.
    PLXImageManager::SetKindConstructor(PLXImageKind::Vector, nullptr);
    PLXResourceIdentifier plv = File("shape.plv");
    EXPECT_FALSE(manager->PreloadImage(plv, At(0, 0, 1, 1), &session));
}

TEST_F(ImageManagerTest, KeysFromTheRequestsTransparency)
{
    PLXImageRequest q = At(1, 2, 3, 4);
    q.transparentColour = 0x00112233;
    q.transparencyByte = 200;
    q.transparentIndex = 9;
    q.imageOption = 77;
    struct Case {
        uint32_t mode;
        uint32_t colour, byte;
    } cases[] = {{0, 0xFFFFFFFF, 0}, {1, 0x00112233, 200}, {2, 0x01000009, 0}, {3, 0xFFFFFFFF, 0}};
    session.screen.SetDepth(16, true);
    for (const Case& c : cases) {
        q.transparencyMode = c.mode;
        PLXImageKey k = PLXImageManager::MakeKey(File("x.bmp"), q, &session);
        EXPECT_EQ(k.transparentColour, c.colour) << c.mode;
        EXPECT_EQ(k.transparencyByte, c.byte) << c.mode;
        EXPECT_EQ(k.imageOption, 77u);
        EXPECT_EQ(k.screenFormat, session.screen);
        // The hash continues the identifier's over the key's words, little-endian.
        std::vector<uint8_t> bytes;
        auto put = [&](uint32_t w) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(w >> (8 * i)));
        };
        const RKGfxPixelFormat& f = k.screenFormat;
        for (uint32_t w : {k.transparentColour, k.transparencyByte, f.fourCC, uint32_t(f.bitsPerPixel), f.redMask,
                           uint32_t(f.redShift), f.greenMask, uint32_t(f.greenShift), f.blueMask,
                           uint32_t(f.blueShift), 77u, 1u, 2u, 3u, 4u})
            put(w);
        uint32_t h = k.identifier.GetHashKey();
        for (uint8_t b : bytes)
            h = 2 * h + b;
        EXPECT_EQ(k.GetHashKey(), h);
    }
}

TEST_F(ImageManagerTest, TrimOneReleasesIdleImagesOneAPass)
{
    manager->TrimOne(); // empty: nothing
    EXPECT_EQ(manager->GetSweepIndex(), 0);
    std::vector<PLXResourceIdentifier> ids = {File("a.png"), File("b.png"), File("c.png")};
    for (auto& id : ids)
        manager->GetImage(id, At(0, 0, 5, 5), &session);
    PLXResourceIdentifier kept = File("kept.png");
    ASSERT_TRUE(manager->PreloadImage(kept, At(0, 0, 5, 5), &session));
    EXPECT_EQ(manager->GetCount(), 4);
    EXPECT_EQ(g_alive, 4);
    for (int pass = 0; pass < 8; ++pass)
        manager->TrimOne();
    EXPECT_EQ(manager->GetCount(), 1);
    EXPECT_EQ(g_alive, 1);
    // Unloading removes the preload's use: the next sweep gets it.
    manager->UnloadImage(kept, At(0, 0, 5, 5), &session);
    manager->TrimOne();
    manager->TrimOne();
    EXPECT_EQ(manager->GetCount(), 0);
    EXPECT_EQ(g_alive, 0);
    // Unloading what was never asked for makes nothing.
    manager->UnloadImage(File("never.png"), At(0, 0, 5, 5), &session);
    EXPECT_EQ(manager->GetCount(), 0);
    EXPECT_TRUE(g_made.size() == 4);
}

TEST_F(ImageManagerTest, TheSweepVisitsEveryEntryInTurn)
{
    // Twelve entries, one of them in use: each pass looks at one entry and
    // the sweep goes round, so the idle ones all go, whatever their buckets.
    std::vector<RKInterfacePtr<IRKGfxImage>> held;
    for (int i = 0; i < 12; ++i) {
        auto image = manager->GetImage(File("p" + std::to_string(i) + ".png"), At(0, 0, i, i), &session);
        if (i == 5) {
            image->AddUser();
            held.push_back(image);
        }
    }
    int passes = 0;
    while (manager->GetCount() > 1 && passes < 100) {
        manager->TrimOne();
        ++passes;
    }
    EXPECT_EQ(manager->GetCount(), 1);
    // A release moves the later entries up under the sweep: more passes than entries.
    EXPECT_GT(passes, 11);
    EXPECT_LT(passes, 24);
    for (int pass = 0; pass < 5; ++pass)
        manager->TrimOne();
    EXPECT_EQ(manager->GetCount(), 1);
    EXPECT_TRUE(held[0]->HasUsers());
}

TEST_F(ImageManagerTest, ReloadReadsTheChangedFileAgain)
{
    RKTestTempDir dir;
    std::string png = dir / "pic.png";
    ASSERT_EQ(std::system(("convert -size 4x3 xc:red " + png).c_str()), 0);
    PLXFileManager files;
    app.SetFileManager(&files);
    PLXResourceIdentifier id = File(png);
    id.SetType(PLXResourceType::Bitmap);
    ASSERT_TRUE(manager->PreloadImage(id, At(0, 0, 4, 3), &session));
    auto image = manager->GetImage(id, At(0, 0, 4, 3), &session);
    auto* counting = dynamic_cast<CountingImage*>(image.Get());
    ASSERT_NE(counting, nullptr);
    ASSERT_EQ(g_kinds.size(), 1u);
    TestKind* kind = g_kinds[0];
    kind->AttachDrawable(counting);
    std::string red = kind->bytes;
    ASSERT_EQ(red.substr(1, 3), "PNG");
    ASSERT_EQ(std::system(("convert -size 8x8 xc:blue " + png).c_str()), 0);
    manager->ReloadImage(id);
    EXPECT_EQ(kind->drops, 1);
    EXPECT_EQ(kind->bytes.substr(1, 3), "PNG");
    EXPECT_NE(kind->bytes, red);
    EXPECT_EQ(counting->reloads, 1);
    EXPECT_EQ(app.refreshes, 1);
    // No cached entry for another name; a file that is gone is left alone.
    manager->ReloadImage(File(png + ".gone"));
    std::remove(png.c_str());
    manager->ReloadImage(id);
    EXPECT_EQ(kind->drops, 1);
    EXPECT_EQ(counting->reloads, 1);
    EXPECT_EQ(app.refreshes, 1);
    app.SetFileManager(nullptr);
}

// Images and the image drawable: the base's users, loads, listeners and
// reload; the drawable's hold on its image; each placement drawn on a real
// compositing tree and compared with pixman; what it reports to its group;
// the switch to a cache for images that cannot draw through a transform;
// clones on the session's screen.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxLib2/tests/TreeFixture.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxImageBase.h"
#include "rklib2/RKGfxObject/RKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

std::vector<std::string>* g_log = nullptr;

void Log(const std::string& what)
{
    if (g_log)
        g_log->push_back(what);
}

// A kind that logs its loads and answers the capability questions it is given.
class LoggingImage : public RKGfxImageBase {
public:
    void Draw(IRKGfxDrawTarget*, const RKRect& source, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest&) override
    {
        draws.push_back(source);
        chains.push_back(chain);
    }
    void GetRect(RKRect& out) override { out = rect; }
    void Close() override {}
    void GetOpaqueRegion(RKGfxRegion& region) override
    {
        if (opaque)
            region.SetInfinite();
    }
    bool Load() override
    {
        Log("load");
        return failLoads ? false : AddLoad();
    }
    void Unload() override
    {
        Log("unload");
        RemoveLoad();
    }
    void ReleaseSurfaces(int32_t flags, IRKGfxImageObject*) override { released.push_back(flags); }
    bool IsLive() override { return live; }
    bool IsCompositable() override { return compositable; }
    bool CanDrawWith(const RKGfxTransformChain& chain) override { return !onlyPlain || chain.GetKindFlags() < 3; }
    bool IsPixelImage() override { return pixels; }
    using RKGfxImageBase::AddLoad;

    RKRect rect = RKRect(0, 0, 16, 8);
    bool opaque = true, failLoads = false, live = false, compositable = true, pixels = true, onlyPlain = false;
    std::vector<RKRect> draws;
    std::vector<RKGfxTransformChain> chains;
    std::vector<int32_t> released;
};

// A listener that logs what the image tells it.
class LoggingListener : public RKUnknown, public virtual IRKGfxImageObject {
public:
    explicit LoggingListener(std::string n, bool* gone = nullptr) : name(std::move(n)), destroyed(gone) {}
    ~LoggingListener() override
    {
        if (destroyed)
            *destroyed = true;
    }
    void SetImage(IRKGfxImage*) override {}
    void SetOwner(IRKGfxImageObjectOwner*) override {}
    bool GetImageSize(RKPoint&) override { return false; }
    int32_t GetPlacement() override { return 0; }
    void SetPlacement(int32_t) override {}
    void OnImageChanged() override { Log(name); }
    void OnImageFrame(int32_t) override {}
    void Clone(RKInterfacePtr<IRKGfxImageObject>&) override {}
    RKInterfacePtr<IRKGfxImage>& GetImage() override { return none; }
    void SetOffset(const RKFloatPoint&) override {}
    void SetAxisAligned(bool) override {}
    std::string name;
    bool* destroyed;
    RKInterfacePtr<IRKGfxImage> none;
};

class Owner : public RKUnknown, public virtual IRKGfxImageObjectOwner {
public:
    void ReleaseCachedImage(int32_t flags, IRKGfxImageObject* object) override
    {
        this->flags = flags;
        this->object = object;
    }
    int32_t flags = 0;
    IRKGfxImageObject* object = nullptr;
};

class ImageObjectTest : public TreeTest {
protected:
    ImageObjectTest()
    {
        for (IRKLibraryEntryPoint* e :
             {RKGetGfxObjectLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        g_log = &log;
    }
    ~ImageObjectTest() override
    {
        for (auto& o : drawables)
            o->Close();
        for (auto& t : targets)
            t->Close();
        g_log = nullptr;
    }
    // An image drawable made by class id and attached with its own area.
    RKInterfacePtr<RKGfxImageObject> Attach(IRKGfxDrawContextGroup* group, const RKRect& area)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxImageObject, IID_IRKGfxObject, object));
        RKInterfacePtr<RKGfxImageObject> d(dynamic_cast<RKGfxImageObject*>(object.Get()));
        if (!d)
            return d;
        RKInterfacePtr<TestSizeSource> size;
        size.Attach(new TestSizeSource(area));
        sources.push_back(size);
        EXPECT_TRUE(d->Init(group, size.Get()));
        drawables.push_back(object);
        return d;
    }
    RKInterfacePtr<RKDIBSurface> Target(int32_t w, int32_t h, uint32_t fill)
    {
        RKInterfacePtr<RKDIBSurface> t;
        t.Attach(new RKDIBSurface(nullptr, session.Get()));
        EXPECT_TRUE(t->CreateWithDepth(RKRect(0, 0, w, h), 32));
        t->FillRect(RKRect(0, 0, w, h), fill);
        targets.push_back(t);
        return t;
    }
    std::vector<std::string> log;
    std::vector<RKInterfacePtr<IRKGfxObject>> drawables;
    std::vector<RKInterfacePtr<RKDIBSurface>> targets;
};

template <class T>
RKInterfacePtr<T> Made(T* p)
{
    RKInterfacePtr<T> out;
    out.Attach(p);
    return out;
}

// 0x00RRGGBB pixels of a 32-bit surface, top-down.
std::vector<uint32_t> Pixels(RKDIBSurface* s, int32_t w, int32_t h)
{
    std::vector<uint32_t> out(size_t(w * h));
    RKDibLockScope lock(s, RKRect(0, 0, w, h), 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
            out[size_t(y * w + x)] = v & 0xFFFFFF;
        }
    return out;
}

} // namespace

TEST_F(ImageObjectTest, BaseCountsUsersAndReloadsToOneLoadBetweenTheListeners)
{
    auto image = Made(new LoggingImage);
    image->AddUser();
    image->RemoveUser();
    image->RemoveUser();
    EXPECT_FALSE(image->HasUsers());
    EXPECT_EQ(image->GetUserCount(), 0);
    EXPECT_EQ(image->GetFlag(), 0);

    struct Case {
        int32_t loadsBefore;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"first", "second", "load"}},
        {2, {"unload", "unload", "first", "second", "load"}},
    };
    auto first = Made(new LoggingListener("first"));
    auto second = Made(new LoggingListener("second"));
    image->AddListener(first.Get());
    image->AddListener(second.Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadsBefore);
        while (image->GetLoadCount() > 0)
            image->Unload();
        for (int32_t i = 0; i < c.loadsBefore; ++i)
            image->AddLoad();
        log.clear();
        image->Reload();
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(image->GetLoadCount(), 1);
        EXPECT_TRUE(image->IsLoaded());
    }
    // Removing a stranger releases nothing; a listener added twice is told twice.
    auto stranger = Made(new LoggingListener("stranger"));
    image->RemoveListener(stranger.Get());
    image->RemoveListener(second.Get());
    image->AddListener(first.Get());
    log.clear();
    image->Reload();
    EXPECT_EQ(log, (std::vector<std::string>{"unload", "first", "first", "load"}));

    // The query answers the base's part on any kind.
    auto bitmap = Made(new RKGfxBitmapImage);
    void* asked = nullptr;
    ASSERT_TRUE(bitmap->QueryInterface(IID_IRKGfxImage, &asked));
    EXPECT_EQ(asked, static_cast<IRKGfxImage*>(bitmap.Get()));
    bitmap->Release();
}

TEST_F(ImageObjectTest, AnImageReleasesItsListenersWhenDestroyed)
{
    bool gone = false;
    auto image = Made(new LoggingImage);
    {
        auto listener = Made(new LoggingListener("l", &gone));
        image->AddListener(listener.Get());
        image->AddListener(listener.Get());
    }
    EXPECT_FALSE(gone); // held twice by the image
    image->RemoveListener(image->GetListeners().front());
    EXPECT_FALSE(gone);
    image.Release();
    EXPECT_TRUE(gone);
}

TEST_F(ImageObjectTest, TheDrawableHoldsItsImageAndLoadsItOnlyToDraw)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto d = Attach(root.Get(), RKRect(0, 0, 40, 20));
    auto image = Made(new LoggingImage);
    RKPoint size;
    EXPECT_FALSE(d->GetImageSize(size));
    d->SetImage(image.Get());
    EXPECT_TRUE(image->HasUsers());
    ASSERT_EQ(image->GetListeners().size(), 1u);
    EXPECT_EQ(image->GetListeners()[0], static_cast<IRKGfxImageObject*>(d.Get()));
    EXPECT_FALSE(image->IsLoaded());
    EXPECT_EQ(d->GetImage().Get(), static_cast<IRKGfxImage*>(image.Get()));

    // A failing load draws nothing and is tried again at the next draw.
    auto target = Target(40, 20, 0);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 40, 20)), 255);
    image->failLoads = true;
    d->Draw(target.Get(), request);
    d->Draw(target.Get(), request);
    EXPECT_EQ(log, (std::vector<std::string>{"load", "load"}));
    EXPECT_TRUE(image->draws.empty());
    image->failLoads = false;
    d->Draw(target.Get(), request);
    d->Draw(target.Get(), request);
    EXPECT_EQ(image->GetLoadCount(), 1);
    EXPECT_EQ(image->draws.size(), 2u);
    EXPECT_TRUE(d->GetImageSize(size));
    EXPECT_EQ(size, RKPoint(16, 8));

    // Another image: the first is unloaded and let go, once.
    auto other = Made(new LoggingImage);
    d->SetImage(other.Get());
    EXPECT_FALSE(image->IsLoaded());
    EXPECT_FALSE(image->HasUsers());
    EXPECT_TRUE(image->GetListeners().empty());
    EXPECT_TRUE(d->GetImageSize(size)); // loads on demand
    EXPECT_EQ(other->GetLoadCount(), 1);
    // Surfaces: the owner first, then the image, with the drawable's part.
    auto owner = Made(new Owner);
    d->SetOwner(owner.Get());
    d->ReleaseSurfaces(2);
    EXPECT_EQ(owner->flags, 2);
    EXPECT_EQ(owner->object, static_cast<IRKGfxImageObject*>(d.Get()));
    EXPECT_EQ(other->released, std::vector<int32_t>{2});
    d->Close();
    EXPECT_FALSE(other->IsLoaded());
    EXPECT_FALSE(other->HasUsers());
    EXPECT_TRUE(other->GetListeners().empty());
    EXPECT_FALSE(d->GetImage());
}

TEST_F(ImageObjectTest, EachPlacementDrawsAsPixmanComposesThePicture)
{
    const int32_t w = 64, h = 48;
    const uint32_t background = 0x00102030;
    // A 16 x 8 picture of distinct colours.
    auto picture = Made(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(picture->CreateWithDepth(RKRect(0, 0, 16, 8), 32));
    std::vector<uint32_t> texels(16 * 8);
    {
        RKDibLockScope lock(picture.Get(), RKRect(0, 0, 16, 8), 0);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                uint32_t v =
                    (uint32_t(x * 16 + 7) << 16) | (uint32_t(y * 32 + 3) << 8) | uint32_t((x * 7 + y * 11) & 255);
                texels[size_t(y * 16 + x)] = v;
                std::memcpy(lock.GetBuffer()->GetPixelAddress(x, y), &v, 4);
            }
    }
    // Where each placement puts the picture, worked by hand from its rule:
    // the picture's origin lands at (ox, oy), scaled by (sx, sy), inside the
    // clip (the area, or less where the source was cut).
    struct Case {
        const char* what;
        int32_t placement;
        RKRect area;
        RKFloatPoint offset;
        RKRect clip;
        int32_t ox, oy, sx, sy;
        bool tiled;
    } cases[] = {
        {"top-left, smaller picture", 0, RKRect(4, 6, 40, 30), {0, 0}, RKRect(4, 6, 20, 14), 4, 6, 1, 1, false},
        {"top-left, cut to the area and scrolled", 0, RKRect(4, 6, 14, 11), {3.7f, 2.2f}, RKRect(4, 6, 14, 11), 1, 4,
         1, 1, false},
        {"centred, odd area narrower than the picture", 1, RKRect(5, 3, 16, 8), {0, 0}, RKRect(5, 3, 16, 8), 3, 2, 1,
         1, false},
        {"centred, smaller picture", 1, RKRect(10, 10, 40, 30), {0, 0}, RKRect(17, 16, 33, 24), 17, 16, 1, 1, false},
        {"stretched", 2, RKRect(8, 4, 40, 28), {0, 0}, RKRect(8, 4, 40, 28), 8, 4, 2, 3, false},
        {"fitted, wider picture", 3, RKRect(0, 0, 48, 40), {0, 0}, RKRect(0, 8, 48, 32), 0, 8, 3, 3, false},
        {"fitted, taller picture", 3, RKRect(0, 0, 64, 16), {0, 0}, RKRect(16, 0, 48, 16), 16, 0, 2, 2, false},
        {"tiled, last row and column cut", 4, RKRect(2, 3, 42, 23), {0, 0}, RKRect(2, 3, 42, 23), 2, 3, 1, 1, true},
        {"no such placement", 5, RKRect(0, 0, 64, 48), {0, 0}, RKRect(0, 0, 0, 0), 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = MakeRoot(RKGfxGroupDirect);
        auto d = Attach(root.Get(), c.area);
        auto image = Made(new RKGfxBitmapImage);
        image->SetSurface(RKInterfacePtr<IRKGfxSurface>(picture.Get()), false);
        d->SetImage(image.Get());
        d->SetPlacement(c.placement);
        d->SetOffset(c.offset);
        auto target = Target(w, h, background);
        root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, w, h)), 255));

        std::vector<uint32_t> expected(size_t(w * h), 0);
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, expected.data(), w * 4);
        pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, 16, 8, texels.data(), 16 * 4);
        pixman_color_t bg = {0x3030, 0x2020, 0x1010, 0xFFFF}; // the fill is 0x00BBGGRR
        pixman_box32_t all = {0, 0, w, h};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &bg, 1, &all);
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / c.sx), pixman_double_to_fixed(1.0 / c.sy));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(src, c.tiled ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_NONE);
        if (!c.clip.IsEmpty())
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, c.clip.left - c.ox, c.clip.top - c.oy, 0, 0,
                                     c.clip.left, c.clip.top, c.clip.Width(), c.clip.Height());
        pixman_image_unref(src);
        pixman_image_unref(dst);

        // Unscaled pictures are copied exactly. Scaled ones are sampled by the
        // surface's texture mapping, whose nearest texel may lie one step from
        // pixman's: the picture must cover exactly the same pixels, each with
        // a texel of the picture at most one step away.
        const bool scaled = c.sx != 1 || c.sy != 1;
        std::vector<uint32_t> got = Pixels(target.Get(), w, h);
        auto texelAt = [&](uint32_t v, int32_t& tx, int32_t& ty) {
            tx = int32_t(v >> 20) & 15;
            ty = int32_t((v >> 13) & 7);
            return texels[size_t(ty * 16 + tx)] == v;
        };
        int32_t wrong = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t g = got[size_t(y * w + x)], e = expected[size_t(y * w + x)] & 0xFFFFFF;
                bool ok = g == e;
                int32_t gx, gy, ex, ey;
                if (!ok && scaled && texelAt(e, ex, ey) && texelAt(g, gx, gy))
                    ok = std::abs(gx - ex) <= 1 && std::abs(gy - ey) <= 1;
                if (!ok) {
                    if (!wrong)
                        ADD_FAILURE() << x << "," << y << ": " << std::hex << g << " / " << e;
                    ++wrong;
                }
            }
        EXPECT_EQ(wrong, 0);
        d->SetImage(nullptr);
    }
}

TEST_F(ImageObjectTest, TilesFollowTheRoundingOfTheirRule)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto image = Made(new LoggingImage);
    struct Case {
        RKRect area;
        RKRect tile;
        int32_t columns, rows;
        int32_t lastWidth, lastHeight;
    } cases[] = {
        {RKRect(0, 0, 250, 100), RKRect(0, 0, 100, 100), 3, 1, 50, 100},
        {RKRect(0, 0, 3, 2), RKRect(0, 0, 1, 1), 3, 2, 1, 1}, // one-pixel tiles are never cut
        {RKRect(0, 0, 0, 10), RKRect(0, 0, 4, 4), 0, 0, 0, 0}, // an empty area draws nothing
        {RKRect(0, 0, 10, 10), RKRect(0, 0, 0, 4), 0, 0, 0, 0}, // nor does a picture without width
    };
    auto target = Target(300, 120, 0);
    for (const auto& c : cases) {
        auto d = Attach(root.Get(), c.area);
        image->rect = c.tile;
        image->draws.clear();
        d->SetImage(image.Get());
        d->SetPlacement(4);
        d->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 300, 120)), 255));
        ASSERT_EQ(int32_t(image->draws.size()), c.columns * c.rows);
        if (c.columns == 0)
            continue;
        EXPECT_EQ(image->draws.back().right, c.lastWidth);
        EXPECT_EQ(image->draws.back().bottom, c.lastHeight);
        EXPECT_EQ(image->draws.front(), RKRect(0, 0, c.tile.Width(), c.tile.Height()));
        d->SetImage(nullptr);
    }
}

TEST_F(ImageObjectTest, DrawInformationFollowsTheImagesAnswers)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto d = Attach(root.Get(), RKRect(10, 10, 50, 30));
    {
        RKGfxDrawContextState state(nullptr);
        d->UpdateDrawState(state);
        EXPECT_EQ(state.flags, uint32_t(RKDrawStateExcluded));
        EXPECT_EQ(state.coverageKind, 2);
    }
    auto image = Made(new LoggingImage);
    image->rect = RKRect(0, 0, 100, 100);
    d->SetImage(image.Get());
    struct Case {
        const char* what;
        bool compositable, pixels, live, opaque, axisAligned;
        int32_t placement;
        uint32_t flags;
        RKGfxRegion coverage;
    } cases[] = {
        {"bitmap, stretched", true, true, false, true, false, 2, 0x22, RKGfxRegion(RKRect(11, 11, 49, 29))},
        {"vector, top-left", true, false, false, true, false, 0, 0x02, RKGfxRegion(RKRect(11, 11, 49, 29))},
        {"live frame", true, true, true, true, false, 2, 0x23, RKGfxRegion(RKRect(11, 11, 49, 29))},
        {"not compositable", false, true, false, true, false, 2, 0x00, RKGfxRegion(RKRect(11, 11, 49, 29))},
        {"transparent", true, true, false, false, false, 2, 0x22, RKGfxRegion()},
        {"upright: no cover, not compositable", true, true, false, true, true, 2, 0x00, RKGfxRegion()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image->compositable = c.compositable;
        image->pixels = c.pixels;
        image->live = c.live;
        image->opaque = c.opaque;
        d->SetAxisAligned(c.axisAligned);
        d->SetPlacement(c.placement);
        RKGfxDrawContextState state(nullptr);
        d->UpdateDrawState(state);
        EXPECT_EQ(state.flags, c.flags);
        EXPECT_EQ(state.coverage, c.coverage);
    }
    // A picture smaller than the area covers only its own place.
    d->SetAxisAligned(false);
    image->opaque = true;
    image->rect = RKRect(0, 0, 8, 6);
    struct Cover {
        int32_t placement;
        RKRect covered;
    } covers[] = {{0, RKRect(11, 11, 17, 15)}, {1, RKRect(27, 18, 33, 22)}, {3, RKRect(18, 11, 42, 29)}};
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.placement);
        d->SetPlacement(c.placement);
        RKGfxDrawContextState state(nullptr);
        d->UpdateDrawState(state);
        EXPECT_EQ(state.coverage, RKGfxRegion(c.covered));
    }
}

TEST_F(ImageObjectTest, SettersRepaintOnlyOnChangeAndPlacementAlways)
{
    RKRect size(0, 0, 20, 20);
    auto root = MakeRoot(RKGfxGroupBuffered, &size);
    auto d = Attach(root.Get(), size);
    auto image = Made(new LoggingImage);
    d->SetImage(image.Get());
    auto dirty = [&] {
        bool pending = !root->DirtyIsEmpty();
        root->RenderBuffer();
        return pending;
    };
    root->RenderBuffer();
    d->SetOffset(RKFloatPoint(0, 0));
    EXPECT_FALSE(dirty());
    d->SetOffset(RKFloatPoint(1, 0));
    EXPECT_TRUE(dirty());
    d->SetAxisAligned(false);
    EXPECT_FALSE(dirty());
    d->SetAxisAligned(true);
    EXPECT_TRUE(dirty());
    d->SetPlacement(d->GetPlacement());
    EXPECT_TRUE(dirty());
    d->OnImageChanged();
    EXPECT_TRUE(dirty());
}

TEST_F(ImageObjectTest, AnImageThatCannotDrawThroughTheTransformMovesTheDrawableToACache)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto d = Attach(root.Get(), RKRect(0, 0, 20, 20));
    auto image = Made(new LoggingImage);
    image->onlyPlain = true;
    d->SetImage(image.Get());
    RKInterfacePtr<IRKGfxTransformOwner> owner;
    ASSERT_TRUE(d->QueryInterface(IID_IRKGfxTransformOwner, owner.GetVoidAddressOf()));
    RKGfxTransform moved;
    moved.TranslateMatrix(5.0f, 5.0f, 0.0f);
    owner->SetTransform(moved);
    EXPECT_EQ(d->GetCacheMode(), RKGfxObject::kNoCache);
    RKGfxTransform turned;
    turned.Rotate(0.0f, 0.0f, 0.5f, false);
    owner->SetTransform(turned);
    EXPECT_EQ(d->GetCacheMode(), RKGfxObject::kCacheWhole);
    owner->SetTransform(moved); // never switched back here
    EXPECT_EQ(d->GetCacheMode(), RKGfxObject::kCacheWhole);
}

TEST_F(ImageObjectTest, UprightDrawingFillsTheBoundingRectangleOfATurnedArea)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto d = Attach(root.Get(), RKRect(0, 0, 20, 10));
    auto image = Made(new LoggingImage);
    d->SetImage(image.Get());
    d->SetPlacement(2);
    RKInterfacePtr<IRKGfxTransformOwner> owner;
    ASSERT_TRUE(d->QueryInterface(IID_IRKGfxTransformOwner, owner.GetVoidAddressOf()));
    RKGfxTransform turned;
    turned.Rotate(0.0f, 0.0f, 0.7853982f, false);
    turned.Offset(30.0f, 20.0f, 0.0f);
    owner->SetTransform(turned);
    RKGfxObjectRect area;
    area.SetRect(RKRect(0, 0, 20, 10));
    area.Transform(*owner->GetTransformChain());
    const RKRect box = area.GetOuterRect();
    auto target = Target(64, 64, 0);
    const RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 64, 64)), 255);
    struct Case {
        bool upright;
        bool turnsThePicture;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upright);
        d->SetAxisAligned(c.upright);
        image->chains.clear();
        d->Draw(target.Get(), request);
        ASSERT_EQ(image->chains.size(), 1u);
        EXPECT_EQ((image->chains[0].GetKindFlags() & 4) != 0, c.turnsThePicture);
        if (!c.upright)
            continue;
        // The picture's corners land on the box's corners.
        float corners[] = {0.0f, 0.0f, 16.0f, 8.0f};
        image->chains[0].TransformPoints(corners, 2);
        EXPECT_NEAR(corners[0], float(box.left), 1e-3f);
        EXPECT_NEAR(corners[1], float(box.top), 1e-3f);
        EXPECT_NEAR(corners[2], float(box.right), 1e-3f);
        EXPECT_NEAR(corners[3], float(box.bottom), 1e-3f);
    }
}

TEST_F(ImageObjectTest, TilesOutsideTheRequestAreSkippedAndTooManyDrawNothing)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto image = Made(new LoggingImage);
    image->rect = RKRect(0, 0, 1, 1);
    auto target = Target(8, 8, 0);
    struct Case {
        RKRect area, request;
        size_t draws;
    } cases[] = {
        {RKRect(0, 0, 200, 200), RKRect(0, 0, 400, 400), 40000}, // every tile shows
        {RKRect(0, 0, 200, 200), RKRect(10, 10, 20, 30), 200},    // only those the request meets
        {RKRect(0, 0, 300, 300), RKRect(0, 0, 400, 400), 0},      // more than a picture can have
    };
    for (const Case& c : cases) {
        auto d = Attach(root.Get(), c.area);
        image->draws.clear();
        d->SetImage(image.Get());
        d->SetPlacement(4);
        d->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(c.request), 255));
        EXPECT_EQ(image->draws.size(), c.draws);
        d->SetImage(nullptr);
    }
}

TEST_F(ImageObjectTest, ACloneCopiesThePlacementHoldsNoImageAndLetsItsMasterGoWhenClosed)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto d = Attach(root.Get(), RKRect(10, 20, 50, 40));
    d->SetPlacement(IRKGfxImageObject::kTiled);
    auto image = Made(new LoggingImage);
    d->SetImage(image.Get());
    d->SetOffset(RKFloatPoint(3, 4));
    RKInterfacePtr<IRKGfxImageObject> out;
    d->Clone(out);
    ASSERT_TRUE(out);
    auto* clone = dynamic_cast<RKGfxImageObject*>(out.Get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsClone());
    EXPECT_FALSE(d->IsClone());
    EXPECT_EQ(clone->GetPlacement(), int32_t(IRKGfxImageObject::kTiled));
    // The copy shows an image of its own: none yet, no offset, and the
    // master's image keeps its one user and listener.
    EXPECT_FALSE(clone->GetImage());
    EXPECT_EQ(clone->GetOffset().x, 0.0f);
    EXPECT_EQ(image->GetListeners().size(), 1u);
    EXPECT_EQ(image->GetUserCount(), 1);
    RKPoint size;
    EXPECT_FALSE(clone->GetImageSize(size));
    // A clone given its own image lets it go on Close, then drops the master.
    auto own = Made(new LoggingImage);
    clone->SetImage(own.Get());
    EXPECT_TRUE(own->HasUsers());
    clone->Close();
    EXPECT_FALSE(clone->IsClone());
    EXPECT_FALSE(own->HasUsers());
    EXPECT_TRUE(own->GetListeners().empty());
    // The master is untouched.
    EXPECT_EQ(d->GetImage().Get(), static_cast<IRKGfxImage*>(image.Get()));
    EXPECT_EQ(image->GetUserCount(), 1);
}

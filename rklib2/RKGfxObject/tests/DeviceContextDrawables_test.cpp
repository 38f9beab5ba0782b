// Drawables that paint with the target's device context: the chequered
// board (its squares against an independent model of the board) and the GDI
// text drawable (its copies counted and placed through a recording context).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxObject/RKGfxChequeredBackground.h"
#include "rklib2/RKGfxObject/RKGfxGDIText.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"

namespace {

// A device context that records where text is written, then writes it.
class RecordingDC : public RKGfxDC {
public:
    RecordingDC() : RKGfxDC(nullptr, nullptr) {}
    void DrawText(const char* text, const RKRect& rect, uint32_t format) override
    {
        drawn.push_back(rect);
        RKGfxDC::DrawText(text, rect, format);
    }
    void TextOut(int32_t x, int32_t y, const char* text, int length) override
    {
        written.push_back(RKPoint(x, y));
        RKGfxDC::TextOut(x, y, text, length);
    }
    std::vector<RKRect> drawn;
    std::vector<RKPoint> written;
};

// A bitmap target lending the recording context over its own, with an origin.
class RecordingTarget : public RKDIBSurface {
public:
    explicit RecordingTarget(IRKGfxSession* session) : RKDIBSurface(nullptr, session) { dc.Attach(new RecordingDC); }
    RKGfxDC* GetDC(bool withAlpha) override
    {
        RKGfxDC* own = RKDIBSurface::GetDC(withAlpha);
        if (!own)
            return nullptr;
        dc->Attach(own->GetHDC(), own->GetMaskHDC());
        RKPoint o;
        own->GetOrigin(o);
        dc->SetOrigin(RKPoint(o.x + origin.x, o.y + origin.y));
        return dc.Get();
    }
    RKInterfacePtr<RecordingDC> dc;
    RKPoint origin{0, 0};
};

class DCDrawablesTest : public DrawablesTest {
protected:
    RKInterfacePtr<IRKGfxObject> Make(const RKGUID& clsid, IRKGfxDrawContextGroup* group, const RKRect& area)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(clsid, IID_IRKGfxObject, object));
        sizes.push_back(MakeSize(area));
        if (object && group)
            EXPECT_TRUE(object->Init(group, sizes.back().Get()));
        if (object)
            closeDrawables.push_back(object);
        return object;
    }
    RKInterfacePtr<RecordingTarget> Recording(int32_t w, int32_t h)
    {
        RKInterfacePtr<RecordingTarget> t;
        t.Attach(new RecordingTarget(session.Get()));
        EXPECT_TRUE(t->CreateWithDepth(RKRect(0, 0, w, h), 32));
        t->FillRect(t->GetRect(), 0);
        recordings.push_back(t);
        return t;
    }
    ~DCDrawablesTest() override
    {
        for (auto& t : recordings)
            t->Close();
    }
    static uint32_t Pixel(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKDibLockScope lock(s, s->GetRect(), 1);
        uint32_t v = 0;
        std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
        return v & 0xFFFFFF;
    }
    std::vector<RKInterfacePtr<IRKGfxObjectSize>> sizes;
    std::vector<RKInterfacePtr<RecordingTarget>> recordings;
};

} // namespace

TEST_F(DCDrawablesTest, ChequeredBoardIsAnchoredAtTheAreaAndOpaque)
{
    struct Case {
        RKRect area, update;
    } cases[] = {
        {RKRect(5, 3, 45, 23), RKRect(0, 0, 64, 48)},  // 40 x 20: three columns, two rows, cut
        {RKRect(8, 8, 40, 40), RKRect(0, 0, 64, 48)},  // 32 x 32
        {RKRect(7, 2, 63, 47), RKRect(20, 10, 37, 29)}, // part of the board, same squares
        {RKRect(10, 10, 10, 30), RKRect(0, 0, 64, 48)}, // empty
        {RKRect(-100000008, -77777768, 100000000, 100000000), RKRect(3, 5, 61, 40)}, // only the clip is walked
    };
    for (const Case& c : cases) {
        auto root = MakeRoot(RKGfxGroupDirect);
        auto board = Make(CLSID_RKGfxChequeredBackground, root.Get(), c.area);
        ASSERT_TRUE(board);
        auto target = MakeTarget(64, 48, true);
        target->FillRect(target->GetRect(), 0x123456);
        RKInterfacePtr<IRKAlphaSurface> plane;
        target->GetAlphaPlane(plane);
        plane->FillRect(target->GetRect(), 0);
        root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(c.update), 255));
        RKRect inside;
        inside.Intersect(c.area, c.update);
        int32_t wrong = 0;
        RKGfxSurfaceLock alpha(plane.Get(), target->GetRect(), 1, 0);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                uint32_t expect = Stored(0x123456);
                uint8_t expectAlpha = 0;
                if (!c.area.IsEmpty() && inside.Contains(x, y)) {
                    const int32_t i = (y - c.area.top) / 16, j = (x - c.area.left) / 16;
                    expect = (i + j) % 2 ? Stored(0xC0C0C0) : 0xFFFFFF;
                    expectAlpha = 255;
                }
                const uint32_t got = Pixel(target.Get(), x, y);
                const uint8_t a = *alpha.GetBits()->GetPixelAddress(x, y);
                if ((got != expect || a != expectAlpha) && !wrong++)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " alpha " << int(a);
            }
        EXPECT_EQ(wrong, 0);
    }
    // The opaque region is the transformed area's inner rectangle.
    auto root = MakeRoot(RKGfxGroupDirect);
    auto board = Make(CLSID_RKGfxChequeredBackground, root.Get(), RKRect(4, 6, 36, 26));
    RKGfxDrawContextState state(nullptr);
    dynamic_cast<RKGfxChequeredBackground*>(board.Get())->UpdateDrawState(state);
    int32_t n = 0;
    const RKRect* r = state.coverage.GetRects(&n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(r[0], RKRect(4, 6, 36, 26));
}

TEST_F(DCDrawablesTest, GDITextOnceOrStaggeredOverTheArea)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto object = Make(CLSID_RKGfxGDIText, root.Get(), RKRect(20, 10, 370, 100)); // 350 x 90
    ASSERT_TRUE(object);
    RKInterfacePtr<IRKGfxGDIText> text;
    ASSERT_TRUE(object.QueryInto(IID_IRKGfxGDIText, text));
    auto* gdi = dynamic_cast<RKGfxGDIText*>(object.Get());
    const RKGfxDrawRequest whole(RKGfxRegion(RKRect(0, 0, 400, 120)), 255);

    // Empty text draws nothing; untiled text is written once at the corner
    // whatever the offset.
    auto target = Recording(400, 120);
    root->Draw(target.Get(), whole);
    EXPECT_TRUE(target->dc->written.empty() && target->dc->drawn.empty());
    text->SetText("Wm");
    text->SetColour(0x00FFFFFF);
    text->SetOffset(RKPoint(33, 7), false);
    root->Draw(target.Get(), whole);
    ASSERT_EQ(target->dc->written.size(), 1u);
    EXPECT_EQ(target->dc->written[0], RKPoint(20, 10));
    EXPECT_TRUE(target->dc->drawn.empty());
    bool lit = false;
    for (int32_t y = 10; y < 30 && !lit; ++y)
        for (int32_t x = 20; x < 40 && !lit; ++x)
            lit = Pixel(target.Get(), x, y) == 0xFFFFFF;
    EXPECT_TRUE(lit);

    // Tiled: the offset reduced to one cell, 50 copies over 350 x 90.
    struct Offset {
        RKPoint in, out;
    } offsets[] = {{RKPoint(250, -50), RKPoint(50, -10)}, {RKPoint(-130, 85), RKPoint(-30, 5)}, {RKPoint(0, 0), RKPoint(0, 0)}};
    text->SetCell(RKRect(0, 0, 100, 40));
    EXPECT_TRUE(gdi->IsTiled());
    for (const Offset& o : offsets) {
        text->SetOffset(o.in, true);
        EXPECT_EQ(gdi->ReducedOffset(), o.out);
    }
    text->SetOffset(RKPoint(250, -50), false);
    target = Recording(400, 120);
    root->Draw(target.Get(), whole);
    const auto& d = target->dc->drawn;
    ASSERT_EQ(d.size(), 50u);
    int32_t litPixels = 0;
    for (int32_t y = 10; y < 100; ++y)
        for (int32_t x = 20; x < 370; ++x)
            litPixels += Pixel(target.Get(), x, y) == 0xFFFFFF;
    EXPECT_GT(litPixels, 200); // the copies are written, not only asked for
    RKSysSize size{0, 0};
    {
        RKGfxDC* dc = target->GetDC(false);
        dc->GetTextExtent("Wm", 2, size);
        target->ReleaseDC();
    }
    // The first cell's centred copy, its corner copy and the edge copies.
    const int32_t left = 20 + 50 + (100 - size.cx) / 2, top = 10 - 10 + (40 - size.cy) / 2;
    EXPECT_EQ(d[0], RKRect(left, top, left + 350, top + 90));
    EXPECT_EQ(d[1], RKRect(left + 50, top + 20, left + 400, top + 110));
    EXPECT_EQ(d[2], RKRect(left - 50, top + 20, left + 400, top + 110));
    EXPECT_EQ(d[3], RKRect(left + 50, top - 20, left + 400, top + 110));
    EXPECT_EQ(d[4], RKRect(left - 50, top - 20, left + 400, top + 110));

    // A context with an origin gets the tiled rectangles in its own
    // coordinates, as the untiled text is.
    target = Recording(400, 120);
    target->origin = RKPoint(7, 3);
    root->Draw(target.Get(), whole);
    ASSERT_EQ(target->dc->drawn.size(), 50u);
    EXPECT_EQ(target->dc->drawn[0], RKRect(left - 7, top - 3, left + 343, top + 87));

    // Over a huge area only the copies that can meet the update are
    // written; a zero cell writes the text once.
    sizes.back()->SetObjectRect([] {
        RKGfxObjectRect huge;
        huge.SetRect(RKRect(-100000000, -100000000, 100000000, 100000000));
        return huge;
    }());
    target = Recording(400, 120);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(300, 60, 330, 80)), 255));
    EXPECT_LT(target->dc->drawn.size(), 64u);
    EXPECT_GT(target->dc->drawn.size(), 0u);
    text->SetCell(RKRect(0, 0, 0, 40));
    target = Recording(400, 120);
    root->Draw(target.Get(), whole);
    EXPECT_TRUE(target->dc->drawn.empty());
    EXPECT_EQ(target->dc->written.size(), 1u);
}

// The text drawable: made by class id with the font manager, its frame from
// the wrap width and margins, its scrolling commands, its cache policy under
// the host's transform and its extra scale, on DejaVu Sans.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draw/RKDraw.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxTextObject.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

const char* const kTextDrawableFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextDrawableTest : public DrawablesTest {
protected:
    TextDrawableTest()
    {
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint(),
                                        RKTextModule::GetEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        draw.Attach(new RKDraw);
        const int32_t open = 0;
        draw->Open(&open, nullptr);
        fonts.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(draw.Get())));
        font.Attach(new RKTextFont(static_cast<IRKDrawText*>(draw.Get())));
        const int16_t option = 2;
        EXPECT_TRUE(font->LoadFromFile(kTextDrawableFont, &option));
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, ink));
        ink->SetColour(0x000000);
    }

    // A text drawable attached in a root group over an area.
    RKInterfacePtr<RKGfxTextObject> Make(const RKRect& area)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxTextObject, IID_IRKGfxObject, object,
                                       static_cast<IRKUnknown*>(static_cast<IRKTextFontMan*>(fonts.Get()))));
        RKInterfacePtr<RKGfxTextObject> text(dynamic_cast<RKGfxTextObject*>(object.Get()));
        if (!text)
            return text;
        root = MakeRoot(RKGfxGroupDirect);
        EXPECT_TRUE(object->Init(root.Get(), MakeSize(area).Get()));
        closeDrawables.push_back(object);
        document.Attach(text->GetDocument());
        return text;
    }

    // Paragraphs of one run each, laid out in the document.
    void Fill(const std::vector<std::string>& paragraphs, float points = 12.0f)
    {
        IRKTextParagraphItem* last = nullptr;
        for (const std::string& text : paragraphs) {
            RKInterfacePtr<IRKTextParagraphItem> p;
            p.Attach(document->CreateParagraph());
            if (last)
                last->InsertAfter(p.Get());
            else
                document->SetFirstParagraph(p.Get());
            last = p.Get();
            RKInterfacePtr<IRKLineItem2> line;
            line.Attach(document->CreateLine());
            p->SetLines(line.Get());
            RKInterfacePtr<RKTextItem2> run;
            run.Attach(new RKTextItem2);
            run->SetFont(font.Get());
            run->SetPointSize(&points);
            const int32_t dpi = 96;
            run->SetResolution(&dpi);
            run->SetText(text.c_str());
            RKInterfacePtr<IRKGfxFill> fill;
            ink.QueryInto(IID_IRKGfxFill, fill);
            run->SetTextFill(fill.Get());
            document->LayoutItems(line.Get(), run.Detach(), nullptr);
        }
    }

    // The transform of the drawable's draw context.
    static RKInterfacePtr<IRKGfxTransformOwner> Owner(RKGfxTextObject* text)
    {
        RKInterfacePtr<IRKGfxDrawContextHost> host;
        text->GetDrawContext(host);
        RKInterfacePtr<IRKGfxTransformOwner> owner;
        if (host)
            host->QueryInterface(IID_IRKGfxTransformOwner, owner.GetVoidAddressOf());
        return owner;
    }

    float LineHeight()
    {
        float top = 0, height = 0;
        document->GetLineExtent(0, &top, &height);
        return height;
    }

    // The box of the pixels that are not white.
    static RKRect InkBox(RKDIBSurface* s, int32_t w, int32_t h)
    {
        RKRect box(w, h, 0, 0);
        RKDibLockScope lock(s, RKRect(0, 0, w, h), 1);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
                if ((v & 0xFFFFFF) != 0xFFFFFF)
                    box = RKRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                 std::max(box.bottom, y + 1));
            }
        return box;
    }

    RKInterfacePtr<RKDraw> draw;
    RKInterfacePtr<RKTextFontMan> fonts;
    RKInterfacePtr<RKTextFont> font;
    RKInterfacePtr<IRKGfxFillColour> ink;
    RKInterfacePtr<RKGfxDrawContextGroup> root;
    RKInterfacePtr<IRKPaginatedText> document;
};

} // namespace

TEST_F(TextDrawableTest, MadeWithTheFontManagerOnly)
{
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& text) { traces.push_back(text); });
    RKInterfacePtr<IRKGfxObject> none;
    EXPECT_FALSE(app.CreateInstance(CLSID_RKGfxTextObject, IID_IRKGfxObject, none));
    RKSetTraceCapture({});
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.back().find("rklib2/RKGfxObject/RKGfxTextObject"), std::string::npos) << traces.back();
    EXPECT_NE(traces.back().find("Oi! - need the font manager to create one of these."), std::string::npos);

    auto text = Make(RKRect(0, 0, 200, 100));
    ASSERT_TRUE(text);
    EXPECT_TRUE(document);
    RKInterfacePtr<IRKGfxTextObject> driven;
    EXPECT_TRUE(text->QueryInterface(IID_IRKGfxTextObject, driven.GetVoidAddressOf()));
    RKInterfacePtr<IRKGfxTransformChangeNotify> notify;
    EXPECT_TRUE(text->QueryInterface(IID_IRKGfxTransformChangeNotify, notify.GetVoidAddressOf()));
    EXPECT_TRUE(text->GetDrawSelection());
    EXPECT_TRUE(text->GetDrawMarks());
}

TEST_F(TextDrawableTest, FrameFollowsTheWrapWidthAndMargins)
{
    auto text = Make(RKRect(0, 0, 500, 100));
    ASSERT_TRUE(text);
    struct Case {
        float wrap;
        int32_t reserved;
        int32_t left, right;
    } cases[] = {
        {300.0f, 0, 10, 280}, // the right margin becomes 20 + 500 - 300
        {-1.0f, 0, 10, 480},
        {-2.0f, 15, 10, 495}, // the reserved width widens the frame
    };
    for (const Case& c : cases) {
        document->SetWrapWidth(&c.wrap);
        document->SetMargins(10, 20, 4, 6, c.reserved, 0);
        RKFloatRect inner;
        RKRect frame = text->ComputeFrame(&inner);
        EXPECT_EQ(frame.left, c.left) << c.wrap;
        EXPECT_EQ(frame.right, c.right) << c.wrap;
        EXPECT_EQ(frame.top, 4);
        EXPECT_EQ(frame.bottom, 94);
    }
    // Drawing lays the document out in that frame.
    auto target = MakeTarget(500, 100, false);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 500, 100)), 255);
    text->Draw(target.Get(), request);
    EXPECT_EQ(text->GetLastFrame().right, 495);
}

TEST_F(TextDrawableTest, ScrollingCommandsGoToTheDocument)
{
    auto text = Make(RKRect(0, 0, 300, 60));
    ASSERT_TRUE(text);
    const float wrap = 280.0f;
    document->SetWrapWidth(&wrap);
    Fill({"one", "two", "three", "four", "five", "six", "seven", "eight"});
    const float h = LineHeight();
    ASSERT_GT(h, 5.0f);
    text->ScrollDownLines(1, true);
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, h);
    text->PageDown();
    const float paged = document->GetScrollPosition().y;
    EXPECT_GT(paged, h);
    text->ScrollToLine(-5, true); // as line 0
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 0.0f);
    text->ScrollDownLines(100, true); // held at the last full view
    const float end = document->GetScrollPosition().y;
    EXPECT_FLOAT_EQ(end, document->GetTextHeight() - 60.0f);
    text->PageUp();
    EXPECT_LT(document->GetScrollPosition().y, end);
    text->ScrollToParagraphStart();
    text->SetScrollPosition(RKFloatPoint(0.0f, 2.0f * h));
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 2.0f * h);
    text->ScrollIntoView(0);
    EXPECT_FLOAT_EQ(document->GetScrollPosition().y, 0.0f);
}

TEST_F(TextDrawableTest, CachePolicyFollowsTheHostTransform)
{
    auto text = Make(RKRect(0, 0, 100, 40));
    ASSERT_TRUE(text);
    RKInterfacePtr<IRKGfxTransformOwner> owner = Owner(text.Get());
    ASSERT_TRUE(owner);
    RKGfxTransform scaled;
    scaled.Scale(2.0f, 2.0f, 1.0f);
    owner->SetTransform(scaled);
    EXPECT_EQ(text->GetCacheMode(), RKGfxObject::kNoCache); // policy 1: only 3-D transforms
    text->SetCachePolicy(2);
    EXPECT_EQ(text->GetCacheMode(), RKGfxObject::kCacheWhole); // anything beyond a move
    text->SetCachePolicy(1);
    EXPECT_EQ(text->GetCacheMode(), RKGfxObject::kNoCache);
    RKGfxTransform turned;
    turned.Rotate(0.5f, 0.0f, 0.0f, false);
    owner->SetTransform(turned);
    EXPECT_EQ(text->GetCacheMode(), RKGfxObject::kCacheWhole);
    text->SetCachePolicy(0);
    EXPECT_EQ(text->GetCacheMode(), RKGfxObject::kNoCache);
}

TEST_F(TextDrawableTest, ScaleRendersTheRunsAgain)
{
    auto text = Make(RKRect(0, 0, 200, 60));
    ASSERT_TRUE(text);
    const float wrap = -1.0f;
    document->SetWrapWidth(&wrap);
    document->SetMargins(4, 0, 2, 0, 0, 0);
    Fill({"Hello"}, 14.0f);
    auto* run = dynamic_cast<RKTextItem2*>(document->GetFirstParagraph()->GetFirstLine()->GetFirstItem());
    ASSERT_NE(run, nullptr);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 400, 120)), 255);
    auto target = MakeTarget(400, 120, false);
    target->FillRect(RKRect(0, 0, 400, 120), 0xFFFFFF);
    text->Draw(target.Get(), request);
    const RKRect a = InkBox(target.Get(), 400, 120);
    ASSERT_LT(a.left, a.right) << "no text drawn";
    const int32_t renders = run->GetRenderCount();
    text->Draw(target.Get(), request);
    EXPECT_EQ(run->GetRenderCount(), renders); // nothing changed, nothing rendered
    // A new scale renders the mask again, the frame unchanged.
    text->SetScale(2.0f);
    text->Draw(target.Get(), request);
    EXPECT_EQ(run->GetRenderCount(), renders + 1);
    EXPECT_EQ(text->GetLastFrame().left, 4);
    EXPECT_EQ(text->GetLastFrame().top, 2);
}

namespace {

std::vector<uint32_t> TextDrawablePixels(RKDIBSurface* s, int32_t w, int32_t h)
{
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    RKDibLockScope lock(s, RKRect(0, 0, w, h), 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            std::memcpy(&out[size_t(y) * size_t(w) + size_t(x)], lock.GetBuffer()->GetPixelAddress(x, y), 4);
    return out;
}

size_t TextDrawableDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

} // namespace

// Under a scaling host and policy 2 the text is drawn once into the cache
// and afterwards only composited: a draw that nothing invalidated shows the
// cache as it was (even when the ink changed behind the drawable's back);
// scrolls, edits, the extra scale and the host's scale each give the frame
// a fresh cache gives.
TEST_F(TextDrawableTest, CachePolicyKeepsThePictureUntilSomethingChanges)
{
    auto text = Make(RKRect(0, 0, 160, 48));
    ASSERT_TRUE(text);
    const float wrap = -1.0f;
    document->SetWrapWidth(&wrap);
    document->SetMargins(3, 3, 2, 0, 0, 0);
    Fill({"Cached words", "second line", "third line", "fourth line"}, 11.0f);
    RKInterfacePtr<IRKGfxTransformOwner> owner = Owner(text.Get());
    ASSERT_TRUE(owner);
    RKGfxTransform scaled;
    scaled.Scale(2.0f, 2.0f, 1.0f);
    owner->SetTransform(scaled);
    text->SetCachePolicy(2);
    ASSERT_EQ(text->GetCacheMode(), RKGfxObject::kCacheWhole);
    ASSERT_NE(text->GetCache(), nullptr);

    const int32_t w = 400, h = 120;
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, w, h)), 255);
    auto frame = [&] {
        auto target = MakeTarget(w, h, false);
        target->FillRect(RKRect(0, 0, w, h), 0xFFFFFF);
        text->Draw(target.Get(), request);
        return TextDrawablePixels(target.Get(), w, h);
    };
    // What a cache rendered from scratch shows in the same state.
    auto fresh = [&] {
        text->SetCachePolicy(0);
        text->SetCachePolicy(2);
        EXPECT_TRUE(text->IsCacheDirty());
        return frame();
    };
    const std::vector<uint32_t> first = frame();
    EXPECT_FALSE(text->IsCacheDirty());
    const RKRect inked = [&] {
        auto target = MakeTarget(w, h, false);
        target->FillRect(RKRect(0, 0, w, h), 0xFFFFFF);
        text->Draw(target.Get(), request);
        return InkBox(target.Get(), w, h);
    }();
    // The cache is composited at twice its size.
    ASSERT_LT(inked.left, inked.right) << "no text drawn";
    EXPECT_GT(inked.bottom, 48);

    auto* run = dynamic_cast<RKTextItem2*>(document->GetFirstParagraph()->GetFirstLine()->GetFirstItem());
    ASSERT_NE(run, nullptr);
    const int32_t renders = run->GetRenderCount();
    ink->SetColour(0x0000FF);
    EXPECT_EQ(TextDrawableDiffering(frame(), first), 0u) << "a draw nothing invalidated must show the cache";
    EXPECT_EQ(run->GetRenderCount(), renders);
    text->Invalidate();
    const std::vector<uint32_t> red = frame();
    EXPECT_GT(TextDrawableDiffering(red, first), 0u);
    EXPECT_EQ(TextDrawableDiffering(red, fresh()), 0u);

    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"scroll", [&] { text->ScrollDownLines(1, false); }},
        {"edit",
         [&] {
             int32_t position = 2 * 15; // in the second line, still in view
             IRKTextItem2* item = nullptr;
             document->FindItemAndOffset(&item, &position);
             ASSERT_NE(item, nullptr);
             IRKLineItem2* line = item->GetLine();
             IRKLineItem2* following = nullptr;
             IRKTextItem2* pending = document->DeleteCharacters(&following, item, position, 4);
             document->LayoutItems(line, pending, following);
             text->InvalidateTextRect(RKFloatRect(0.0f, 0.0f, 160.0f, 20.0f));
         }},
        {"extra scale", [&] { text->SetScale(1.5f); }},
        {"host scale",
         [&] {
             RKGfxTransform larger;
             larger.Scale(2.5f, 2.0f, 1.0f);
             owner->SetTransform(larger);
         }},
    };
    std::vector<uint32_t> before = red;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.make();
        const std::vector<uint32_t> after = frame();
        EXPECT_GT(TextDrawableDiffering(after, before), 0u) << "the change does not show";
        EXPECT_EQ(TextDrawableDiffering(after, fresh()), 0u);
        EXPECT_EQ(text->GetCacheMode(), RKGfxObject::kCacheWhole);
        before = after;
    }
}

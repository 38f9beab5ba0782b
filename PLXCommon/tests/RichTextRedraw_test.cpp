// Redrawing only what an edit or a scroll made dirty, with the masks of the
// runs that did not change kept, gives the same pixels as laying out and
// drawing the whole page again from nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/tests/RKTestEngineDescription.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "testsupport/RKTestPlainSession.h"

namespace RichTextRedrawTest {

RKTestEngineDescription::TextWorld& RedrawWorld()
{
    static RKTestEngineDescription::TextWorld world;
    return world;
}

const RKRect kPage(0, 0, 300, 150);

// Bold, italic, coloured, larger and underlined runs over four paragraphs,
// each long enough to wrap.
std::string RedrawSource()
{
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}{\\f1 Liberation Sans;}}"
           "{\\colortbl;\\red200\\green30\\blue40;\\red20\\green90\\blue200;}\\f0\\fs24 "
           "The first paragraph has {\\b bold words} and {\\i slanted ones} that run on over several "
           "lines of the page so that typing moves what follows.\\par "
           "{\\f1\\cf1 A second paragraph in another face and colour} with {\\fs36 larger} text and "
           "{\\ul underlined words} in the middle of it, long enough to wrap twice over.\\par "
           "A third one, {\\cf2 blue at the end of its first line} and plain after that, also wrapping.\\par "
           "The last paragraph is short.}";
}

struct RedrawDoc {
    RedrawDoc()
    {
        engine.Attach(new RKPaginatedText(RedrawWorld().fonts.Get()));
        const float wrap = 300.0f;
        engine->SetWrapWidth(&wrap);
        engine->SetFrameRect(kPage);
        text.SetTextEngine(engine.Get());
        text.LoadRTF(RedrawSource().c_str(), false);
        session.Attach(new RKTestPlainSession);
        target.Attach(new RKDIBSurface(nullptr, session.Get()));
        EXPECT_TRUE(target->CreateWithDepth(kPage, 32));
        Draw(kPage);
    }
    ~RedrawDoc() { target->Close(); }
    void Draw(const RKRect& update)
    {
        target->FillRect(update, 0xFFFFFF);
        engine->Prepare(nullptr, kPage, 0);
        engine->DrawContent(target.Get(), nullptr, nullptr, update);
    }
    // The host's way: the dirty part only, when there is one.
    void DrawDirty()
    {
        RKFloatRect dirty;
        if (!engine->GetUpdateRect(&dirty, RKFloatRect(0.0f, 0.0f, 300.0f, 150.0f)))
            return;
        RKRect update;
        dirty.GetRect(update);
        lastHeight = update.bottom - update.top;
        Draw(update);
    }
    // Everything measured and rendered again, the page drawn whole.
    void DrawFresh()
    {
        engine->InvalidateAll();
        engine->Refresh(true);
        Draw(kPage);
    }
    std::vector<uint8_t> Pixels()
    {
        const auto* bits = static_cast<const uint8_t*>(target->GetBits());
        const size_t size = size_t(target->GetBytesPerRow()) * size_t(target->GetRowCount());
        return bits ? std::vector<uint8_t>(bits, bits + size) : std::vector<uint8_t>();
    }
    // Runs showing a mask they never rendered themselves.
    int KeptMasks()
    {
        int kept = 0;
        for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext())
            for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine())
                for (IRKTextItem2* i = l->GetFirstItem(); i; i = i->GetNextInLine())
                    if (auto* run = dynamic_cast<RKTextItem2*>(i); run && run->GetMask() && run->GetRenderCount() == 0)
                        ++kept;
        return kept;
    }
    int32_t lastHeight = 0;
    RKInterfacePtr<RKPaginatedText> engine;
    RKRichText text;
    RKInterfacePtr<RKTestPlainSession> session;
    RKInterfacePtr<RKDIBSurface> target;
};

struct RedrawStep {
    const char* name;
    enum { Type, Remove, Scroll } kind;
    int32_t at;       // display position (two per character; below 0, from the end)
    int32_t to;       // end of a removal
    const char* text; // typed
    float scroll;     // the vertical scroll offset
    bool keepsMasks;  // runs of the edited paragraph keep their masks
    int32_t tallest;  // the dirty area's greatest height, or 0
};

TEST(RichTextRedraw, PartialRedrawsWithKeptMasksEqualFullRedrawsByteForByte)
{
    RedrawDoc partial, full;
    ASSERT_GT(partial.engine->GetTextHeight(), 150.0f) << "the text must be longer than the page";
    ASSERT_EQ(partial.Pixels(), full.Pixels());
    const RedrawStep steps[] = {
        {"one character in the first line", RedrawStep::Type, 2 * 8, 0, "x", 0.0f, false, 0},
        {"a word that rewraps the paragraph", RedrawStep::Type, 2 * 140, 0, "widening ", 0.0f, true, 0},
        {"a character removed", RedrawStep::Remove, 2 * 8, 2 * 9, nullptr, 0.0f, true, 0},
        {"across a paragraph end", RedrawStep::Remove, 2 * 120, 2 * 150, nullptr, 0.0f, false, 0},
        {"a fractional scroll", RedrawStep::Scroll, 0, 0, nullptr, 37.5f, false, 0},
        {"typing after the scroll", RedrawStep::Type, 2 * 200, 0, "more ", 0.0f, true, 0},
        {"a whole-pixel scroll", RedrawStep::Scroll, 0, 0, nullptr, 60.5f, false, 0},
        {"typing further down", RedrawStep::Type, 2 * 330, 0, "and", 0.0f, true, 0},
        // The lines around it stand as they were: only its own is drawn.
        {"a letter in the last line", RedrawStep::Type, -2 * 4, 0, "n", 0.0f, true, 30},
        {"back to the top", RedrawStep::Scroll, 0, 0, nullptr, 0.0f, false, 0},
    };
    for (const RedrawStep& step : steps) {
        SCOPED_TRACE(step.name);
        for (RedrawDoc* doc : {&partial, &full}) {
            switch (step.kind) {
            case RedrawStep::Type:
                doc->text.SetCaret(step.at >= 0 ? step.at : 2 * doc->text.GetTextLength() + step.at);
                doc->text.InsertText(step.text, int32_t(std::strlen(step.text)));
                break;
            case RedrawStep::Remove:
                doc->text.SetAnchor(step.at);
                doc->text.ExtendSelection(step.to);
                doc->text.ReplaceSelection(u"", 0);
                break;
            case RedrawStep::Scroll:
                doc->engine->SetScrollPosition(RKFloatPoint(0.0f, step.scroll));
                break;
            }
        }
        // A scroll moves everything: the host redraws the page, masks kept.
        partial.lastHeight = 0;
        if (step.kind == RedrawStep::Scroll)
            partial.Draw(kPage);
        else
            partial.DrawDirty();
        if (step.keepsMasks)
            EXPECT_GT(partial.KeptMasks(), 0);
        if (step.tallest) {
            EXPECT_GT(partial.lastHeight, 0);
            EXPECT_LE(partial.lastHeight, step.tallest);
        }
        full.DrawFresh();
        const std::vector<uint8_t> a = partial.Pixels(), b = full.Pixels();
        ASSERT_EQ(a.size(), b.size());
        size_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i)
            differing += a[i] != b[i];
        EXPECT_EQ(differing, 0u);
    }
}

} // namespace RichTextRedrawTest

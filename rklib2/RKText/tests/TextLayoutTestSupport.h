#pragma once
// What the layout tests share: a document on a font manager, runs on the
// fixed-advance test face (letters 8 px, the space 5 px at 8 pt, 72 dpi),
// and paragraphs laid out from lists of run texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/tests/SurfaceFixture.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"

class TextLayoutTest : public SurfaceTest {
protected:
    void SetUp() override
    {
        if (TextTestFontFolder().empty())
            GTEST_SKIP() << "RK_TEXT_TEST_FONTS is set by ctest's font fixture";
        IRKLibraryEntryPoint* drawing = RKGetDrawLibraryEntryPoint();
        app.RegisterLibrary(drawing);
        drawing->Release();
        draw = TextTestDraw();
        mono = LoadTextTestFont(draw.Get(), TextTestFont("layout/RKTestMono.ttf"));
        fonts.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(draw.Get())));
        document.Attach(new RKPaginatedText(fonts.Get()));
        float wrap = 100.0f;
        document->SetWrapWidth(&wrap);
        document->SetFrameRect(RKRect(0, 0, 400, 300));
    }

    // A run of the test face; a trailing '\t' becomes the run's tab.
    RKInterfacePtr<RKTextItem2> Run(std::string text, float points = 8.0f)
    {
        bool tab = !text.empty() && text.back() == '\t';
        if (tab)
            text.pop_back();
        auto run = NewTextRun(mono.Get(), points, 72);
        run->SetText(text.c_str());
        run->SetTab(tab);
        return run;
    }

    // A pending chain of runs; the head carries the one reference handed on.
    IRKTextItem2* Chain(const std::vector<std::string>& texts)
    {
        IRKTextItem2* head = nullptr;
        IRKTextItem2* last = nullptr;
        for (const std::string& text : texts) {
            auto run = Run(text);
            if (!head) {
                head = run.Detach();
                last = head;
            } else {
                last->InsertAfter(run.Get());
                last = run.Get();
            }
        }
        return head;
    }

    // A new paragraph at the end of the document, laid out from the texts.
    RKTextParagraphItem* AddParagraph(const std::vector<std::string>& texts, int32_t alignment = 0)
    {
        RKInterfacePtr<IRKTextParagraphItem> paragraph;
        paragraph.Attach(document->CreateParagraph());
        paragraph->SetAlignment(alignment);
        RKTextParagraphItem* last = document->FirstParagraph();
        while (last && last->NextParagraph())
            last = last->NextParagraph();
        if (last)
            last->InsertAfter(paragraph.Get());
        else
            document->SetFirstParagraph(paragraph.Get());
        RKInterfacePtr<IRKLineItem2> line;
        line.Attach(document->CreateLine());
        paragraph->SetLines(line.Get());
        document->LayoutItems(line.Get(), Chain(texts), nullptr);
        return RKTextParagraphItem::From(paragraph.Get());
    }

    static std::vector<RKLineItem2*> Lines(RKTextParagraphItem* paragraph)
    {
        std::vector<RKLineItem2*> lines;
        for (RKLineItem2* line = paragraph->FirstLine(); line; line = line->NextLine())
            lines.push_back(line);
        return lines;
    }

    // The line's items' texts, joined by '|'.
    static std::string Texts(RKLineItem2* line)
    {
        std::string out;
        for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
            if (!out.empty())
                out += "|";
            out += item->GetText();
            out += std::string(size_t(item->GetTrailingSpaceCount()), ' ');
            if (item->HasTab())
                out += "\\t";
        }
        return out;
    }

    RKInterfacePtr<RKDraw> draw;
    RKInterfacePtr<RKTextFont> mono;
    RKInterfacePtr<RKTextFontMan> fonts;
    RKInterfacePtr<RKPaginatedText> document;
};

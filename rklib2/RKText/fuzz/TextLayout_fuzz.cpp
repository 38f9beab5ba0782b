// Documents built from random bytes, as publications and rich text choose
// every value: paragraph and run counts, wrap widths (NaN, 0, negative,
// huge), indents, spacings, tab stops, alignments, frames and scroll
// positions. Each is laid out, re-flowed after a wrap change, run through
// the four passes into a small target and asked for its update rectangle.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "draw/RKDraw.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKText/fuzz/TextFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextFuzzWorld& world = TheTextFuzzWorld();
    TextFuzzBytes in(data, size);
    RKInterfacePtr<RKPaginatedText> document;
    document.Attach(new RKPaginatedText(world.fonts.Get()));
    float wrap = in.Value(4.0f);
    document->SetWrapWidth(&wrap);
    document->SetMargins(in.Small(40) - 8, in.Small(40) - 8, in.Small(40) - 8, in.Small(40) - 8, in.Small(20), 0);
    document->SetFrameRect(RKRect(in.I16() % 100, in.I16() % 100, in.I16(), in.I16()));
    document->SetDrawPartialLines(in.U8() & 1);
    document->SetParagraphPaging(in.U8() & 1);
    document->SetFullWidthBackgrounds(in.U8() & 1);
    const char letters[] = "abcdefgh ijklmn opq rstu vwxyz  ";

    RKTextParagraphItem* last = nullptr;
    int32_t paragraphs = 1 + in.Small(8);
    for (int32_t p = 0; p < paragraphs && in.More(); ++p) {
        RKInterfacePtr<IRKTextParagraphItem> paragraph;
        paragraph.Attach(document->CreateParagraph());
        if (last)
            last->InsertAfter(paragraph.Get());
        else
            document->SetFirstParagraph(paragraph.Get());
        last = RKTextParagraphItem::From(paragraph.Get());
        last->SetIndents(in.I16() % 300, in.I16() % 300);
        if (in.U8() & 1)
            last->SetFirstLineIndent(in.I16() % 300);
        else
            last->SetHangingIndent(in.I16() % 300);
        last->SetSpaceBefore(in.Value(1.0f));
        last->SetSpaceAfter(in.Value(1.0f));
        last->SetLineSpacing(in.I16(), in.Small(4), in.U8() & 1);
        last->SetAlignment(in.Small(8) - 1);
        last->SetDefaultTabWidth(in.Value(1.0f));
        for (int32_t t = in.Small(5); t > 0; --t)
            last->AddTab(in.Value(2.0f), in.Small(5));
        RKInterfacePtr<IRKLineItem2> line;
        line.Attach(document->CreateLine());
        last->SetLines(line.Get());
        IRKTextItem2* head = nullptr;
        IRKTextItem2* tail = nullptr;
        for (int32_t r = 1 + in.Small(6); r > 0 && in.More(); --r) {
            RKInterfacePtr<RKTextItem2> run;
            run.Attach(new RKTextItem2);
            run->SetFont(world.font.Get());
            float points = float(in.U8()) / 2.0f;
            const int32_t dpi = 72 + in.Small(60);
            run->SetPointSize(&points);
            run->SetResolution(&dpi);
            std::string text;
            for (int32_t n = in.Small(40); n > 0; --n)
                text += letters[in.Small(int32_t(sizeof letters) - 1)];
            run->SetText(text.c_str());
            run->SetTab(in.U8() % 5 == 0);
            run->SetTextFill(world.ink.Get());
            if (!head) {
                head = run.Detach();
                tail = head;
            } else {
                tail->InsertAfter(run.Get());
                tail = run.Get();
            }
        }
        document->LayoutItems(line.Get(), head, nullptr);
    }
    document->SetVerticalAlignment(int16_t(in.Small(4)));
    document->GetTextHeight();

    // A wrap change and the re-flow of every paragraph.
    wrap = in.Value(4.0f);
    document->SetWrapWidth(&wrap);
    for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph())
        if (RKLineItem2* first = p->FirstLine())
            document->LayoutItems(first, nullptr, nullptr);
    document->SetScrollPosition(RKFloatPoint(in.Value(1.0f), in.Value(1.0f)));

    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, world.session.Get()));
    if (target->CreateWithDepth(RKRect(0, 0, 64, 48), (in.U8() & 1) ? 16 : 32)) {
        RKRect frame(in.Small(64) - 16, in.Small(48) - 16, in.Small(96), in.Small(80));
        document->Prepare(nullptr, frame, 0);
        document->DrawContent(target.Get(), nullptr, nullptr, frame);
        int32_t characters = document->GetCharacterCount();
        document->SetCaret(characters > 0 ? in.Small(2 * characters + 4) : 0);
        document->ExtendSelection(characters > 0 ? in.Small(2 * characters + 4) : 0);
        document->DrawSelection(target.Get(), nullptr, frame, frame);
        if (RKTextParagraphItem* p = document->FirstParagraph())
            p->AddMarkedRange(in.Small(60), in.Small(30));
        document->DrawMarks(target.Get(), frame, nullptr, frame);
        document->SetUpdateLock(in.U8() & 1);
        document->Refresh(in.U8() & 1);
        RKFloatRect update;
        document->GetUpdateRect(&update, RKFloatRect(-10, -10, 80, 60));
        target->Close();
    }
    return 0;
}

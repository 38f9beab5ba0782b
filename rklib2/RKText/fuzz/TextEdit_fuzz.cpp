// Random documents edited as typed keys, scripts and rich text would: splits,
// deletions across paragraph ends, typing, selections, hit tests, caret
// rectangles and the scroll operations with hostile view sizes, over
// numbered bullets of any style, number and prefix. After every step the
// chains must agree with their counts: a mismatch aborts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "rklib2/RKText/RKBulletItem.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKText/fuzz/TextFuzzWorld.h"

namespace {

const char kEditLetters[] = "abcdefgh ijklmn opq rstu vwxyz  %";

RKInterfacePtr<RKTextItem2> EditRun(TextFuzzWorld& world, TextFuzzBytes& in)
{
    RKInterfacePtr<RKTextItem2> run;
    run.Attach(new RKTextItem2);
    run->SetFont(world.font.Get());
    const float points = 4.0f + float(in.Small(30));
    const int32_t dpi = 96;
    run->SetPointSize(&points);
    run->SetResolution(&dpi);
    std::string text;
    for (int32_t n = in.Small(24); n > 0; --n)
        text += kEditLetters[in.Small(int32_t(sizeof kEditLetters) - 1)];
    run->SetText(text.c_str());
    run->SetTab(in.U8() % 7 == 0);
    return run;
}

void EditCheck(bool ok)
{
    if (!ok)
        std::abort();
}

// Every line's count is the sum of its items', every item knows its line,
// every line its paragraph; the document's count is the sum.
void EditCheckChains(RKPaginatedText* document)
{
    int64_t total = 0;
    for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph()) {
        EditCheck(p->NextParagraph() == nullptr || p->NextParagraph()->PreviousParagraph() == p);
        int64_t lines = 0;
        for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine()) {
            EditCheck(line->Paragraph() == p);
            EditCheck(!line->NextLine() || line->NextLine()->PreviousLine() == line);
            int64_t items = 0;
            for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
                EditCheck(item->GetLine() == static_cast<IRKLineItem2*>(line));
                items += item->GetCharacterCount();
            }
            EditCheck(items == line->GetCharacterCount());
            lines += items;
        }
        EditCheck(lines + 1 == p->GetCharacterCount());
        total += lines + 1;
    }
    EditCheck(total == document->GetCharacterCount() || total > INT32_MAX);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextFuzzWorld& world = TheTextFuzzWorld();
    TextFuzzBytes in(data, size);
    RKInterfacePtr<RKPaginatedText> document;
    document.Attach(new RKPaginatedText(world.fonts.Get()));
    float wrap = (in.U8() & 3) == 0 ? -1.0f : 20.0f + float(in.U8());
    document->SetWrapWidth(&wrap);
    document->SetMargins(in.Small(20), in.Small(20), in.Small(20), in.Small(20), in.Small(20), 0);
    document->SetFrameRect(RKRect(0, 0, 300, 200));
    document->SetParagraphPaging(in.U8() % 5 == 0);
    RKTextParagraphItem* last = nullptr;
    for (int32_t p = 1 + in.Small(6); p > 0 && in.More(); --p) {
        RKInterfacePtr<IRKTextParagraphItem> paragraph;
        paragraph.Attach(document->CreateParagraph());
        if (last)
            last->InsertAfter(paragraph.Get());
        else
            document->SetFirstParagraph(paragraph.Get());
        last = RKTextParagraphItem::From(paragraph.Get());
        last->SetSpaceBefore(float(in.Small(30)));
        last->SetSpaceAfter(float(in.Small(30)));
        RKInterfacePtr<IRKLineItem2> line;
        line.Attach(document->CreateLine());
        last->SetLines(line.Get());
        if (in.U8() & 1) {
            RKInterfacePtr<RKNumberedBulletItem> bullet;
            bullet.Attach(new RKNumberedBulletItem());
            bullet->SetFont(world.font.Get());
            std::string prefix, suffix;
            for (int32_t n = in.Small(6); n > 0; --n)
                prefix += "%sd("[in.Small(4)];
            for (int32_t n = in.Small(6); n > 0; --n)
                suffix += "%n.)"[in.Small(4)];
            bullet->SetNumberStyle(uint32_t(in.Small(10)), prefix.c_str(), suffix.c_str());
            bullet->SetNumber(in.I32());
            last->SetBullet(bullet.Get());
        }
        IRKTextItem2* head = nullptr;
        IRKTextItem2* tail = nullptr;
        for (int32_t r = 1 + in.Small(4); r > 0 && in.More(); --r) {
            auto run = EditRun(world, in);
            if (!head) {
                head = run.Detach();
                tail = head;
            } else {
                tail->InsertAfter(run.Get());
                tail = run.Get();
            }
        }
        if (!head)
            head = EditRun(world, in).Detach();
        document->LayoutItems(line.Get(), head, nullptr);
    }
    if (!document->FirstParagraph())
        return 0;
    EditCheckChains(document.Get());
    for (int32_t step = 0; step < 64 && in.More(); ++step) {
        const int32_t characters = document->GetCharacterCount();
        const int32_t position = in.Small(2 * characters + 6) - 2;
        switch (in.U8() % 8) {
        case 0:
        case 1: { // delete or split, then flow back (typing sometimes)
            int32_t offset = position;
            IRKTextItem2* item = nullptr;
            document->FindItemAndOffset(&item, &offset);
            if (!item)
                break;
            RKInterfacePtr<RKLineItem2> line = RKLineItem2::From(item->GetLine());
            if (!line)
                break;
            RKInterfacePtr<RKLineItem2> previous = line->PreviousLine();
            int32_t count = in.Small(12);
            // The last paragraph end is never deleted.
            const int32_t k = (std::max(position, 0) + 1) / 2;
            if (k + count >= characters)
                count = std::max(characters - 1 - k, 0);
            IRKLineItem2* following = nullptr;
            IRKTextItem2* pending = document->DeleteCharacters(&following, item, offset, count);
            if (in.U8() & 1) {
                auto run = EditRun(world, in);
                if (pending) {
                    run->InsertAfter(pending);
                    pending->Release();
                }
                pending = run.Detach();
            }
            RKLineItem2* into = line->Paragraph() ? line.Get() : previous.Get();
            if (into && into->Paragraph()) {
                document->LayoutItems(into, pending, following);
            } else {
                if (pending)
                    pending->Release();
                if (following)
                    following->Release();
            }
            document->RemoveEmptyLines(nullptr, nullptr);
            document->NumberBullets();
            break;
        }
        case 2:
            document->SetCaret(position);
            document->ExtendSelection(in.Small(2 * characters + 6) - 2);
            break;
        case 3: {
            int32_t caret, a, b;
            const bool keep = in.U8() & 1;
            document->SaveSelection(&caret, &a, &b, keep);
            document->ClearSelection();
            document->RestoreSelection(caret, a, b, keep);
            int32_t end = 0;
            document->GetSelectionActiveEnd(&end);
            break;
        }
        case 4: {
            int32_t hitPosition = 0, second = 0;
            RKTextHitTest hit;
            hit.x = float(in.Small(320)) - 10.0f;
            hit.y = float(in.Small(240)) - 10.0f;
            hit.position = &hitPosition;
            hit.second = &second;
            hit.clip = in.U8() & 1;
            document->HitTest(&hit);
            break;
        }
        case 5: {
            RKFloatRect r;
            document->GetCaretRect(position, &r, in.U8() & 1, in.U8() & 1);
            uint8_t exact = 0;
            document->GetTopLineIndex(&exact);
            float top = 0, height = 0;
            document->GetLineExtent(in.Small(20), &top, &height);
            document->GetParagraphExtent(in.Small(8), &top, &height);
            document->GetParagraphAscent(in.Small(8) - 1);
            break;
        }
        case 6:
            switch (in.U8() % 8) {
            case 0:
                document->ScrollUpLines(in.Small(10) - 2);
                break;
            case 1:
                document->ScrollDownLines(in.Small(10) - 2, in.Value(2.0f));
                break;
            case 2:
                document->ScrollToParagraphStart();
                break;
            case 3:
                document->ScrollToNextParagraph(in.Value(2.0f));
                break;
            case 4:
                document->PageUp(in.Value(2.0f));
                break;
            case 5:
                document->PageDown(in.Value(2.0f));
                break;
            case 6:
                document->ScrollIntoView(position, in.Value(2.0f), in.Value(2.0f));
                break;
            default:
                document->ScrollToLine(in.Small(20) - 2, in.Value(2.0f));
                break;
            }
            break;
        default:
            document->SetScrollPosition(RKFloatPoint(float(in.Small(100)), in.Value(2.0f)));
            break;
        }
        EditCheckChains(document.Get());
    }
    return 0;
}

// Fuzz target: a text object attached to a run view's page, its content the
// first part of the bytes (as RTF, or as plain external text with its line
// breaks), its input flags, maximum length and edit mode chosen by the
// bytes, then fed keys, characters, pasted bytes, clicks, scroll actions and
// rectangles chosen by the rest; then copied and detached.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXScrollbarObjectAction.h"
#include "PLXCommon/Objects/Text/PLXPlayerText.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXFuzzChoices.h"
#include "rklib2/RKText/RKPaginatedText.h"

namespace TextObjectFuzz {

using Choices = PLXFuzzChoices;

void Feed(PLXText& text, Choices& c)
{
    PLXText::PLXTextProperties* p = text.GetTextProperties();
    for (int32_t step = 0; step < 40; ++step) {
        switch (c.Next() % 9) {
        case 0: {
            static const int32_t keys[] = {8, 13, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E};
            text.OnKeyDown(keys[c.Next() % 12]);
            break;
        }
        case 1:
            text.OnCharacter(int32_t(c.Next() % 256));
            break;
        case 2: {
            // Pasted bytes as the field takes them, inserted where the caret is.
            const std::string pasted = PLXText::FilterPaste(p ? p->inputFlags : 0, c.Bytes(64).c_str());
            text.ReplaceSelectionAnsi(pasted.data(), int32_t(pasted.size()));
            break;
        }
        case 3:
        case 4: {
            static const int32_t codes[] = {2, 3, 4, 5, 6, 7, 8, 16, 46, 47, 52};
            PLXGraphicalObjectAction input;
            input.SetTarget(text.GetObjectCode());
            input.SetActionCode(codes[c.Next() % 11]);
            input.SetPoint(RKPoint(c.Coordinate(-50, 500), c.Coordinate(-50, 500)));
            input.SetModifiers(c.Next() & 7);
            text.ReceiveAction(&input, nullptr);
            break;
        }
        case 5: {
            static const int32_t codes[] = {502, 503, 504, 505, 506, 507, 511, 512, 513, 601, 604, 607};
            PLXScrollbarObjectAction scroll;
            scroll.SetTarget(text.GetObjectCode());
            scroll.SetActionCode(codes[c.Next() % 12]);
            scroll.SetParameter(int32_t(c.Next()));
            scroll.SetPositionFraction(double(c.Next() % 1200) / 1000.0 - 0.1);
            text.ReceiveAction(&scroll, nullptr);
            break;
        }
        case 6:
            text.SetRect(RKRect(c.Coordinate(-50, 500), c.Coordinate(-50, 500), c.Coordinate(-50, 500), c.Coordinate(-50, 500)), true);
            break;
        case 7: {
            const int32_t a = int32_t(c.Next() % 400) - 20, b = int32_t(c.Next() % 400) - 20;
            text.SetAnchor(a);
            text.ExtendSelection(b);
            break;
        }
        default: {
            PLXKeyboardObjectAction key;
            key.SetTarget(text.GetObjectCode());
            key.SetActionCode(9 + int32_t(c.Next() % 3));
            key.SetKey(uint16_t(c.Next()));
            text.ReceiveAction(&key, nullptr);
            break;
        }
        }
    }
}

} // namespace TextObjectFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const uint32_t settings = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16;
    const size_t split = std::min<size_t>(size - 4, 4 + data[3] * 4u);
    const std::string content(reinterpret_cast<const char*>(data) + 4, split - 4);
    TextObjectFuzz::Choices choices(data + split, size - split);

    PLXTestRunView view;
    PLXTestInstance instance(&view);
    auto* text = new PLXPlayerText(PLXObjectCode(1, (settings & 0x800000) ? 32 : 4, 7));
    if (!text->GetTextEngine()) {
        RKInterfacePtr<RKPaginatedText> engine;
        engine.Attach(new RKPaginatedText(nullptr));
        text->SetTextEngine(engine.Get());
    }
    if (PLXText::PLXTextProperties* p = text->GetTextProperties()) {
        p->inputFlags = (settings & 0x1FFF) | 0x1;
        p->maxLength = int32_t((settings >> 13) & 0x1F) - 2;
        if (settings & 0x40000)
            p->content.SetText(content.c_str());
    }
    instance.AddChild(text, nullptr);
    text->Attach(&instance, 0);
    text->SetRect(RKRect(10, 10, 10 + int32_t(settings >> 16 & 0x3F) * 8, 60), true);
    if (!(settings & 0x40000)) {
        const RKString plain = PLXText::NormalizeLineBreaks(content.data(), content.size());
        text->SelectAll();
        text->InsertText(plain.GetText(), int32_t(std::strlen(plain.GetText())));
        text->ClearSelection();
    }
    text->SetEditMode(int32_t(settings >> 20 & 3));
    TextObjectFuzz::Feed(*text, choices);
    std::unique_ptr<PLXObject> clone(text->Clone());
    text->Detach(&instance);
    return 0;
}

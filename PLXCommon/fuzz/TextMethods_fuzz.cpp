// Fuzz target: the bytes choose calls of the text object's script methods
// and their arguments (positions at the ends of the 32-bit range, NaN and
// infinities, kinds, colours and line-spacing texts, style and bullet
// objects with any of their properties, links, the text itself) on a text
// attached to a run view's page with a few paragraphs and a link.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "PLXCommon/Objects/Text/PLXPlayerText.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXFuzzChoices.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"
#include "script/tests/ScriptSweep.h"

namespace TextMethodsFuzz {

using Choices = PLXFuzzChoices;

const double kNumbers[] = {0,          -1,         1,           2,          5,          27,
                           999,        1073741824, -1073741825, 2147483647, -2147483648.0, 4294967296.0,
                           0.5,        -0.5,       1e308,       -1e308,     std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
const char* const kTexts[] = {
    "LineUp", "LineDown", "LineTo", "ParagraphUp", "ParagraphDown", "PageUp", "PageDown", "Start", "End",
    "ToShowCharacter", "ToShowLine", "x1.5", "x", "x1e40", "=12pt", "pt", "=pt", "-3pt", "12.5pt", "FF8000",
    "F", "zz", "#00ff00", "#12", "red", "transparent", "none", "Centre", "FULL", "", "abc", "\n", "Hello\nWorld",
    "Character", "Graphical", "NoBullet", "Debug.trace('x');",
};
const char* const kCharacterNames[] = {"bold", "italic", "underline", "subscript", "superscript", "fontname",
                                       "fontsize", "fontaspect", "colour", "backgroundcolour", "shadowcolour"};
const char* const kParagraphNames[] = {"justification", "linespacing", "spacingbefore", "spacingafter",
                                       "leftindent", "rightindent", "firstlineindent", "hangingindent", "bullet"};
const char* const kBulletNames[] = {"type", "character", "font", "colour", "filename"};

RKScriptValue Plain(Choices& c)
{
    const uint32_t v = c.Next();
    switch (v % 4) {
    case 0: return RKScriptValue(kNumbers[(v >> 2) % (sizeof kNumbers / sizeof kNumbers[0])]);
    case 1: return RKScriptValue(kTexts[(v >> 2) % (sizeof kTexts / sizeof kTexts[0])]);
    case 2: return RKScriptValue(int32_t(c.Next()));
    default: return (v >> 2) & 1 ? RKScriptValue::MakeBoolean((v >> 3) & 1) : RKScriptValue();
    }
}

template <size_t N>
RKScriptValue Object(Choices& c, const char* const (&names)[N], int depth)
{
    auto* o = new RKScriptStandardObjectInstance;
    RKScriptValue value(static_cast<RKScriptObject*>(o));
    const uint32_t mask = c.Next();
    for (size_t i = 0; i < N; ++i)
        if (mask >> i & 1) {
            const bool nested = depth > 0 && std::string(names[i]) == "bullet";
            o->Put(RKString(names[i]), nested ? Object(c, kBulletNames, depth - 1) : Plain(c));
        }
    return value;
}

RKScriptValue Argument(PLXText& text, Choices& c)
{
    switch (c.Next() % 8) {
    case 0: return Object(c, kCharacterNames, 0);
    case 1: return Object(c, kParagraphNames, 1);
    case 2: return Object(c, kBulletNames, 0);
    case 3: return RKScriptValue(static_cast<RKScriptObject*>(&text));
    case 4: {
        PLXText::PLXTextProperties* p = text.GetTextProperties();
        if (p && !p->links.empty())
            return RKScriptValue(static_cast<RKScriptObject*>(p->links.back().get()));
        return RKScriptValue(RKScriptKindNull);
    }
    default: return Plain(c);
    }
}

void Call(PLXText& text, Choices& c)
{
    int32_t rows = 0;
    while (PLXText::MethodTable[rows].name)
        ++rows;
    const PLXScriptMethodEntry& row = PLXText::MethodTable[c.Next() % uint32_t(rows)];
    RKScriptValue args[4];
    const int32_t count = int32_t(c.Next() % 5);
    for (int32_t i = 0; i < count; ++i)
        args[i] = Argument(text, c);
    RKScriptValue self(static_cast<RKScriptObject*>(&text));
    RKScriptStatus status;
    // A conversion the script engine cannot make raises its error, as in a script.
    try {
        row.callback(status, nullptr, count ? args : nullptr, count, self);
    } catch (RKScriptRuntimeException* error) {
        delete error;
    }
}

void Run(const uint8_t* data, size_t size)
{
    Choices c(data, size);
    PLXTestRunView view;
    PLXTestInstance instance(&view);
    auto* text = new PLXPlayerText(PLXObjectCode(1, (c.Next() & 1) ? 32 : 4, 7));
    if (!text->GetTextEngine()) {
        RKInterfacePtr<RKPaginatedText> engine;
        engine.Attach(new RKPaginatedText(nullptr));
        text->SetTextEngine(engine.Get());
    }
    if (PLXText::PLXTextProperties* p = text->GetTextProperties()) {
        p->inputFlags = c.Next() & 0x1FFF;
        p->content.SetText("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 Hello {\\id1 World}\\par "
                           "Second ABC line\\par\\par Last\\par}");
        p->links.emplace_back(new PLXText::PLXHypertextLink);
        p->links.back()->id = 1;
    }
    instance.AddChild(text, nullptr);
    text->Attach(&instance, 0);
    text->SetRect(RKRect(10, 10, 10 + int32_t(c.Next() % 400), 10 + int32_t(c.Next() % 200)), true);
    for (int32_t step = 0; step < 48; ++step)
        Call(*text, c);
    std::unique_ptr<PLXObject> clone(text->Clone());
    text->Detach(&instance);
}

} // namespace TextMethodsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    PLXTestTimedApp app;
    auto standard = std::make_unique<RKScriptStandardObjects>();
    app.standardObjects = standard.get();
    standard->CreateObjects();
    standard->InitialiseAll();
    TextMethodsFuzz::Run(data, size);
    SweepScriptObjects(*standard);
    standard->Release();
    app.standardObjects = nullptr;
    return 0;
}

// Fuzz target: the bytes are RTF, loaded into a new document and inserted
// again at its caret and over a selection; the result is written back out.
#include <cstdint>
#include <string>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKUtil2/RKString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string rtf(reinterpret_cast<const char*>(data), size); // stops at a NUL, as a C string does
    RKInterfacePtr<RKPaginatedText> engine;
    engine.Attach(new RKPaginatedText(nullptr));
    RKRichText text;
    text.SetTextEngine(engine.Get());
    text.LoadRTF(rtf.c_str(), size % 2 == 0);
    RKRichTextSelection selection(engine.Get());
    selection.SetAnchor(2);
    text.InsertRTF(rtf.c_str(), true, false, RKRichText::TextStyle::kAllAttributes);
    selection.SetAnchor(0);
    selection.ExtendSelection(5);
    text.InsertRTF(rtf.c_str(), false, true, 0xFFFF);
    RKString out;
    text.WriteRTF(out, false, false, false);
    RKRichText back;
    back.SetTextEngine(engine.Get());
    back.LoadRTF(out.GetText(), false);
    return 0;
}

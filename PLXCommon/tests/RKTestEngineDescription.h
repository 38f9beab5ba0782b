#pragma once
// What a laid-out engine document holds, as text: every paragraph's
// attributes, lines and items with what a reader sees of them, so two
// layouts of the same runs can be compared whole; and a player with the
// system's fonts and the colour fills, for documents laid out as shown.
#include <cstdio>
#include <string>

#include "PLXCommon/tests/PLXTestPlayer.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/IRKVariableItem.h"
#include "rklib2/RKText/RKTextLibrary.h"
#include "rklib2/RKUtil2/RKString.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace RKTestEngineDescription {

struct TextWorld {
    TextWorld()
    {
        RKTestRegisterGraphicsLibraries(player);
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetTextLibraryEntryPoint()}) {
            player.RegisterLibrary(e);
            e->Release();
        }
        if (player.CreateDrawingObject(650000)) {
            RKInterfacePtr<IRKUnknown> drawing = player.GetDrawingObject();
            if (player.CreateFontManager(drawing.Get(), 1.0, 1.0))
                player.GetFontManager().QueryInto(IID_IRKTextFontMan, fonts);
        }
        if (fonts)
            fonts->AddSystemFonts();
    }
    PLXTestPlayer player;
    RKInterfacePtr<IRKTextFontMan> fonts;
};

inline std::string FillText(IRKGfxFill* fill)
{
    if (!fill)
        return "-";
    RKInterfacePtr<IRKGfxFillColour> colour;
    fill->QueryInterface(IID_IRKGfxFillColour, colour.GetVoidAddressOf());
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%06X/%u", colour ? unsigned(colour->GetColour()) : 0u,
                  unsigned(fill->GetOpacity()));
    return buffer;
}

inline std::string ItemText(IRKTextItem2* item)
{
    char buffer[200];
    RKInterfacePtr<IRKTextFont> font;
    item->GetFont(font);
    RKString kerning;
    const bool kerns = item->GetKerning(kerning);
    RKInterfacePtr<IRKGfxFill> text, back, shadow;
    item->GetTextFill(text);
    item->GetBackgroundFill(back);
    item->GetShadowFill(shadow);
    RKInterfacePtr<IRKVariableItem> variable;
    item->QueryInterface(IID_IRKVariableItem, variable.GetVoidAddressOf());
    std::snprintf(buffer, sizeof buffer, " spaces %d size %g scale %g base %d dpi %d kern %d%s track %d tab %d q %d var %d nominal width %g", int(item->GetTrailingSpaceCount()),
                  double(item->GetPointSize()), double(item->GetScale()), int(item->GetBaselineMode()),
                  int(item->GetResolution()), int(kerns), kerning.GetText(), int(item->GetTracking()),
                  int(item->HasTab()), int(item->GetRenderQuality()), variable ? int(variable->GetVariableId()) : 0,
                  double(item->GetNominalWidth()));
    return std::string("[") + (item->GetText() ? item->GetText() : "") + "] " + (font ? font->GetFullName() : "-") +
           buffer + " fill " + FillText(text.Get()) + " back " + FillText(back.Get()) + " shadow " +
           FillText(shadow.Get());
}

inline std::string Describe(IRKPaginatedText* engine)
{
    std::string out;
    int32_t index = 0;
    for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext(), ++index) {
        char buffer[200];
        std::snprintf(buffer, sizeof buffer, "paragraph %d: indents %d %d first %d other %d space %g %g align %d\n",
                      int(index), int(p->GetLeftIndent()), int(p->GetRightIndent()), int(p->GetFirstLineIndent()),
                      int(p->GetOtherLinesIndent()), double(p->GetSpaceBefore()), double(p->GetSpaceAfter()),
                      int(p->GetAlignment()));
        out += buffer;
        if (IRKTextItem2* bullet = p->GetBullet())
            out += "  bullet " + ItemText(bullet) + "\n";
        for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine()) {
            std::snprintf(buffer, sizeof buffer, "  line: %d characters, ascent %g descent %g\n",
                          int(l->GetCharacterCount()), double(l->GetAscent()), double(l->GetDescent()));
            out += buffer;
            for (IRKTextItem2* item = l->GetFirstItem(); item; item = item->GetNextInLine())
                out += "    " + ItemText(item) + "\n";
        }
    }
    return out;
}

} // namespace RKTestEngineDescription

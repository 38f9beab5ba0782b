// The engine's paragraphs, lines and items built from the runs: one engine
// paragraph per paragraph of runs, one text item per word of a run.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextIdList.h"
#include "PLXCommon/RichText/RKRichTextTabList.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKText/IRKBulletItem.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKText/IRKTextFontFamilyMan.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/IRKVariableItem.h"
#include "rklib2/RKUtil2/IRKDrawObjectMan.h"

namespace RKRichTextLayoutDetail {

RKInterfacePtr<IRKGfxFill> NewColourFill(uint32_t colour)
{
    RKInterfacePtr<IRKGfxFill> fill;
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxFillColour> solid;
    if (!app || !app->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, solid) || !solid)
        return fill;
    if (!solid->QueryInterface(IID_IRKGfxFill, fill.GetVoidAddressOf()))
        return {};
    solid->SetColour(colour);
    return fill;
}

// The face of the family for the weight and italic flags; face 0 of the
// default family when the family has none.
RKInterfacePtr<IRKTextFont> FaceFor(IRKTextFontFamilyMan* family, IRKPaginatedText* engine, bool bold, bool italic)
{
    RKInterfacePtr<IRKTextFont> face;
    int32_t code = (bold ? 7 : 4) | (italic ? 0x10 : 0);
    auto take = [&face](IRKTextFontFamilyMan* f, int16_t id) {
        if (!f || id < 0)
            return false;
        RKInterfacePtr<IRKDrawObject> object;
        object.Attach(f->GetObject(id));
        if (object)
            object.QueryInto(IID_IRKTextFont, face);
        return bool(face);
    };
    if (family) {
        int32_t wanted = code;
        if (take(family, family->SelectBestFont(&wanted, false)))
            return face;
    }
    RKInterfacePtr<IRKTextFontMan> fonts;
    fonts.Attach(engine->GetFontManager());
    if (!fonts)
        return face;
    RKInterfacePtr<IRKDrawObject> fallback = fonts->GetDefaultFamily();
    RKInterfacePtr<IRKTextFontFamilyMan> defaultFamily;
    if (fallback)
        fallback.QueryInto(IID_IRKTextFontFamilyMan, defaultFamily);
    if (defaultFamily) {
        int32_t wanted = code;
        if (!take(defaultFamily.Get(), defaultFamily->SelectBestFont(&wanted, false)))
            take(defaultFamily.Get(), 0);
    }
    return face;
}

constexpr int16_t kTrueTypeFaceFormat = 3;

bool IsSpace(char16_t c)
{
    return c == u' ';
}

} // namespace RKRichTextLayoutDetail

RKInterfacePtr<IRKGfxFill> RKRichText::CachedTextFill(uint32_t colour)
{
    for (size_t i = 0; i < m_fillCache.size(); ++i)
        if (m_fillCache[i].colour == colour)
            return m_fillCache[i].fill;
    RKInterfacePtr<IRKGfxFill> fill = RKRichTextLayoutDetail::NewColourFill(colour);
    if (!fill)
        return fill;
    fill->SetOpacityLock(1);
    if (m_fillCache.size() >= kFillCacheSize)
        m_fillCache.pop_back();
    m_fillCache.insert(m_fillCache.begin(), FillCacheEntry{fill, colour});
    return fill;
}

IRKTextItem2* RKRichText::BuildTextItem(const Run* run, int32_t offset)
{
    using namespace RKRichTextLayoutDetail;
    IRKPaginatedText* engine = m_engine.Get();
    if (!engine || !run)
        return nullptr;
    // 1. The run's style, or the last of its link styles based on it.
    TextStyle style;
    style.Flatten(*run->style);
    IdList ids;
    if (GetRunLinkIds(run, ids)) {
        const TextStyle* link = nullptr;
        for (int32_t i = 0; i < ids.GetCount(); ++i)
            if (ids.GetAt(i) > 0)
                if (const TextStyle* s = GetLinkStyle(ids.GetAt(i)))
                    link = s;
        if (link) {
            TextStyle based(*link);
            based.SetBasedOn(run->style);
            style.Reset();
            style.Flatten(based);
        }
    }
    // 2. The face.
    bool bold = false, italic = false, outline = false, sub = false, super = false;
    style.GetBold(bold);
    style.GetItalic(italic);
    style.GetOutline(outline);
    style.GetSubscript(sub);
    style.GetSuperscript(super);
    IRKTextFontFamilyMan* family = nullptr;
    style.GetFont(family);
    RKInterfacePtr<IRKTextFont> face = FaceFor(family, engine, bold, italic);
    // 3. Values.
    float points = 12.0f;
    if (!style.GetSizeFloat(points) || !(points > 0.0f))
        points = 12.0f;
    int32_t underline = 0;
    style.GetUnderline(underline);
    // 4. Device-font items, for TrueType faces only (an absent face keeps the choice).
    const int32_t mode = GetTextDrawingMode();
    const bool device = (mode == 0 || (mode == 1 && points < 14.0f && !outline)) &&
                        (!face || face->GetFormat() == kTrueTypeFaceFormat);
    // 5. The item.
    IRKTextItem2* item = nullptr;
    if (run->expression != 0) {
        IRKVariableItem* variable = engine->CreateVariableItem(nullptr, false, device);
        if (variable) {
            variable->SetVariableId(run->expression);
            variable->QueryInterface(IID_IRKTextItem2, reinterpret_cast<void**>(&item));
            variable->Release();
        }
    } else {
        item = engine->CreateTextItem(nullptr, false, device);
    }
    if (!item)
        return nullptr;
    if (mode == 2)
        item->SetRenderQuality(4);
    else if (mode == 3)
        item->SetRenderQuality(1);
    // 6. Its settings.
    const float zero = 0.0f;
    item->SetOffset(&zero, &zero);
    const int32_t dpi = GetPixelDensityY();
    item->SetResolution(&dpi);
    if (face)
        item->SetFont(face.Get());
    item->SetPointSize(&points);
    item->SetBaselineMode(int16_t(super ? 2 : sub ? 1 : 0));
    const int16_t weight = face ? face->GetWeightCode() : 4;
    const bool faceItalic = face && (weight & 0x30) != 0;
    const bool syntheticItalic = italic && !faceItalic;
    const int32_t w = weight & 0x0F;
    const bool syntheticBold = bold && (w < 6 || w >= 16);
    item->SetItalic(&syntheticItalic);
    item->SetBold(&syntheticBold);
    item->SetUnderline(underline);
    item->SetCodePage(int32_t(m_codePage));
    RKString kerning;
    style.GetKerning(kerning);
    if (strcasecmp(kerning.GetText(), "None") == 0)
        item->SetKerning(false, nullptr);
    else
        item->SetKerning(GetExtraLayoutOption(), kerning.IsEmpty() ? nullptr : kerning.GetText());
    int32_t spacing = 100;
    style.GetCharacterSpacing(spacing);
    item->SetTracking(spacing);
    item->SetOutline(&outline);
    item->UpdateFont(false);
    // 7. Colour.
    uint32_t colour = 0;
    style.GetColour(colour);
    if (RKInterfacePtr<IRKGfxFill> fill = CachedTextFill(colour))
        item->SetTextFill(fill.Get());
    // 8. Background.
    uint32_t back = 0;
    int32_t backTransparency = 255;
    if (style.GetBackground(back, backTransparency) && backTransparency < 255) {
        if (RKInterfacePtr<IRKGfxFill> fill = NewColourFill(back)) {
            fill->SetOpacity(uint8_t(std::clamp(255 - backTransparency, 0, 255)));
            item->SetBackgroundFill(fill.Get());
        }
    }
    // 9. Shadow.
    uint32_t shadow = 0;
    int32_t shadowTransparency = 255;
    RKPoint shadowOffset{3, 3};
    if (style.GetShadow(shadow, shadowTransparency, shadowOffset) && shadowTransparency != 255) {
        if (RKInterfacePtr<IRKGfxFill> fill = NewColourFill(shadow)) {
            fill->SetOpacityLock(1);
            fill->SetOpacity(uint8_t(std::clamp(255 - shadowTransparency, 0, 255)));
            item->SetShadowFill(fill.Get());
            item->SetShadowOffset(&shadowOffset);
        }
    }
    // 10. Text: masked, or cut into words with their following spaces.
    const bool finalMark = !run->next && run->length == 1 && run->text[0] == u'\n';
    const int32_t from = std::clamp(offset, 0, run->length);
    std::u16string text(run->text + from, run->text + run->length);
    bool tab = false;
    if (!text.empty() && text.back() == u'\n')
        text.pop_back();
    else if (!text.empty() && text.back() == u'\t')
        text.pop_back(), tab = true;
    if (m_editMode == kPassword && !finalMark) {
        const int32_t n = run->length - from;
        std::u16string masked(size_t(std::max(n, 0)), m_maskCharacter == u'*' ? u'\u2022' : m_maskCharacter);
        item->SetTextW(masked.c_str());
        return item;
    }
    size_t start = 0;
    IRKTextItem2* last = item;
    bool first = true;
    do {
        size_t end = start;
        while (end < text.size() && !IsSpace(text[end]))
            ++end;
        while (end < text.size() && IsSpace(text[end]))
            ++end;
        std::u16string piece = text.substr(start, end - start);
        if (first) {
            item->SetTextW(piece.c_str());
            first = false;
        } else {
            IRKTextItem2* clone = item->Clone(false);
            if (!clone)
                break;
            clone->SetTextW(piece.c_str());
            last->InsertAfter(clone);
            clone->Release();
            last = clone;
        }
        start = end;
    } while (start < text.size());
    if (tab)
        last->SetTab(true);
    return item;
}

IRKTextItem2* RKRichText::BuildBulletItem(const Run* run)
{
    IRKPaginatedText* engine = m_engine.Get();
    if (!engine || !run || !run->style)
        return nullptr;
    bool on = false;
    const BulletInfo* info = nullptr;
    if (!run->style->GetBullet(on) || !on || !run->style->GetBulletInfo(info) || !info)
        return nullptr;
    RKInterfacePtr<IRKUnknown> made;
    switch (info->GetKind()) {
    case BulletInfo::kCharacter:
        made.Attach(engine->CreateBullet());
        break;
    case BulletInfo::kNumbered: {
        IRKNumberedBulletItem* numbered = engine->CreateNumberedBullet();
        if (numbered)
            numbered->SetNumberStyle(uint32_t(info->GetNumberFormat()), info->GetText().GetText(),
                                     info->GetTextAfter().GetText());
        made.Attach(numbered);
        break;
    }
    case BulletInfo::kPicture: {
        IRKGraphicalBulletItem* picture = engine->CreateGraphicalBullet();
        if (picture) {
            LoadEmbeddedImage(picture, info->GetText().GetText());
            picture->SetShapeColour(info->GetColour());
        }
        made.Attach(picture);
        break;
    }
    default:
        return nullptr;
    }
    if (!made)
        return nullptr;
    RKInterfacePtr<IRKTextItem2> item;
    made.QueryInto(IID_IRKTextItem2, item);
    if (!item)
        return nullptr;
    if (RKInterfacePtr<IRKBulletItem> bullet; made.QueryInto(IID_IRKBulletItem, bullet), bullet) {
        bullet->SetBulletOffset(float(info->GetTextPosition()));
        bullet->SetBulletWidth(float(info->GetIndent() >= 1 ? info->GetIndent() : m_defaultTabWidth));
    }
    if (info->GetKind() != BulletInfo::kPicture) {
        bool bold = false, italic = false;
        run->style->GetBold(bold);
        run->style->GetItalic(italic);
        RKInterfacePtr<IRKTextFont> face =
            RKRichTextLayoutDetail::FaceFor(info->GetFont(), engine, bold, italic);
        if (face)
            item->SetFont(face.Get());
        const int32_t dpi = GetPixelDensityY();
        item->SetResolution(&dpi);
        float points = float(info->GetSize() / 2);
        if (points < 1.0f) {
            int32_t whole = 12;
            if (!run->style->GetSize(whole) || whole < 1)
                whole = 12;
            points = float(whole);
        }
        item->SetPointSize(&points);
        int32_t colour = info->GetColour();
        if (colour == -1) {
            uint32_t c = 0;
            run->style->GetColour(c);
            colour = int32_t(c);
        }
        if (RKInterfacePtr<IRKGfxFill> fill = RKRichTextLayoutDetail::NewColourFill(uint32_t(colour))) {
            fill->SetOpacityLock(1);
            item->SetTextFill(fill.Get());
        }
        if (info->GetKind() == BulletInfo::kCharacter) {
            const char text[2] = {info->GetText().IsEmpty() ? char(0xB7) : info->GetText().GetText()[0], 0};
            item->SetText(text);
        }
        item->UpdateFont(false);
    }
    return item.Detach();
}

void RKRichText::ApplyParagraphAttributes(IRKTextParagraphItem* paragraph, const Run* run, bool continuation)
{
    if (!paragraph || !run || !run->style)
        return;
    const TextStyle& s = *run->style;
    int32_t left = 0, right = 0, first = 0;
    s.GetLeftIndent(left);
    s.GetRightIndent(right);
    s.GetFirstIndent(first);
    bool bullet = false;
    s.GetBullet(bullet);
    // Indents of any stored size are summed and negated wide, then saturated.
    const auto saturate = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (bullet && first < 0 && left > 0)
        left = std::max(left + first, 0);
    if (continuation) {
        paragraph->SetIndents(saturate(int64_t(left) + std::max(-int64_t(first), int64_t(0))), right);
        paragraph->SetFirstLineIndent(0);
    } else {
        paragraph->SetIndents(left, right);
        if (first < 0)
            paragraph->SetHangingIndent(saturate(-int64_t(first)));
        else
            paragraph->SetFirstLineIndent(first);
    }
    RKInterfacePtr<IRKTextFontMan> fonts;
    fonts.Attach(m_engine->GetFontManager());
    auto deviceUnits = [&fonts](int32_t twentieths) {
        float points = float(twentieths) / 20.0f;
        return fonts ? fonts->PointsToPixels(&points) : points;
    };
    int32_t v = 0;
    if (continuation)
        paragraph->SetSpaceBefore(0.0f);
    else if (s.GetSpaceBefore(v))
        paragraph->SetSpaceBefore(deviceUnits(v));
    if (s.GetSpaceAfter(v))
        paragraph->SetSpaceAfter(deviceUnits(v));
    if (s.GetAlignment(v))
        paragraph->SetAlignment(v);
    bool multiple = false;
    if (s.GetLineSpacing(v, multiple))
        paragraph->SetLineSpacing(v, multiple ? 240 : 20, multiple);
    IRKTextItem2* bulletItem = continuation ? nullptr : BuildBulletItem(run);
    paragraph->SetBullet(bulletItem);
    if (bulletItem)
        bulletItem->Release();
    paragraph->ClearTabs();
    TabList tabs;
    if (s.GetTabs(tabs))
        for (int32_t i = 0; i < tabs.GetCount(); ++i)
            paragraph->AddTab(float(tabs.GetAt(i).position), tabs.GetAt(i).kind);
    paragraph->SetDefaultTabWidth(float(m_defaultTabWidth));
}

// The items of one paragraph from the run at cursor; the cursor moves to the
// first run of the next paragraph (null after the last).
IRKTextItem2* RKRichText::BuildParagraphItems(const Run*& cursor)
{
    IRKTextItem2* head = nullptr;
    IRKTextItem2* tail = nullptr;
    auto append = [&](IRKTextItem2* chain) {
        if (!chain)
            return;
        if (!head) {
            head = chain;
        } else {
            tail->InsertAfter(chain);
            chain->Release();
        }
        tail = chain;
        while (tail->GetNext())
            tail = tail->GetNext();
    };
    // What an expression's run shows, from the value's text: up to a line
    // feed, which ends this engine paragraph and leaves the rest for the
    // next. Answers whether the paragraph ends.
    const Run* paragraphRun = m_forcedBreak.run ? m_forcedBreak.paragraph : cursor;
    auto shownPiece = [&](const Run* r, const std::u16string& wide, bool endsParagraph) {
        const size_t lf = wide.find(u'\n');
        std::u16string piece = lf == std::u16string::npos ? wide : wide.substr(0, lf + 1);
        if (lf == std::u16string::npos) {
            if (endsParagraph)
                piece.push_back(u'\n');
            m_forcedBreak = ForcedBreak();
        } else {
            m_forcedBreak.run = r;
            m_forcedBreak.paragraph = paragraphRun;
            m_forcedBreak.rest = wide.substr(lf + 1);
            m_forcedBreak.endsParagraph = endsParagraph;
            m_hasForcedBreaks = true;
        }
        std::unique_ptr<Run, void (*)(Run*)> copy(NewRun(r->style, piece.data(), int32_t(piece.size())),
                                                  &RKRichText::FreeRun);
        IdList ids;
        if (GetRunLinkIds(r, ids))
            for (int32_t i = 0; i < ids.GetCount(); ++i)
                if (ids.GetAt(i) < 0)
                    copy->expression = ids.GetAt(i);
        append(BuildTextItem(copy.get(), 0));
        return lf != std::u16string::npos || endsParagraph;
    };
    bool firstRun = true;
    if (m_forcedBreak.run) {
        const ForcedBreak broken = m_forcedBreak;
        if (shownPiece(broken.run, broken.rest, broken.endsParagraph))
            return head;
        firstRun = false;
    }
    while (cursor) {
        const Run* r = cursor;
        cursor = r->next;
        const bool endsParagraph = r->length > 0 && r->text[r->length - 1] == u'\n';
        if (r->length == 0)
            continue;
        const bool markOnly = r->length == 1 && r->text[0] == u'\n';
        if (firstRun || !markOnly) {
            char* shown = IsExpressionRun(r) && r->expression == 0 ? GetRunDisplayText(r) : nullptr;
            if (shown) {
                std::u16string wide;
                for (const char* p = shown; *p; ++p)
                    wide.push_back(char16_t(static_cast<unsigned char>(*p)));
                delete[] shown;
                if (shownPiece(r, wide, endsParagraph))
                    break;
                firstRun = false;
                continue;
            }
            append(BuildTextItem(r, 0));
        }
        firstRun = false;
        if (endsParagraph)
            break;
    }
    return head;
}

void RKRichText::RebuildLayout()
{
    IRKPaginatedText* engine = m_engine.Get();
    if (m_layoutValid || m_layoutFrozen || !engine)
        return;
    engine->Refresh(true);
    engine->ClearParagraphs();
    engine->SetUpdateLock(1);
    IRKTextParagraphItem* previous = nullptr;
    const Run* cursor = m_firstRun;
    m_forcedBreak = ForcedBreak();
    m_hasForcedBreaks = false;
    while (cursor || m_forcedBreak.run) {
        RKInterfacePtr<IRKTextParagraphItem> paragraph;
        paragraph.Attach(BuildEngineParagraph(cursor));
        if (!paragraph)
            break;
        if (previous)
            previous->InsertAfter(paragraph.Get());
        else
            engine->SetFirstParagraph(paragraph.Get());
        previous = paragraph.Get();
    }
    NumberEngineBullets();
    m_layoutValid = true;
    engine->InvalidateHeight();
    engine->UpdateVerticalAlignment();
    engine->SetUpdateLock(0);
    engine->Refresh(true);
    OnLayoutRebuilt();
    OnDisplayChanged();
}

IRKTextParagraphItem* RKRichText::BuildEngineParagraph(const Run*& cursor)
{
    IRKPaginatedText* engine = m_engine.Get();
    const bool continuation = m_forcedBreak.run != nullptr;
    const Run* first = continuation ? m_forcedBreak.paragraph : cursor;
    IRKTextParagraphItem* paragraph = engine->CreateParagraph();
    if (!paragraph)
        return nullptr;
    ApplyParagraphAttributes(paragraph, first, continuation);
    IRKTextItem2* items = BuildParagraphItems(cursor);
    // Ended by a forced break: no paragraph spacing before the next line.
    if (m_forcedBreak.run)
        paragraph->SetSpaceAfter(0.0f);
    RKInterfacePtr<IRKLineItem2> line;
    line.Attach(engine->CreateLine());
    if (!line) {
        if (items)
            items->Release();
        return paragraph;
    }
    paragraph->SetLines(line.Get());
    engine->LayoutItems(line.Get(), items, nullptr);
    return paragraph;
}

bool RKRichText::UpdateParagraphsAt(int32_t start, int32_t inserted)
{
    IRKPaginatedText* engine = m_engine.Get();
    // Forced breaks make engine paragraphs the runs do not count.
    if (m_hasForcedBreaks)
        return false;
    // The runs' paragraphs by display length: first the one holding the
    // edit's start, then the one holding the end of what it inserted.
    const int64_t from = std::max(start, 0) / 2;
    const int64_t to = from + std::max(inserted, 0);
    std::vector<const Run*> firsts{m_firstRun};
    int64_t chars = 0;
    int32_t first = -1, last = -1;
    for (const Run* r = m_firstRun; r; r = r->next) {
        const int64_t end = chars + GetDisplayLength(r) + (r->next ? 0 : 1);
        const int32_t index = int32_t(firsts.size()) - 1;
        if (first < 0 && from < end)
            first = index;
        if (last < 0 && to < end)
            last = index;
        chars = end;
        if (EndsWith(r, u'\n') && r->next)
            firsts.push_back(r->next);
    }
    const int32_t paragraphs = int32_t(firsts.size());
    if (first < 0)
        first = paragraphs - 1;
    if (last < 0)
        last = paragraphs - 1;
    // The paragraphs after the edit are the engine's last ones unchanged;
    // those before it its first ones.
    std::vector<IRKTextParagraphItem*> old;
    for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext())
        old.push_back(p);
    const int32_t oldLast = int32_t(old.size()) - paragraphs + last;
    if (oldLast < first || oldLast >= int32_t(old.size()))
        return false;
    float height = 0.0f;
    for (int32_t k = first; k <= oldLast; ++k)
        height += old[size_t(k)]->GetOuterHeight();
    // Built as a full build builds them: with the engine's updates suspended.
    std::vector<RKInterfacePtr<IRKTextParagraphItem>> made;
    const Run* cursor = firsts[size_t(first)];
    const uint8_t locked = engine->IsUpdateLocked();
    engine->SetUpdateLock(1);
    for (int32_t k = first; k <= last && cursor; ++k) {
        RKInterfacePtr<IRKTextParagraphItem> paragraph;
        paragraph.Attach(BuildEngineParagraph(cursor));
        if (!paragraph)
            break;
        made.push_back(paragraph);
    }
    engine->SetUpdateLock(locked);
    if (m_hasForcedBreaks) {
        m_forcedBreak = ForcedBreak();
        return false;
    }
    if (int32_t(made.size()) != last - first + 1)
        return false;
    IRKTextParagraphItem* previous = old[size_t(oldLast)];
    float madeHeight = 0.0f;
    for (auto& p : made) {
        previous->InsertAfter(p.Get());
        previous = p.Get();
        madeHeight += p->GetOuterHeight();
    }
    std::vector<RKInterfacePtr<IRKTextParagraphItem>> gone;
    for (int32_t k = first; k <= oldLast; ++k) {
        gone.emplace_back(old[size_t(k)]);
        gone.back()->Unlink();
    }
    // Each new paragraph takes over what the one it replaces showed: the
    // masks of equal runs, and its area to draw again.
    if (made.size() == gone.size())
        for (size_t k = 0; k < made.size(); ++k)
            made[k]->TakePlaceOf(gone[k].Get());
    else {
        made.front()->TakePlaceOf(gone.front().Get());
        made.front()->InvalidateToEnd();
    }
    // The paragraphs after the new ones only move when the height changed.
    if (madeHeight != height || made.size() != size_t(oldLast - first + 1)) {
        engine->InvalidateHeight();
        made.front()->RefreshFrom(false);
    }
    return true;
}

void RKRichText::UpdateLayout(int32_t start, int32_t removed, int32_t inserted, bool notify)
{
    IRKPaginatedText* engine = m_engine.Get();
    if (!engine || m_layoutFrozen || (removed == 0 && inserted == 0))
        return;
    if (!m_firstRun) {
        engine->ClearParagraphs();
        return;
    }
    auto rebuild = [&] {
        m_layoutValid = false;
        engine->Refresh(true);
        RebuildLayout();
        if (notify)
            OnTextChanged(0, 0, GetTextLength());
    };
    if (!engine->GetFirstParagraph()) {
        if (inserted != 0)
            rebuild();
        return;
    }
    // Off, or an engine that no longer reflects the runs: all of it again.
    if (!m_incrementalLayout || !m_layoutValid) {
        rebuild();
        return;
    }
    const float height = engine->GetTextHeight();
    if (!UpdateParagraphsAt(start, inserted)) {
        rebuild();
        return;
    }
    // A paragraph gained or lost changes the numbers of those after it.
    if (IRKTextParagraphItem* renumbered = NumberEngineBullets()) {
        renumbered->InvalidateToEnd();
        engine->InvalidateHeight();
        renumbered->RefreshFrom(false);
    }
    if (notify)
        OnTextChanged(start, removed, inserted);
    if (engine->GetTextHeight() != height)
        engine->UpdateVerticalAlignment();
    OnDisplayChanged();
    m_layoutValid = true;
}

void RKRichText::ReflowLayout()
{
    IRKPaginatedText* engine = m_engine.Get();
    if (m_layoutValid || !engine)
        return;
    engine->SetUpdateLock(1);
    for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext())
        RefillParagraph(p);
    engine->SetUpdateLock(0);
    engine->InvalidateHeight();
    if (IRKTextParagraphItem* p = engine->GetFirstParagraph())
        p->RefreshFrom(true);
    OnDisplayChanged();
    engine->UpdateVerticalAlignment();
    m_layoutValid = true;
}

void RKRichText::RefillParagraph(IRKTextParagraphItem* paragraph)
{
    IRKLineItem2* first = paragraph->GetFirstLine();
    if (!first)
        return;
    // Every line's items into one chain (ours to hand back), the lines
    // emptied and all but the first removed.
    IRKTextItem2* chain = nullptr;
    IRKTextItem2* tail = nullptr;
    for (IRKLineItem2* line = first; line; line = line->GetNextLine()) {
        IRKTextItem2* items = line->GetFirstItem();
        if (!items)
            continue;
        items->AddRef();
        line->SetItems(nullptr);
        if (!chain) {
            chain = items;
        } else {
            tail->InsertAfter(items);
            items->Release();
        }
        for (tail = items; tail->GetNext(); tail = tail->GetNext()) {
        }
    }
    while (IRKLineItem2* extra = first->GetNextLine())
        extra->Remove();
    m_engine->LayoutItems(first, chain, nullptr);
}

IRKTextParagraphItem* RKRichText::NumberEngineBullets()
{
    IRKPaginatedText* engine = m_engine.Get();
    if (!engine)
        return nullptr;
    // The texts the numbered bullets show now; only they can change.
    std::vector<std::pair<IRKTextParagraphItem*, std::string>> shown;
    for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext()) {
        IRKTextItem2* bullet = p->GetBullet();
        RKInterfacePtr<IRKNumberedBulletItem> numbered;
        if (bullet && bullet->QueryInterface(IID_IRKNumberedBulletItem, numbered.GetVoidAddressOf()) && numbered)
            shown.emplace_back(p, bullet->GetText() ? bullet->GetText() : "");
    }
    if (shown.empty())
        return nullptr;
    engine->NumberBullets();
    IRKTextParagraphItem* first = nullptr;
    const uint8_t locked = engine->IsUpdateLocked();
    engine->SetUpdateLock(1);
    for (auto& [p, text] : shown) {
        const char* now = p->GetBullet()->GetText();
        if (text == (now ? now : ""))
            continue;
        // The first line measures the bullet: its room changed with the text.
        RefillParagraph(p);
        if (!first)
            first = p;
    }
    engine->SetUpdateLock(locked);
    return first;
}

void RKRichText::ScaleItems(float factor)
{
    IRKPaginatedText* engine = m_engine.Get();
    if (!engine || !std::isfinite(factor))
        return;
    engine->SetUpdateLock(1);
    for (IRKTextParagraphItem* p = engine->GetFirstParagraph(); p; p = p->GetNext())
        for (IRKLineItem2* line = p->GetFirstLine(); line; line = line->GetNextLine())
            for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
                const float size = item->GetPointSize();
                if (size > 0.0f)
                    item->SetScale(std::trunc(size * factor) / size);
            }
    engine->SetUpdateLock(0);
    engine->Refresh(true);
}

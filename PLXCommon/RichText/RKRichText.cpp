#include "PLXCommon/RichText/RKRichText.h"

#include <algorithm>
#include <cstring>

#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysScreenDC.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/RKRichTextResolution.h"

namespace {

int32_t g_richTextDensityX = 0;
int32_t g_richTextDensityY = 0;

void RichTextMeasureDensities()
{
    if (g_richTextDensityX > 0)
        return;
    int32_t x = 96, y = 96;
    if (RKSysDC* dc = RKSysGetScreenDC()) {
        x = dc->GetDeviceCaps(RKSYS_LOGPIXELSX);
        y = dc->GetDeviceCaps(RKSYS_LOGPIXELSY);
        RKSysReleaseScreenDC(dc);
    }
    g_richTextDensityX = x > 0 ? x : 96;
    g_richTextDensityY = y > 0 ? y : 96;
}

}

RKRichText::RKRichText()
{
    RichTextMeasureDensities();
    m_namedStyles.push_back(std::make_unique<TextStyle>(true));
    TextStyle empty;
    empty.SetBasedOn(GetDefaultStyleRecord());
    const char16_t newline = u'\n';
    m_firstRun = NewRun(FindOrAddStyle(empty), &newline, 1);
}

RKRichText::~RKRichText()
{
    if (m_engine)
        m_engine->ClearParagraphs();
    ClearRuns();
}

int32_t RKRichText::GetPixelDensityX()
{
    RichTextMeasureDensities();
    return RKRichTextResolutionX > 0 ? RKRichTextResolutionX : g_richTextDensityX;
}

int32_t RKRichText::GetPixelDensityY()
{
    RichTextMeasureDensities();
    return RKRichTextResolutionY > 0 ? RKRichTextResolutionY : g_richTextDensityY;
}

RKRichTextSelection RKRichText::Selection() const
{
    return RKRichTextSelection(m_engine.Get());
}

// ---- runs ----

RKRichText::Run* RKRichText::NewRun(TextStyle* style, const char16_t* text, int32_t length)
{
    auto* run = new Run;
    run->style = style;
    SetRunText(run, text, length);
    return run;
}

void RKRichText::FreeRun(Run* run)
{
    if (!run)
        return;
    delete[] run->text;
    delete run;
}

void RKRichText::SetRunText(Run* run, const char16_t* text, int32_t length)
{
    length = std::max(length, 0);
    auto* buffer = new char16_t[size_t(length) + 1];
    if (length > 0)
        std::memcpy(buffer, text, size_t(length) * sizeof(char16_t));
    buffer[length] = 0;
    delete[] run->text;
    run->text = buffer;
    run->length = length;
}

bool RKRichText::EndsWith(const Run* run, char16_t c)
{
    return run->length > 0 && run->text[run->length - 1] == c;
}

bool RKRichText::EndsParagraphOrTab(const Run* run)
{
    return EndsWith(run, u'\n') || EndsWith(run, u'\t');
}

bool RKRichText::HasNewline(const char16_t* text, int32_t length)
{
    return std::find(text, text + length, u'\n') != text + length;
}

void RKRichText::ClearRuns()
{
    while (m_firstRun) {
        Run* next = m_firstRun->next;
        FreeRun(m_firstRun);
        m_firstRun = next;
    }
}

RKRichText::Run* RKRichText::FindRun(int32_t position, int32_t* runStart) const
{
    int64_t chars = 0;
    for (Run* r = m_firstRun; r; r = r->next) {
        const int32_t length = GetDisplayLength(r);
        const int64_t lo = 2 * chars;
        const int64_t hi = length == 0 ? lo : lo + 2 * int64_t(length) - 1;
        if (position >= lo && position <= hi) {
            if (position == hi && length > 0 && EndsWith(r, u'\n') && r->next) {
                if (runStart)
                    *runStart = int32_t(2 * (chars + length));
                return r->next;
            }
            if (runStart)
                *runStart = int32_t(lo);
            return r;
        }
        chars += length;
    }
    if (runStart)
        *runStart = 0;
    return nullptr;
}

RKRichText::Run* RKRichText::FindPreviousRun(const Run* run) const
{
    for (Run* r = m_firstRun; r; r = r->next)
        if (r->next == run)
            return r;
    return nullptr;
}

bool RKRichText::SplitRun(Run* run, int32_t index, bool keepExpressions)
{
    if (!run)
        return false;
    if (index != 0 && keepExpressions && IsExpressionRun(run))
        return false;
    index = std::clamp(index, 0, run->length);
    Run* second = NewRun(run->style, run->text + index, run->length - index);
    second->next = run->next;
    second->pageBreak = run->pageBreak;
    second->expression = run->expression;
    SetRunText(run, run->text, index);
    run->next = second;
    return true;
}

RKRichText::TextStyle* RKRichText::StyleWithoutOwnLinkIds(const TextStyle* style)
{
    TextStyle candidate(*style);
    candidate.ClearLinkIds();
    return FindOrAddStyle(candidate);
}

const RKRichText::Run* RKRichText::AfterParagraph(const Run* run)
{
    while (run && !EndsWith(run, u'\n'))
        run = run->next;
    return run ? run->next : nullptr;
}

void RKRichText::NormalizeRuns(Run* from, bool splitAtTabs, const Run* until)
{
    Run* r = from ? from : m_firstRun;
    Run* previous = r == m_firstRun ? nullptr : FindPreviousRun(r);
    // A split can let the run before merge with the first part.
    auto back = [&]() {
        if (previous && previous->style == r->style && !EndsParagraphOrTab(previous)) {
            r = previous;
            previous = nullptr;
        }
    };
    while (r && r != until) {
        // 1. A newline (or tab) before the last character ends the run there.
        int32_t cut = -1;
        for (int32_t i = 0; i + 1 < r->length; ++i)
            if (r->text[i] == u'\n' || (splitAtTabs && r->text[i] == u'\t')) {
                cut = i;
                break;
            }
        if (cut >= 0) {
            if (!SplitRun(r, cut + 1, true)) {
                r->style = StyleWithoutOwnLinkIds(r->style);
                // Ids that come from a named ancestor would refuse for ever.
                if (IsExpressionRun(r))
                    SplitRun(r, cut + 1, false);
            } else {
                r->style = StyleWithoutOwnLinkIds(r->style);
            }
            back();
            continue;
        }
        // 2. The final paragraph mark is a run of its own.
        if (!r->next && r->length > 1 && EndsWith(r, u'\n')) {
            SplitRun(r, r->length - 1, false);
            back();
            continue;
        }
        Run* n = r->next;
        if (!n)
            break;
        // 3a. An empty run before the final mark gives it its style.
        if (!n->next && n->length == 1 && r->length == 0)
            n->style = r->style;
        // 3b. Runs of one paragraph carry its first run's paragraph attributes.
        if ((r->length == 0 || !EndsWith(r, u'\n')) && !r->style->ParaEquals(*n->style)) {
            TextStyle candidate;
            candidate.SetBasedOn(n->style);
            candidate.CopyParaAttributes(*r->style);
            n->style = FindOrAddStyle(candidate);
        }
        // 3c. Equal neighbours merge.
        if (r->style == n->style && !EndsParagraphOrTab(r) && n->next) {
            std::vector<char16_t> joined(r->text, r->text + r->length);
            joined.insert(joined.end(), n->text, n->text + n->length);
            SetRunText(r, joined.data(), int32_t(joined.size()));
            // The joined run ends with the second's mark, a page break or not.
            r->pageBreak = n->pageBreak;
            r->next = n->next;
            FreeRun(n);
            continue;
        }
        // 3d. Two empty runs are one.
        if (r->length == 0 && n->length == 0) {
            r->next = n->next;
            FreeRun(n);
            continue;
        }
        previous = r;
        r = n;
    }
}

void RKRichText::RemoveEmptyRuns(bool keepFinalStyle)
{
    Run* last = m_firstRun;
    while (last && last->next)
        last = last->next;
    if (keepFinalStyle && last) {
        // The empty run before it, or the run before it; never the style of
        // another paragraph, which would change the last paragraph's look.
        Run* before = FindPreviousRun(last);
        if (before && !EndsWith(before, u'\n'))
            last->style = before->style;
    }
    while (m_firstRun && m_firstRun->length == 0 && m_firstRun->next) {
        Run* next = m_firstRun->next;
        FreeRun(m_firstRun);
        m_firstRun = next;
    }
    for (Run* r = m_firstRun; r && r->next;) {
        Run* n = r->next;
        if (n->length == 0 && n->next) {
            r->next = n->next;
            FreeRun(n);
        } else {
            r = n;
        }
    }
}

bool RKRichText::GetRunLinkIds(const Run* run, IdList& out) const
{
    out.Clear();
    int depth = 0;
    for (const TextStyle* s = run ? run->style : nullptr; s && depth < 256; s = s->GetBasedOn(), ++depth)
        if (s->setMask & TextStyle::kLinkIds) {
            out = s->linkIds;
            return true;
        }
    return false;
}

bool RKRichText::IsExpressionRun(const Run* run) const
{
    IdList ids;
    if (!GetRunLinkIds(run, ids))
        return false;
    for (int32_t id : ids.Ids())
        if (id < 0)
            return true;
    return false;
}

int32_t RKRichText::GetDisplayLength(const Run* run) const
{
    char* shown = const_cast<RKRichText*>(this)->GetRunDisplayText(run);
    if (!shown)
        return run->length;
    const int32_t length = int32_t(std::strlen(shown));
    delete[] shown;
    return length;
}

int32_t RKRichText::GetTextLength() const
{
    int64_t total = 0;
    for (Run* r = m_firstRun; r; r = r->next)
        total += GetDisplayLength(r);
    return int32_t(std::max<int64_t>(total - 1, 0));
}

// ---- settings ----

void RKRichText::SetDefaultTabWidth(int32_t width)
{
    if (width == m_defaultTabWidth)
        return;
    m_defaultTabWidth = width;
    m_layoutValid = false;
    RebuildLayout();
}

RKRichText::BulletInfo* RKRichText::GetDefaultBullet()
{
    if (!m_bullets.empty())
        return m_bullets.front().get();
    BulletInfo bullet;
    bullet.SetKind(BulletInfo::kCharacter);
    bullet.SetFontByName("Symbol");
    bullet.SetText("\xA8");
    bullet.SetIndent(30);
    return AddBullet(bullet);
}

void RKRichText::SetTextEngine(IRKPaginatedText* engine)
{
    m_engine = engine;
}

void RKRichText::GetGraphicsSession(RKInterfacePtr<IRKUnknown>& out)
{
    out.Release();
}

void RKRichText::SetVerticalAlignment(int32_t alignment)
{
    m_verticalAlignment = alignment;
    if (m_engine)
        m_engine->SetVerticalAlignment(int16_t(alignment));
}

void RKRichText::SetLayoutOption(bool on)
{
    m_layoutOption = on;
}

bool RKRichText::GetLayoutOption() const
{
    return m_engine ? m_layoutOption : true;
}

void RKRichText::SetDefaultStyle(const TextStyle& style)
{
    if ((style.setMask & TextStyle::kAllAttributes) != TextStyle::kAllAttributes)
        return;
    TextStyle* def = GetDefaultStyleRecord();
    def->Flatten(style);
    def->ClearBasedOn();
    def->setMask |= TextStyle::kAllAttributes;
    def->SetName("<default>");
}

void RKRichText::GetDefaultStyle(TextStyle& out) const
{
    out.Flatten(*GetDefaultStyleRecord());
}

// ---- style store ----

RKRichText::TextStyle* RKRichText::FindStyle(const TextStyle& style, bool namedOnly) const
{
    for (const auto& s : m_namedStyles)
        if (*s == style)
            return s.get();
    if (!namedOnly)
        for (auto it = m_runStyles.rbegin(); it != m_runStyles.rend(); ++it)
            if (**it == style)
                return it->get();
    return nullptr;
}

RKRichText::TextStyle* RKRichText::AddStyle(const TextStyle& style)
{
    m_runStyles.push_back(std::make_unique<TextStyle>(style));
    return m_runStyles.back().get();
}

RKRichText::TextStyle* RKRichText::FindOrAddStyle(TextStyle& style, const TextStyle* basedOn)
{
    const TextStyle* own = style.GetBasedOn();
    if (!own && basedOn)
        style.SetBasedOn(basedOn);
    TextStyle* found = FindStyle(style, false);
    if (!found) {
        // The copy flattens unnamed ancestors; compare that form too.
        TextStyle copy(style);
        found = FindStyle(copy, false);
        if (!found)
            found = AddStyle(style);
    }
    style.SetBasedOn(own);
    return found;
}

RKRichText::TextStyle* RKRichText::AddNamedStyle(const TextStyle& style)
{
    m_namedStyles.push_back(std::make_unique<TextStyle>(style));
    return m_namedStyles.back().get();
}

RKRichText::TextStyle* RKRichText::AddNamedStyleBasedOn(const TextStyle& style)
{
    TextStyle* added = AddNamedStyle(style);
    if (!added->GetBasedOn())
        added->SetBasedOn(GetDefaultStyleRecord());
    return added;
}

RKRichText::BulletInfo* RKRichText::FindBullet(const BulletInfo& bullet) const
{
    for (const auto& b : m_bullets)
        if (*b == bullet)
            return b.get();
    return nullptr;
}

RKRichText::BulletInfo* RKRichText::AddBullet(const BulletInfo& bullet)
{
    m_bullets.push_back(std::make_unique<BulletInfo>(bullet));
    return m_bullets.back().get();
}

// ---- links ----

RKRichText::TextStyle* RKRichText::GetLinkStyle(int32_t linkId) const
{
    for (const LinkStyle& l : m_linkStyles)
        if (l.id == linkId)
            return l.style.get();
    return nullptr;
}

bool RKRichText::SetLinkStyle(int32_t linkId, const TextStyle& style)
{
    TextStyle* old = GetLinkStyle(linkId);
    if (old && old->CharEquals(style))
        return false;
    RemoveLinkStyle(linkId);
    auto copy = std::make_unique<TextStyle>();
    copy->Assign(style);
    m_linkStyles.push_back({linkId, std::move(copy)});
    return true;
}

void RKRichText::RemoveLinkStyle(int32_t linkId)
{
    m_linkStyles.erase(std::remove_if(m_linkStyles.begin(), m_linkStyles.end(),
                                      [&](const LinkStyle& l) { return l.id == linkId; }),
                       m_linkStyles.end());
}

void RKRichText::RemoveAllLinkStyles()
{
    m_linkStyles.clear();
}

void RKRichText::CollectLinkIds(IdList& out) const
{
    out.Clear();
    for (Run* r = m_firstRun; r; r = r->next) {
        IdList ids;
        r->style->GetLinkIds(ids);
        out.Union(ids);
    }
}

RKRichText::Run* RKRichText::FindLinkRun(int32_t linkId, int32_t* runStart) const
{
    int64_t chars = 0;
    for (Run* r = m_firstRun; r; r = r->next) {
        IdList ids;
        if (GetRunLinkIds(r, ids) && ids.Contains(linkId)) {
            if (runStart)
                *runStart = int32_t(2 * chars);
            return r;
        }
        chars += GetDisplayLength(r);
    }
    return nullptr;
}

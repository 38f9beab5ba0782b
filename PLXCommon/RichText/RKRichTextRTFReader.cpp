#include "PLXCommon/RichText/RKRichTextRTFReader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "platform/RKSysCodePage.h"
#include "rklib2/RKText/IRKPaginatedText.h"

namespace {

bool RTFIsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int RTFHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code page of a font's character set; 0 for the document's own.
uint32_t RTFCharsetCodePage(int32_t charset)
{
    switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

int32_t RTFSaturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}

RKRichTextRTFReader::RKRichTextRTFReader(RKRichText& document, const char* text, size_t length, bool linkMode,
                                         bool convertSpacing, uint32_t mask)
    : m_doc(document), m_text(text), m_length(length), m_linkMode(linkMode), m_convertSpacing(convertSpacing),
      m_mask(mask)
{
}

// ---- scanning ----

bool RKRichTextRTFReader::ReadWord(Word& word)
{
    word = Word();
    ++m_at; // the backslash
    if (AtEnd())
        return false;
    const char c = Peek();
    if (c == '\'') {
        const int hi = RTFHexDigit(Peek(1)), lo = RTFHexDigit(Peek(2));
        if (m_at + 2 >= m_length) {
            m_at = m_length;
            return false;
        }
        m_at += 3;
        word.name = "'";
        word.parameter = (hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo);
        word.hasParameter = true;
        return true;
    }
    if (!RTFIsLetter(c)) {
        ++m_at;
        word.name = std::string(1, c);
        return true;
    }
    while (!AtEnd() && RTFIsLetter(Peek()) && word.name.size() < 64)
        word.name += m_text[m_at++];
    while (!AtEnd() && RTFIsLetter(Peek()))
        ++m_at; // an overlong word is cut, not read as text
    bool negative = false;
    if (Peek() == '-' && std::isdigit(uint8_t(Peek(1)))) {
        negative = true;
        ++m_at;
    }
    if (!AtEnd() && std::isdigit(uint8_t(Peek()))) {
        int64_t value = 0;
        while (!AtEnd() && std::isdigit(uint8_t(Peek()))) {
            value = std::min<int64_t>(value * 10 + (m_text[m_at++] - '0'), int64_t(1) << 40);
        }
        word.parameter = RTFSaturate(negative ? -value : value);
        word.hasParameter = true;
    }
    if (Peek() == ' ')
        ++m_at;
    return true;
}

void RKRichTextRTFReader::SkipGroup()
{
    int depth = 1;
    while (!AtEnd() && depth > 0) {
        const char c = m_text[m_at++];
        if (c == '\\')
            ++m_at; // an escaped brace is no brace
        else if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
    }
    m_at = std::min(m_at, m_length);
    if (Peek() == ' ')
        ++m_at;
}

void RKRichTextRTFReader::Push(std::unique_ptr<Style> style)
{
    if (m_stack.size() >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(std::move(style));
}

void RKRichTextRTFReader::Pop()
{
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (!m_stack.empty())
        m_stack.pop_back();
}

int32_t RKRichTextRTFReader::Units(int32_t twips, bool first) const
{
    const int64_t dpi = RKRichText::GetPixelDensityY();
    const int64_t half = (first && twips < 0) ? -720 : 720;
    return RTFSaturate((int64_t(twips) * dpi + half) / 1440);
}

const RKRichTextRTFReader::FontEntry* RKRichTextRTFReader::FindFont(int32_t number) const
{
    for (const FontEntry& f : m_fonts)
        if (f.number == number)
            return &f;
    return nullptr;
}

uint32_t RKRichTextRTFReader::ColourAt(int32_t index, bool* found) const
{
    const bool ok = index >= 0 && size_t(index) < m_colours.size();
    if (found)
        *found = ok;
    return ok ? m_colours[size_t(index)] : 0;
}

RKRichText::TextStyle* RKRichTextRTFReader::MappedStyle(int32_t number) const
{
    auto it = m_styleMap.find(number);
    return it == m_styleMap.end() ? nullptr : it->second;
}

RKRichText::BulletInfo* RKRichTextRTFReader::Intern(const RKRichText::BulletInfo& bullet)
{
    RKRichText::BulletInfo* found = m_doc.FindBullet(bullet);
    return found ? found : m_doc.AddBullet(bullet);
}

// ---- text ----

void RKRichTextRTFReader::InsertWide(const char16_t* text, int32_t count, bool pageBreak)
{
    using Run = RKRichText::Run;
    if (count > 0)
        m_unchanged = true;
    if (!m_tail)
        return;
    if ((count > 0 || m_tail->length > 0) && !(m_first && m_tail->length == 0)) {
        Run* run = RKRichText::NewRun(m_tail->style, nullptr, 0);
        run->next = m_tail->next;
        m_tail->next = run;
        m_tail = run;
    }
    RKRichText::SetRunText(m_tail, text, std::max(count, 0));
    m_tail->pageBreak = pageBreak ? 1 : 0;
    if (!m_stack.empty()) {
        Style candidate(Top());
        candidate.RemoveInherited();
        Style* found = m_doc.FindStyle(candidate, false);
        m_tail->style = found ? found : m_doc.AddStyle(candidate);
    }
    m_insertAt += 2 * int64_t(std::max(count, 0));
    m_first = false;
    m_tabAfterPicture = false;
}

void RKRichTextRTFReader::InsertBytes(const std::string& bytes, bool pageBreak)
{
    if (bytes.empty())
        return;
    const int32_t charset = m_stack.empty() ? 0 : Top().charset;
    uint32_t page = RTFCharsetCodePage(charset);
    uint32_t flags = RK_MB_COMPOSITE;
    if (page == 0) {
        page = m_doc.GetCodePage();
        const uint32_t actual = page == 0 ? RKSysGetACP() : page;
        flags = actual == RK_CP_SYMBOL ? 0 : RK_MB_PRECOMPOSED;
    }
    const int needed = RKSysMultiByteToWideChar(page, bytes.data(), int(bytes.size()), nullptr, 0, flags);
    if (needed <= 0)
        return;
    std::u16string wide(size_t(needed), u'\0');
    const int written = RKSysMultiByteToWideChar(page, bytes.data(), int(bytes.size()), wide.data(), needed, flags);
    InsertWide(wide.data(), written, pageBreak);
}

// ---- keywords ----

bool RKRichTextRTFReader::CharacterWord(const Word& w, bool fullMask)
{
    if (m_stack.empty())
        return false;
    const uint32_t mask = fullMask ? 0xFFFFFFFFu : m_mask;
    Style& s = Top();
    const int32_t p = w.parameter;
    const bool d = p != 0;
    const std::string& n = w.name;
    auto allowed = [&](uint32_t bit) { return (mask & bit) == bit; };
    if (n == "plain") {
        if (!m_unchanged)
            EndRun();
        m_unchanged = true;
        s.SetPlain();
        if (!m_colours.empty())
            s.SetColour(m_colours.front());
        s.SetBackground(0, 255);
        s.SetShadowColour(0, 255);
        s.SetLinkIds(RKRichText::IdList());
        return true;
    }
    bool known = true;
    if (n == "cs") {
        if (allowed(0xFFFF))
            s.SetBasedOn(MappedStyle(p));
    } else if (n == "b") {
        if (allowed(Style::kBold))
            s.SetBold(d);
    } else if (n == "i") {
        if (allowed(Style::kItalic))
            s.SetItalic(d);
    } else if (n == "ul") {
        if (allowed(Style::kUnderline))
            s.SetUnderline(d ? 1 : 0);
    } else if (n == "uld") {
        if (allowed(Style::kUnderline))
            s.SetUnderline(2);
    } else if (n == "uldash") {
        if (allowed(Style::kUnderline))
            s.SetUnderline(3);
    } else if (n == "ulnone") {
        s.SetUnderline(0);
    } else if (n == "dn" || n == "sub") {
        if (allowed(Style::kSubscript))
            s.SetSubscript(d);
    } else if (n == "up" || n == "super") {
        if (allowed(Style::kSuperscript))
            s.SetSuperscript(d);
    } else if (n == "f") {
        const FontEntry* f = FindFont(p);
        if (allowed(Style::kFont) && f) {
            s.SetFont(f->font.Get(), f->name);
            if (!f->font) {
                s.fontName = f->name;
                s.setMask |= Style::kFont;
            }
            s.charset = f->charset;
        }
    } else if (n == "fs") {
        if (allowed(Style::kSize))
            s.SetSizeFloat(float(p) / 2.0f);
    } else if (n == "outl") {
        if (allowed(Style::kOutline))
            s.SetOutline(d);
    } else if (n == "cf" || n == "cb" || n == "shad") {
        bool found = false;
        const uint32_t c = ColourAt(p, &found);
        if (found) {
            if (n == "cf" && allowed(Style::kColour))
                s.SetColour(c);
            else if (n == "cb" && allowed(Style::kBackground))
                s.SetBackground(c, 0);
            else if (n == "shad" && allowed(Style::kShadow))
                s.SetShadowColour(c, 0);
        }
    } else if (n == "bgtransp") {
        if (allowed(Style::kBackground))
            s.backTransparency = p;
    } else if (n == "shadtransp") {
        if (allowed(Style::kShadow))
            s.shadowTransparency = p;
    } else if (n == "shadoffx") {
        if (allowed(Style::kShadow))
            s.shadowOffset.x = p;
    } else if (n == "shadoffy") {
        if (allowed(Style::kShadow))
            s.shadowOffset.y = p;
    } else if (n == "quelospace") {
        if (allowed(Style::kCharacterSpacing))
            s.SetCharacterSpacing(p);
    } else if (n == "lang" || n == "deflang") {
        uint32_t ansi = 0, oem = 0;
        if (p > 0 && RKSysCodePagesOfLocale(uint32_t(p), &ansi, &oem)) {
            if (ansi && RKSysIsValidCodePage(ansi))
                m_doc.SetCodePage(ansi);
            else if (oem && RKSysIsValidCodePage(oem))
                m_doc.SetCodePage(oem);
        }
    } else if (n == "id") {
        if (allowed(Style::kLinkIds) && !m_linkMode) {
            RKRichText::IdList ids;
            s.GetLinkIds(ids);
            if (!ids.Contains(p))
                ids.Add(p);
            s.SetLinkIds(ids);
        }
    } else {
        known = false;
    }
    if (known)
        m_unchanged = false;
    return known;
}

bool RKRichTextRTFReader::ParagraphWord(const Word& w, bool fullMask)
{
    if (m_stack.empty())
        return false;
    const uint32_t mask = fullMask ? 0xFFFFFFFFu : m_mask;
    auto allowed = [&](uint32_t bit) { return (mask & bit) == bit; };
    Style& s = Top();
    const int32_t p = w.parameter;
    const std::string& n = w.name;
    if (n == "pard") {
        s.SetAlignment(0);
        s.SetLeftIndent(0);
        s.SetRightIndent(0);
        s.SetFirstIndent(0);
        s.SetSpaceBefore(0);
        s.SetSpaceAfter(0);
        s.SetTabs(RKRichText::TabList());
        s.SetBullet(false, nullptr);
        s.SetLineSpacing(240, true);
    } else if (n == "s") {
        if (allowed(Style::kParaMask))
            s.SetBasedOn(MappedStyle(p));
    } else if (n == "ql" || n == "qr" || n == "qc" || n == "qj" || n == "qd" || n == "qk") {
        static const char* const kWords[] = {"ql", "qr", "qc", "qj", "qd", "qk"};
        static const int32_t kValues[] = {0, 1, 2, 5, 4, 3};
        if (allowed(Style::kAlignment))
            for (int i = 0; i < 6; ++i)
                if (n == kWords[i])
                    s.SetAlignment(kValues[i]);
    } else if (n == "sl") {
        if (allowed(Style::kLineSpacing)) {
            int32_t value = 0;
            bool multiple = true;
            s.GetLineSpacing(value, multiple);
            int32_t spacing = p;
            if (m_convertSpacing) {
                if (p < 1) {
                    const int64_t dpi = RKRichText::GetPixelDensityY();
                    spacing = RTFSaturate(-20 * ((-int64_t(p) * dpi + 720) / 1440));
                    multiple = false;
                } else {
                    int32_t points = 0;
                    s.GetSize(points);
                    if (points != 0)
                        spacing = RTFSaturate(int64_t(p) * 240 / (int64_t(points) * 24));
                }
            }
            s.SetLineSpacing(spacing, multiple);
        }
    } else if (n == "slmult") {
        if (allowed(Style::kLineSpacing)) {
            int32_t value = 240;
            bool multiple = true;
            s.GetLineSpacing(value, multiple);
            s.SetLineSpacing(value, p != 0);
        }
    } else if (n == "sa") {
        if (allowed(Style::kSpaceAfter))
            s.SetSpaceAfter(p);
    } else if (n == "sb") {
        if (allowed(Style::kSpaceBefore))
            s.SetSpaceBefore(p);
    } else if (n == "li") {
        if (allowed(Style::kLeftIndent))
            s.SetLeftIndent(Units(p));
    } else if (n == "ri") {
        if (allowed(Style::kRightIndent))
            s.SetRightIndent(Units(p));
    } else if (n == "fi") {
        if (allowed(Style::kFirstIndent))
            s.SetFirstIndent(Units(p, true));
    } else if (n == "deftab") {
        m_doc.SetDefaultTabWidth(Units(p));
    } else if (n == "tx") {
        if (allowed(Style::kTabs)) {
            RKRichText::TabList tabs;
            s.GetTabs(tabs);
            // A hostile list of stops stays bounded.
            if (tabs.GetCount() < 256)
                tabs.Add(m_pendingTab, Units(p));
            s.SetTabs(tabs);
            m_pendingTab = 0;
        }
    } else if (n == "tqr" || n == "tqc" || n == "tqdec") {
        if (allowed(Style::kTabs))
            m_pendingTab = n == "tqr" ? 1 : n == "tqc" ? 2 : 3;
    } else if (n == "bullet") {
        if (allowed(Style::kBulletOn))
            s.SetBullet(true, m_doc.GetDefaultBullet());
    } else if (n == "ls") {
        if (!allowed(Style::kBulletOn))
            return true;
        for (const Override& o : m_overrides) {
            if (o.ls != p)
                continue;
            for (const List& l : m_lists) {
                if (l.id != o.listId || l.levels.empty())
                    continue;
                const ListLevel& level = l.levels.front();
                if (level.numberFormat != 23)
                    return true;
                RKRichText::BulletInfo b;
                b.SetKind(RKRichText::BulletInfo::kCharacter);
                b.SetText(level.text.empty() ? "" : level.text.substr(0, 1).c_str());
                if (const FontEntry* f = FindFont(level.font))
                    b.SetFont(f->font.Get());
                s.SetBullet(true, Intern(b));
                return true;
            }
            return true;
        }
    } else {
        return false;
    }
    return true;
}

bool RKRichTextRTFReader::SpecialWord(const Word& w)
{
    const std::string& n = w.name;
    const char* text = nullptr;
    bool pageBreak = false;
    if (n == "par")
        text = "\n";
    else if (n == "page") {
        text = "\n";
        pageBreak = true;
    } else if (n == "\\")
        text = "\\";
    else if (n == "tab") {
        if (m_tabAfterPicture) {
            m_tabAfterPicture = false;
            return true;
        }
        text = "\t";
    } else if (n == "{" || n == "}")
        text = n.c_str();
    else if (n == "~")
        text = " ";
    else if (n == "_" || n == "emdash" || n == "endash")
        text = "-";
    else if (n == "lquote" || n == "rquote")
        text = "'";
    else if (n == "ldblquote" || n == "rdblquote")
        text = "\"";
    else if (n == "ansi" || n == "deff")
        return true;
    else
        return false;
    InsertBytes(text, pageBreak);
    return true;
}

// ---- destinations ----

bool RKRichTextRTFReader::Destination()
{
    const size_t start = m_at; // at the "{"
    m_at += 1;
    Word w;
    if (!ReadWord(w)) {
        m_at = start;
        return false;
    }
    const std::string& n = w.name;
    if (n == "fonttbl")
        FontTable();
    else if (n == "colortbl")
        ColourTable();
    else if (n == "stylesheet")
        StyleSheet();
    else if (n == "info" || n == "pntext" || n == "listtext" || n == "nonshppict")
        SkipGroup();
    else if (n == "pict")
        Picture();
    else if (n.rfind("quelokern", 0) == 0)
        Kerning(w);
    else if (n == "*") {
        Word next;
        const size_t at = m_at;
        if (Peek() == '\\' && ReadWord(next)) {
            if (next.name == "pn")
                Numbering();
            else if (next.name == "shppict")
                Picture();
            else if (next.name == "listtable" || next.name == "listoverridetable")
                ListTables();
            else
                SkipGroup();
        } else {
            m_at = at;
            SkipGroup();
        }
    } else {
        m_at = start;
        return false;
    }
    return true;
}

void RKRichTextRTFReader::Kerning(const Word& w)
{
    std::string name = w.name.substr(9);
    if (name.empty())
        while (!AtEnd() && Peek() != '}')
            name += m_text[m_at++];
    if (!m_stack.empty() && (m_mask & Style::kKerning))
        Top().SetKerning(name.c_str());
    SkipGroup();
}

void RKRichTextRTFReader::FontTable()
{
    int depth = 1;
    int32_t number = 0, charset = 0;
    std::string name;
    while (!AtEnd() && depth > 0) {
        const char c = Peek();
        if (c == '{') {
            if (Peek(1) == '\\' && Peek(2) == '*') {
                ++m_at;
                SkipGroup();
                continue;
            }
            ++depth;
            ++m_at;
        } else if (c == '}') {
            --depth;
            ++m_at;
        } else if (c == '\\') {
            Word w;
            if (!ReadWord(w))
                break;
            if (w.name == "f")
                number = w.parameter;
            else if (w.name == "fcharset")
                charset = w.parameter;
            else if (w.name == "'")
                name += char(w.parameter);
        } else if (c == ';') {
            ++m_at;
            if (name.empty())
                name = "Times New Roman";
            FontEntry entry{RKRichTextFonts::Find(name.c_str()), number, RKString(name.c_str()), charset};
            if (!entry.font)
                entry.font = RKRichTextFonts::Default();
            if (m_fonts.size() < 4096)
                m_fonts.push_back(std::move(entry));
            name.clear();
        } else {
            ++m_at;
            if (c != '\r' && c != '\n' && !(name.empty() && c == ' '))
                name += c;
        }
    }
    if (Peek() == ' ')
        ++m_at;
}

void RKRichTextRTFReader::ColourTable()
{
    int32_t red = -1, green = -1, blue = -1;
    while (!AtEnd()) {
        const char c = Peek();
        if (c == '}') {
            ++m_at;
            break;
        }
        if (c == '{') {
            ++m_at;
            SkipGroup();
        } else if (c == '\\') {
            Word w;
            if (!ReadWord(w))
                break;
            const int32_t v = std::clamp(w.parameter, 0, 255);
            if (w.name == "red")
                red = v;
            else if (w.name == "green")
                green = v;
            else if (w.name == "blue")
                blue = v;
        } else {
            ++m_at;
            if (c == ';') {
                const uint32_t colour = (red >= 0 && green >= 0 && blue >= 0)
                                            ? uint32_t(red) + uint32_t(green) * 256 + uint32_t(blue) * 65536
                                            : 0;
                if (m_colours.size() < 65536)
                    m_colours.push_back(colour);
                red = green = blue = -1;
            }
        }
    }
    if (Peek() == ' ')
        ++m_at;
}

void RKRichTextRTFReader::StyleSheet()
{
    if (m_stack.size() + 2 >= kMaxDepth) {
        SkipGroup();
        return;
    }
    Push(std::make_unique<Style>(true));
    const size_t base = m_stack.size();
    int32_t lastNumber = INT32_MIN;
    while (!AtEnd()) {
        const char c = Peek();
        if (c == '}') {
            ++m_at;
            break;
        }
        if (c != '{') {
            ++m_at;
            continue;
        }
        // One entry.
        ++m_at;
        Push(std::make_unique<Style>());
        int32_t number = 0;
        std::string name;
        bool entryDone = false;
        while (!AtEnd() && !entryDone) {
            const char e = Peek();
            if (e == '}') {
                ++m_at;
                entryDone = true;
            } else if (e == '{') {
                ++m_at;
                SkipGroup();
            } else if (e == '\\') {
                Word w;
                if (!ReadWord(w))
                    break;
                if (w.name == "*") {
                    SkipGroup();
                    entryDone = true;
                } else if (w.name == "s") {
                    number = w.parameter;
                } else if (w.name == "sbasedon") {
                    if (m_stack.size() > base)
                        Top().SetBasedOn(MappedStyle(w.parameter));
                } else if (w.name == "'") {
                    name += char(w.parameter);
                } else if (m_stack.size() > base) {
                    const bool convert = m_convertSpacing;
                    m_convertSpacing = false;
                    if (!CharacterWord(w, true))
                        ParagraphWord(w, true);
                    m_convertSpacing = convert;
                }
            } else {
                ++m_at;
                if (e != '\r' && e != '\n')
                    name += e;
            }
        }
        if (Peek() == ' ')
            ++m_at;
        if (m_stack.size() <= base)
            continue;
        while (!name.empty() && (name.back() == ';' || name.back() == ' '))
            name.pop_back();
        if (!name.empty() && name.front() == ' ')
            name.erase(0, 1);
        std::unique_ptr<Style> entry = std::move(m_stack.back());
        m_stack.pop_back();
        entry->SetName(name.c_str());
        if (number == lastNumber)
            continue;
        lastNumber = number;
        // Completed first, so that an entry equal to a stored one finds it.
        if (!entry->GetBasedOn()) {
            IRKTextFontFamilyMan* font = nullptr;
            if (!entry->GetFont(font) || (!font && entry->fontName.IsEmpty()))
                entry->SetFontByName("Times New Roman");
            entry->setMask |= Style::kAllAttributes;
        }
        RKRichText::TextStyle* found = m_doc.FindStyle(*entry, true);
        if (!found)
            found = entry->GetBasedOn() ? m_doc.AddNamedStyleBasedOn(*entry) : m_doc.AddNamedStyle(*entry);
        m_styleMap[number] = found;
    }
    while (m_stack.size() >= base && !m_stack.empty())
        m_stack.pop_back();
    if (Peek() == ' ')
        ++m_at;
}

void RKRichTextRTFReader::ReadListLevel(List& list)
{
    list.levels.emplace_back();
    ListLevel& level = list.levels.back();
    int depth = 1;
    bool inText = false;
    int textDepth = 0;
    while (!AtEnd() && depth > 0) {
        const char c = Peek();
        if (c == '{') {
            ++m_at;
            ++depth;
        } else if (c == '}') {
            ++m_at;
            if (inText && depth == textDepth)
                inText = false;
            --depth;
        } else if (c == '\\') {
            Word w;
            if (!ReadWord(w))
                break;
            const std::string& n = w.name;
            auto room = [&]() { return level.length < 0 || int32_t(level.text.size()) < level.length; };
            if (n == "levelnfc" || n == "levelnfcn")
                level.numberFormat = w.parameter;
            else if (n == "levelfollow")
                level.follower = w.parameter;
            else if (n == "leveltext") {
                inText = true;
                textDepth = depth;
                level.text.clear();
                level.length = -1;
            } else if (inText && n == "'") {
                if (level.length < 0)
                    level.length = w.parameter;
                else if (w.parameter > 9 && room())
                    level.text += char(w.parameter);
            } else if (inText && n == "u") {
                const char16_t unit = char16_t(w.parameter);
                char byte = 0;
                if (room() && RKSysWideCharToMultiByte(RK_CP_SYMBOL, &unit, 1, &byte, 1) == 1)
                    level.text += byte;
                if (!AtEnd() && Peek() != '\\' && Peek() != '{' && Peek() != '}')
                    ++m_at;
            } else if (n == "f")
                level.font = w.parameter;
            else if (n == "fi")
                level.first = Units(w.parameter, true);
            else if (n == "li")
                level.left = Units(w.parameter);
            else if (n == "tx")
                level.tab = Units(w.parameter);
        } else {
            ++m_at;
            if (inText && c != ';' && level.length >= 0 && int32_t(level.text.size()) < level.length)
                level.text += c;
        }
    }
}

void RKRichTextRTFReader::ListTables()
{
    List* list = nullptr;
    Override* over = nullptr;
    ForEachWord([&](const Word& w, int& depth) {
        if (w.name == "list") {
            if (m_lists.size() < 1024) {
                m_lists.emplace_back();
                list = &m_lists.back();
            }
            over = nullptr;
        } else if (w.name == "listoverride") {
            if (m_overrides.size() < 1024) {
                m_overrides.emplace_back();
                over = &m_overrides.back();
            }
            list = nullptr;
        } else if (w.name == "listid") {
            if (over)
                over->listId = w.parameter;
            else if (list)
                list->id = w.parameter;
        } else if (w.name == "ls") {
            if (over)
                over->ls = w.parameter;
        } else if (w.name == "listlevel") {
            if (list && list->levels.size() < 16) {
                ReadListLevel(*list);
                --depth; // the level's group was read to its end
            }
        }
    });
}

void RKRichTextRTFReader::Numbering()
{
    RKRichText::BulletInfo b;
    b.SetKind(RKRichText::BulletInfo::kCharacter);
    int32_t indent = 0, spacing = 0;
    bool hasIndent = false, hasSpacing = false;
    // Text before or after: from one escaped byte or the text that follows.
    auto readText = [&]() {
        std::string text;
        if (Peek() == ' ')
            ++m_at;
        while (!AtEnd() && Peek() != '}' && Peek() != '{') {
            if (Peek() == '\\') {
                if (Peek(1) == '\'') {
                    Word w;
                    ReadWord(w);
                    text += char(w.parameter);
                    break;
                }
                break;
            }
            text += m_text[m_at++];
        }
        return text;
    };
    ForEachWord([&](const Word& w, int&) {
        const std::string& n = w.name;
        if (n == "pnf") {
            if (const FontEntry* f = FindFont(w.parameter))
                b.SetFont(f->font.Get());
        } else if (n == "pntxtb") {
            b.SetText(readText().c_str());
        } else if (n == "pntxta") {
            b.SetTextAfter(readText().c_str());
        } else if (n == "pnindent") {
            indent = Units(w.parameter);
            hasIndent = true;
        } else if (n == "pnsp") {
            spacing = Units(w.parameter);
            hasSpacing = true;
        } else if (n == "pnfs") {
            b.SetSize(RTFSaturate(2 * int64_t(w.parameter)));
        } else if (n == "pncf") {
            bool found = false;
            const uint32_t colour = ColourAt(w.parameter, &found);
            if (found)
                b.SetColour(int32_t(colour));
        }
    });
    if (hasIndent)
        b.SetIndent(indent);
    if (hasSpacing) {
        if (hasIndent) {
            b.SetTextPosition(indent - spacing);
        } else {
            b.SetIndent(spacing);
            b.SetTextPosition(0);
        }
    }
    if (!m_stack.empty() && (m_mask & Style::kBulletOn))
        Top().SetBullet(true, Intern(b));
}

void RKRichTextRTFReader::Picture()
{
    std::map<std::string, std::string> properties;
    int depth = 1;
    // The innermost sn/sv group being read, and its depth.
    std::string* collecting = nullptr;
    int collectDepth = 0;
    std::string name;
    while (!AtEnd() && depth > 0) {
        const char c = Peek();
        if (c == '{') {
            ++m_at;
            ++depth;
            if (Peek() == '\\' && Peek(1) == '*') {
                const size_t at = m_at;
                Word star, next;
                ReadWord(star);
                if (Peek() == '\\' && ReadWord(next) && next.name == "picprop")
                    continue;
                m_at = at;
                SkipGroup();
                --depth;
            }
        } else if (c == '}') {
            ++m_at;
            if (collecting && depth == collectDepth) {
                if (collecting == &name)
                    for (char& ch : name)
                        ch = char(std::tolower(uint8_t(ch)));
                collecting = nullptr;
            }
            --depth;
        } else if (c == '\\') {
            Word w;
            if (!ReadWord(w))
                break;
            if (w.name == "sn") {
                name.clear();
                collecting = &name;
                collectDepth = depth;
            } else if (w.name == "sv") {
                std::string& value = properties[name];
                value.clear();
                collecting = &value;
                collectDepth = depth;
            } else if (w.name == "'" && collecting) {
                *collecting += char(w.parameter);
            }
        } else {
            ++m_at;
            if (collecting && c != '\r' && c != '\n' && collecting->size() < 4096)
                *collecting += c;
        }
    }
    if (Peek() == ' ')
        ++m_at;
    if (properties["fisbullet"] == "1" && properties["shapetype"] == "75") {
        RKRichText::BulletInfo b;
        b.SetKind(RKRichText::BulletInfo::kPicture);
        b.SetText(properties["pibname"].c_str());
        const std::string& colour = properties["bulletcolour"];
        if (!colour.empty()) {
            bool found = false;
            const uint32_t value = ColourAt(int32_t(std::strtol(colour.c_str(), nullptr, 10)), &found);
            if (found)
                b.SetColour(int32_t(value));
        }
        if (!m_stack.empty() && (m_mask & Style::kBulletOn))
            Top().SetBullet(true, Intern(b));
        m_tabAfterPicture = true;
    }
}

// ---- the read ----

int32_t RKRichTextRTFReader::Insert()
{
    using Run = RKRichText::Run;
    RKRichTextSelection selection = m_doc.Selection();
    if (!selection.IsValid())
        return 0;
    if (selection.HasSelection())
        m_doc.InsertWideText(u"", 0);
    if (m_length == 0)
        return 0;
    int32_t caret = 0;
    selection.GetCaret(&caret);
    int32_t runStart = 0;
    Run* run = m_doc.FindRun(caret, &runStart);
    if (!run)
        return 0;
    m_doc.SplitRun(run, int32_t((int64_t(caret) - runStart + 1) >> 1), true);
    m_tail = run;
    m_insertAt = caret;
    if (m_length < 5 || std::strncmp(m_text, "{\\rtf", 5) != 0)
        return 0;
    // "\rtf" is a word like any other: its version number and one space.
    m_at = 5;
    while (!AtEnd() && std::isdigit(uint8_t(Peek())))
        ++m_at;
    if (Peek() == ' ')
        ++m_at;
    const Style* base = m_tail->style->GetBasedOn();
    auto plain = std::make_unique<Style>();
    plain->SetBasedOn(base ? base : m_doc.GetDefaultStyleRecord());
    Push(std::move(plain));
    m_unchanged = true;
    while (!AtEnd() && !m_stack.empty()) {
        const char c = Peek();
        if (c == '\r' || c == '\n') {
            ++m_at;
        } else if (c == '\\') {
            Word w;
            if (!ReadWord(w))
                break;
            if (w.name == "u") {
                const char16_t unit = char16_t(w.parameter);
                InsertWide(&unit, 1, false);
                // One replacement follows: a character, or one whole escaped byte.
                if (Peek() == '\\' && Peek(1) == '\'')
                    m_at = std::min(m_at + 4, m_length);
                else if (!AtEnd() && Peek() != '\\' && Peek() != '{' && Peek() != '}')
                    ++m_at;
            } else if (w.name == "'") {
                std::string bytes(1, char(w.parameter));
                while (Peek() == '\\' && Peek(1) == '\'') {
                    Word more;
                    if (!ReadWord(more))
                        break;
                    bytes += char(more.parameter);
                }
                InsertBytes(bytes);
            } else if (!CharacterWord(w, false) && !ParagraphWord(w, false)) {
                SpecialWord(w);
            }
        } else if (c == '{') {
            if (Peek(1) == '\\' && Destination())
                continue;
            ++m_at;
            Push(m_stack.empty() ? std::make_unique<Style>() : std::make_unique<Style>(Top()));
        } else if (c == '}') {
            ++m_at;
            EndRun();
            Pop();
        } else {
            std::string bytes;
            while (!AtEnd()) {
                const char t = Peek();
                if (t == '{' || t == '}' || t == '\\' || t == '\r' || t == '\n')
                    break;
                bytes += t;
                ++m_at;
            }
            InsertBytes(bytes);
        }
    }
    // The closing paragraph mark of the RTF is no paragraph of its own.
    if (m_tail) {
        Run* after = m_tail->next;
        if (after && !after->next && after->length > 0 && after->text[0] == u'\n')
            after->style = m_tail->style;
        Run* last = m_tail;
        Run* before = m_doc.FindPreviousRun(last);
        if (last->length > 0 && last->text[0] == u'\n' && last->next) {
            RKRichText::SetRunText(last, last->text + 1, last->length - 1);
            m_insertAt -= 2;
        } else if (last->length == 0 && before && before->length > 0 && before->text[0] == u'\n') {
            RKRichText::SetRunText(before, before->text + 1, before->length - 1);
            m_insertAt -= 2;
        }
    }
    m_doc.RemoveEmptyRuns(false);
    m_doc.NormalizeRuns(nullptr, true);
    selection.SetAnchor(RTFSaturate(m_insertAt));
    selection.ExtendSelection(caret);
    m_stack.clear();
    if (!m_doc.m_incrementalLayout) {
        m_doc.m_layoutValid = false;
        m_doc.RebuildLayout();
    } else {
        int32_t a = 0, b = 0;
        if (selection.GetSelection(&a, &b) && selection.HasSelection())
            m_doc.UpdateLayout(a, 0, (b - a + 1) / 2, true);
    }
    return 1;
}

int32_t RKRichText::InsertRTF(const char* rtf, bool linkMode, bool convertSpacing, uint32_t mask)
{
    RKRichTextRTFReader reader(*this, rtf ? rtf : "", rtf ? std::strlen(rtf) : 0, linkMode, convertSpacing, mask);
    return reader.Insert();
}

int32_t RKRichText::LoadRTF(const char* rtf, bool convertSpacing)
{
    ClearRuns();
    const char16_t newline = u'\n';
    m_firstRun = NewRun(GetDefaultStyleRecord(), &newline, 1);
    RKRichTextSelection selection = Selection();
    if (!selection.IsValid())
        return 0;
    int32_t anchor = 0, a = 0, b = 0;
    selection.SaveSelectionState(&anchor, &a, &b, true);
    selection.SetAnchor(0);
    m_incrementalLayout = false;
    const int32_t result = InsertRTF(rtf, false, convertSpacing, TextStyle::kAllAttributes);
    m_incrementalLayout = true;
    selection.RestoreSelectionState(anchor, a, b, true);
    return result;
}

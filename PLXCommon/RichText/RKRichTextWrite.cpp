// The rich text written out: RTF of the whole document or of the
// selection, and its plain text.
#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXImageRequest.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextSelection.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKUtil2/RKString.h"

namespace {

using RichStyle = RKRichText::TextStyle;

// The graphics session a document's pictures are loaded through: the one
// its owner gives (an object's session, or a graphics session itself).
RKInterfacePtr<IRKGfxSession> RichTextPictureSession(RKRichText& text)
{
    RKInterfacePtr<IRKUnknown> owner;
    text.GetGraphicsSession(owner);
    RKInterfacePtr<IRKGfxSession> gfx;
    if (!owner)
        return gfx;
    if (owner.QueryInto(IID_IRKGfxSession, gfx) && gfx)
        return gfx;
    RKInterfacePtr<IPLXObjectGraphicsSession> session;
    if (owner.QueryInto(IID_IPLXObjectGraphicsSession, session) && session)
        session->GetGfxSession(gfx);
    return gfx;
}

void RichTextHexBytes(const uint8_t* bytes, size_t count, std::string& out)
{
    static const char digits[] = "0123456789ABCDEF";
    out.reserve(out.size() + 2 * count);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
}

// The picture drawn into a 32-bit bitmap, as hexadecimal: its header (the
// bytes its size field gives and four more, zero where the header has none)
// and then its pixels. False when the picture cannot be had.
bool RichTextRenderPicture(const RKString& name, IRKGfxSession* gfx, int32_t& width, int32_t& height,
                           std::string& hex)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    if (!images || !gfx || name.IsEmpty())
        return false;
    PLXResourceIdentifier id;
    id.SetFileName(name.GetText(), -1);
    RKInterfacePtr<IRKGfxImage> image = images->GetImage(id, PLXImageRequest(), gfx);
    if (!image)
        return false;
    // Held and loaded for the drawing, let go after it.
    image->AddUser();
    const bool loaded = image->Load();
    struct Release {
        IRKGfxImage* image;
        bool loaded;
        ~Release()
        {
            if (loaded)
                image->Unload();
            image->RemoveUser();
        }
    } release{image.Get(), loaded};
    RKRect rect;
    image->GetRect(rect);
    const int32_t w = rect.Width(), h = rect.Height();
    if (!loaded || w <= 0 || h <= 0)
        return false;
    RKInterfacePtr<RKDIBSurface> bitmap;
    bitmap.Attach(new RKDIBSurface(nullptr, gfx));
    const RKRect whole(0, 0, w, h);
    if (!bitmap->CreateWithDepth(whole, 32)) {
        bitmap->Close();
        return false;
    }
    image->Draw(bitmap.Get(), rect, RKGfxTransformChain(), RKGfxDrawRequest(RKGfxRegion(whole), 255));
    const RKSysBitmapInfo* info = bitmap->GetBitmapInfo();
    const uint8_t* bits = static_cast<const uint8_t*>(bitmap->GetBits());
    if (!info || !bits) {
        bitmap->Close();
        return false;
    }
    // The header copy is zero-filled past what the header holds, and the
    // pixel count is taken in 64 bits and bounded by the bitmap's rows.
    const size_t headerSize = std::min<size_t>(info->bmiHeader.biSize, sizeof(RKSysBitmapInfoHeader));
    std::vector<uint8_t> header(headerSize + 4, 0);
    std::memcpy(header.data(), &info->bmiHeader, headerSize);
    const int64_t pixels = std::abs(int64_t(info->bmiHeader.biWidth) * int64_t(info->bmiHeader.biHeight) *
                                    int64_t(info->bmiHeader.biBitCount)) / 8;
    const int64_t held = int64_t(bitmap->GetBytesPerRow()) * int64_t(bitmap->GetRowCount());
    hex.clear();
    RichTextHexBytes(header.data(), header.size(), hex);
    RichTextHexBytes(bits, size_t(std::clamp<int64_t>(pixels, 0, held)), hex);
    width = w;
    height = h;
    bitmap->Close();
    return true;
}

class RichTextRTFOut {
public:
    RichTextRTFOut(RKRichText& text, bool linkMode, bool withoutPictures, bool expand, uint32_t mask)
        : m_text(text), m_linkMode(linkMode), m_withoutPictures(withoutPictures), m_expand(expand), m_mask(mask)
    {
    }

    struct Font {
        IRKTextFontFamilyMan* font;
        RKString name;
    };
    struct Picture {
        RKString name;
        int32_t width = 0, height = 0;
        std::string hex; // empty: not rendered
    };

    std::string out;
    int32_t lastStyle = -1;

    void Put(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[256];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (n > 0)
            out.append(buffer, size_t(std::min(n, int(sizeof buffer) - 1)));
    }
    void Raw(const char* text) { out += text; }

    // Names inside groups: the characters RTF reads as syntax, escaped.
    void Name(const char* name)
    {
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c) {
            if (*c == '\\' || *c == '{' || *c == '}' || *c == ';' || *c >= 0x80)
                Put("\\'%02x", unsigned(*c));
            else
                out += char(*c);
        }
    }

    static int32_t Twips(int32_t units)
    {
        const int64_t dpi = std::max(RKRichText::GetPixelDensityY(), 1);
        const int64_t t = (int64_t(units) * 1440 + dpi / 2) / dpi;
        return int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
    }

    void AddFont(IRKTextFontFamilyMan* font, const RKString& name)
    {
        for (const Font& f : m_fonts)
            if (font ? f.font == font : (!f.font && f.name.EqualsNoCase(name)))
                return;
        m_fonts.push_back({font, name});
    }
    int32_t FontIndex(const RichStyle& s) const
    {
        IRKTextFontFamilyMan* font = nullptr;
        s.GetFont(font);
        RKString name;
        s.GetFontName(name);
        for (size_t i = 0; i < m_fonts.size(); ++i)
            if (font ? m_fonts[i].font == font : (!m_fonts[i].font && m_fonts[i].name.EqualsNoCase(name)))
                return int32_t(i);
        return int32_t(m_fonts.size()) - 1;
    }
    int32_t BulletFontIndex(IRKTextFontFamilyMan* font) const
    {
        for (size_t i = 0; i < m_fonts.size(); ++i)
            if (font && m_fonts[i].font == font)
                return int32_t(i);
        return int32_t(m_fonts.size()) - 1;
    }
    void AddColour(uint32_t c)
    {
        if (std::find(m_colours.begin(), m_colours.end(), c) == m_colours.end())
            m_colours.push_back(c);
    }
    int32_t ColourIndex(uint32_t c) const
    {
        auto it = std::find(m_colours.begin(), m_colours.end(), c);
        return it == m_colours.end() ? 0 : int32_t(it - m_colours.begin());
    }
    // Stylesheet position of a named style; -1 when it is none (or the default).
    int32_t SheetIndex(const RichStyle* s) const
    {
        for (int32_t i = 1; i < m_text.GetNamedStyleCount(); ++i)
            if (m_text.GetNamedStyle(i) == s)
                return i;
        return -1;
    }

    void FontTable(const RichStyle& s)
    {
        IRKTextFontFamilyMan* font = nullptr;
        if (s.GetFont(font)) {
            RKString name;
            s.GetFontName(name);
            AddFont(font, name);
        }
        bool on = false;
        const RKRichText::BulletInfo* bullet = nullptr;
        s.GetBullet(on);
        s.GetBulletInfo(bullet);
        if (on && bullet && bullet->GetFont()) {
            bool known = false;
            for (const Font& f : m_fonts)
                known = known || f.font == bullet->GetFont();
            if (!known)
                m_fonts.push_back({bullet->GetFont(), RKRichTextFonts::NameOf(bullet->GetFont())});
        }
    }
    void RunColours(const RichStyle& s, bool withBullet)
    {
        uint32_t c = 0;
        int32_t transparency = 255;
        RKPoint offset;
        s.GetColour(c);
        AddColour(c);
        s.GetBackground(c, transparency);
        if (transparency != 255)
            AddColour(c);
        s.GetShadow(c, transparency, offset);
        if (transparency != 255)
            AddColour(c);
        bool on = false;
        const RKRichText::BulletInfo* bullet = nullptr;
        s.GetBullet(on);
        s.GetBulletInfo(bullet);
        if (withBullet && on && bullet && bullet->GetColour() != -1)
            AddColour(uint32_t(bullet->GetColour()));
    }
    void SheetColours(const RichStyle& s)
    {
        uint32_t c = 0;
        int32_t transparency = 255;
        RKPoint offset;
        if (s.GetColour(c))
            AddColour(c);
        if (s.GetBackground(c, transparency) && transparency != 255)
            AddColour(c);
        if (s.GetShadow(c, transparency, offset) && transparency != 255)
            AddColour(c);
    }

    void Tables(RKRichText::Run* first)
    {
        for (int32_t i = 0; i < m_text.GetRunStyleCount(); ++i)
            FontTable(*m_text.GetRunStyle(i));
        for (int32_t i = 0; i < m_text.GetNamedStyleCount(); ++i)
            FontTable(*m_text.GetNamedStyle(i));
        AddColour(0);
        const RichStyle* root = first->style;
        for (int depth = 0; root->GetBasedOn() && depth < 256; ++depth)
            root = root->GetBasedOn();
        RunColours(*root, false);
        for (RKRichText::Run* r = m_text.GetFirstRun(); r; r = r->next)
            RunColours(*r->style, true);
        for (int32_t i = 0; i < m_text.GetNamedStyleCount(); ++i)
            SheetColours(*m_text.GetNamedStyle(i));
        // Pictures are loaded through the owner's graphics session; without
        // one they have no size and no bitmap.
        const RKInterfacePtr<IRKGfxSession> gfx = RichTextPictureSession(m_text);
        for (RKRichText::Run* r = m_text.GetFirstRun(); r; r = r->next) {
            bool on = false;
            const RKRichText::BulletInfo* bullet = nullptr;
            r->style->GetBullet(on);
            r->style->GetBulletInfo(bullet);
            if (!on || !bullet || bullet->GetKind() != RKRichText::BulletInfo::kPicture)
                continue;
            bool known = false;
            for (const Picture& p : m_pictures)
                known = known || p.name == bullet->GetText();
            if (known)
                continue;
            // A picture that cannot be had keeps no size and no bitmap.
            Picture picture{bullet->GetText(), 0, 0, {}};
            if (!RichTextRenderPicture(picture.name, gfx.Get(), picture.width, picture.height, picture.hex))
                picture = Picture{bullet->GetText(), 0, 0, {}};
            m_pictures.push_back(picture);
        }
    }

    void Head()
    {
        Raw("{\\rtf1\\ansi\\deff0{\\fonttbl");
        for (size_t i = m_fonts.size(); i-- > 0;) {
            Put("{\\f%" PRId32 " ", int32_t(i));
            Name(m_fonts[i].name);
            Raw(";}");
        }
        Raw("}{\\colortbl");
        for (uint32_t c : m_colours)
            Put("\\red%" PRIu32 "\\green%" PRIu32 "\\blue%" PRIu32 ";", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        Raw("}");
        Put("\\deftab%" PRId32, Twips(m_text.GetDefaultTabWidth()));
        if (m_text.GetNamedStyleCount() > 1) {
            Raw("{\\stylesheet");
            for (int32_t i = 1; i < m_text.GetNamedStyleCount(); ++i) {
                RichStyle* s = m_text.GetNamedStyle(i);
                const RichStyle* base = s->GetBasedOn();
                s->ClearBasedOn();
                Put("{\\s%" PRId32, i);
                Paragraph(*s, false, false);
                Character(*s, false);
                const int32_t j = SheetIndex(base);
                if (j >= 0 && j != i)
                    Put("\\sbasedon%" PRId32 " ", j);
                Raw(" ");
                Name(s->GetName());
                Raw(";}");
                s->SetBasedOn(base);
            }
            Raw("}");
        }
    }

    void Paragraph(const RichStyle& s, bool pard, bool pictures)
    {
        const uint32_t m = m_mask;
        if (pard) {
            Raw("\\pard");
            lastStyle = -1;
            const int32_t j = SheetIndex(s.GetBasedOn());
            if (s.GetBasedOn() && (m & RichStyle::kParaMask) == RichStyle::kParaMask && j >= 0) {
                Put(" \\s%" PRId32, j);
                lastStyle = j;
            }
        }
        int32_t v = 0;
        bool multiple = false;
        if ((m & RichStyle::kAlignment) && s.GetAlignment(v)) {
            static const char* const kAlign[] = {"\\ql", "\\qr", "\\qc", "\\qk0", "\\qd", "\\qj"};
            if (v >= 0 && v <= 5)
                Raw(kAlign[v]);
        }
        if ((m & RichStyle::kLineSpacing) && s.GetLineSpacing(v, multiple))
            Put("\\sl%" PRId32 "\\slmult%d", v, multiple ? 1 : 0);
        if ((m & RichStyle::kSpaceBefore) && s.GetSpaceBefore(v))
            Put("\\sb%" PRId32, v);
        if ((m & RichStyle::kSpaceAfter) && s.GetSpaceAfter(v))
            Put("\\sa%" PRId32, v);
        if ((m & RichStyle::kLeftIndent) && s.GetLeftIndent(v))
            Put("\\li%" PRId32, Twips(v));
        if ((m & RichStyle::kRightIndent) && s.GetRightIndent(v))
            Put("\\ri%" PRId32, Twips(v));
        if ((m & RichStyle::kFirstIndent) && s.GetFirstIndent(v))
            Put("\\fi%" PRId32, Twips(v));
        if (m & RichStyle::kTabs) {
            RKRichText::TabList tabs;
            s.GetTabs(tabs);
            static const char* const kKinds[] = {"", "\\tqr", "\\tqc", "\\tqdec"};
            for (const auto& t : tabs.Stops())
                if (t.kind >= 0 && t.kind <= 3)
                    Put("%s\\tx%" PRId32, kKinds[t.kind], Twips(t.position));
        }
        Raw(" ");
        bool on = false;
        const RKRichText::BulletInfo* b = nullptr;
        s.GetBullet(on);
        s.GetBulletInfo(b);
        if (!on || !b || !(m & RichStyle::kBulletOn))
            return;
        if (b->GetKind() == RKRichText::BulletInfo::kCharacter) {
            const int32_t f = BulletFontIndex(b->GetFont());
            const unsigned ch = b->GetText().IsEmpty() ? 0u : unsigned(uint8_t(b->GetText().GetAt(0)));
            Put("{\\pntext\\f%" PRId32 "\\'%X\\tab}{\\*\\pn\\pnlvlblt\\pnf%" PRId32, f, ch, f);
            if (b->GetColour() != -1)
                Put("\\pncf%" PRId32, ColourIndex(uint32_t(b->GetColour())));
            if (b->GetSize() / 2 != -1)
                Put("\\pnfs%" PRId32, b->GetSize() / 2);
            if (b->GetIndent() != 0)
                Put("\\pnindent%" PRId32, Twips(b->GetIndent()));
            if (b->GetTextPosition() != 0)
                Put("\\pnsp%" PRId32, Twips(b->GetIndent() - b->GetTextPosition()));
            Put("{\\pntxtb\\'%X}}", ch);
        } else if (b->GetKind() == RKRichText::BulletInfo::kPicture) {
            Raw("{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pibName}{\\sv ");
            for (const char* c = b->GetText().GetText(); *c; ++c) {
                if (*c == '\\')
                    Raw("\\'5c");
                else
                    out += *c;
            }
            Raw("}}{\\sp{\\sn fIsBullet}{\\sv 1}}");
            if (b->GetColour() != -1)
                Put("{\\sp{\\sn bulletColour}{\\sv %" PRId32 "}}", ColourIndex(uint32_t(b->GetColour())));
            Raw("}");
            for (const Picture& p : m_pictures)
                if (p.name == b->GetText() && !p.hex.empty()) {
                    Put("\\picw%" PRId32 "\\pich%" PRId32, p.width, p.height);
                    if (pictures && !m_withoutPictures) {
                        Put("\\dibitmap0\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes%" PRId32 " ",
                            2 * (p.width / 16) + 2);
                        out += p.hex;
                    }
                }
            Raw("}}");
        }
    }

    void Character(const RichStyle& s, bool plain)
    {
        const uint32_t m = m_mask;
        if (plain) {
            Raw("\\plain");
            const int32_t j = SheetIndex(s.GetBasedOn());
            if (s.GetBasedOn() && (m & 0xFFFF) == 0xFFFF && j >= 0 && j != lastStyle) {
                Put(" \\cs%" PRId32, j);
                lastStyle = j;
            }
        }
        bool on = false;
        if ((m & RichStyle::kBold) && s.GetBold(on) && on)
            Raw("\\b");
        if ((m & RichStyle::kItalic) && s.GetItalic(on) && on)
            Raw("\\i");
        int32_t v = 0;
        if ((m & RichStyle::kUnderline) && s.GetUnderline(v) && v >= 1 && v <= 3) {
            static const char* const kUnder[] = {"", "\\ul", "\\uld", "\\uldash"};
            Raw(kUnder[v]);
        }
        if ((m & RichStyle::kOutline) && s.GetOutline(on) && on)
            Raw("\\outl");
        uint32_t c = 0;
        if ((m & RichStyle::kColour) && s.GetColour(c) && ColourIndex(c) != 0)
            Put("\\cf%" PRId32, ColourIndex(c));
        int32_t transparency = 255;
        if ((m & RichStyle::kBackground) && s.GetBackground(c, transparency) && transparency < 255) {
            Put("\\cb%" PRId32, ColourIndex(c));
            if (transparency > 0)
                Put("\\bgtransp%" PRId32, transparency);
        }
        RKPoint offset;
        if ((m & RichStyle::kShadow) && s.GetShadow(c, transparency, offset) && transparency < 255) {
            Put("\\shad%" PRId32, ColourIndex(c));
            if (transparency > 0)
                Put("\\shadtransp%" PRId32, transparency);
            Put("\\shadoffx%" PRId32 "\\shadoffy%" PRId32, offset.x, offset.y);
        }
        IRKTextFontFamilyMan* font = nullptr;
        if ((m & RichStyle::kFont) && s.GetFont(font))
            Put("\\f%" PRId32, FontIndex(s));
        float points = 0;
        const bool sized = s.GetSizeFloat(points);
        if ((m & RichStyle::kSize) && sized)
            Put("\\fs%" PRId32, int32_t(points * 2));
        if ((m & RichStyle::kSubscript) && s.GetSubscript(on) && on)
            Put("\\dn%" PRId32, int32_t(points / 2));
        if ((m & RichStyle::kSuperscript) && s.GetSuperscript(on) && on)
            Put("\\up%" PRId32, int32_t(points / 2));
        if (m & RichStyle::kCharacterSpacing) {
            int32_t spacing = 100;
            s.GetCharacterSpacing(spacing);
            Put("\\quelospace%" PRId32, spacing);
        }
        if (!m_linkMode || !(m & RichStyle::kLinkIds)) {
            RKRichText::IdList ids;
            s.GetLinkIds(ids);
            for (int32_t id : ids.Ids())
                if (!(m_expand && id < 0))
                    Put("\\id%" PRId32, id);
        }
        RKString kerning;
        if ((m & RichStyle::kKerning) && s.GetKerning(kerning) && !kerning.IsEmpty()) {
            Raw("{\\quelokern");
            Name(kerning);
            Raw("}");
        }
        Raw(" ");
    }

    void Characters(const char16_t* text, int32_t count, bool pageBreak)
    {
        const uint32_t page = m_text.GetCodePage();
        for (int32_t i = 0; i < count; ++i) {
            const char16_t c = text[i];
            if (c == u'\n') {
                Raw(pageBreak ? "\\page" : "\\par");
            } else if (c == u'\\' || c == u'{' || c == u'}') {
                out += '\\';
                out += char(c);
            } else if (c < 128) {
                out += char(c);
            } else if (c < 256 && MapsToItsOwnByte(page, c)) {
                Put("\\'%02x", unsigned(c));
            } else {
                Put("\\u%u?", unsigned(c));
            }
        }
    }

    // Only a byte that reads back as the same character through the page.
    static bool MapsToItsOwnByte(uint32_t page, char16_t c)
    {
        char byte = 0;
        int replaced = 0;
        if (RKSysWideCharToMultiByte(page, &c, 1, &byte, 1, nullptr, &replaced) != 1 || replaced)
            return false;
        return uint8_t(byte) == c;
    }

    void Shown(const RKRichText::Run* r, int32_t from, int32_t to)
    {
        char* shown = m_text.GetRunDisplayText(r);
        // A marked run that shows no expression (a final paragraph mark in
        // the expression's style) is written as it stands.
        if (!shown) {
            Characters(r->text + from, to - from, r->pageBreak != 0);
            return;
        }
        std::u16string wide;
        const std::string bytes(shown);
        delete[] shown;
        for (char ch : bytes)
            wide += char16_t(uint8_t(ch));
        Characters(wide.data() + std::min<size_t>(size_t(from), wide.size()),
                   int32_t(std::max<int64_t>(0, std::min<int64_t>(to, int64_t(wide.size())) - from)), false);
    }

    std::vector<Font> m_fonts;
    std::vector<uint32_t> m_colours;
    std::vector<Picture> m_pictures;

private:
    RKRichText& m_text;
    bool m_linkMode, m_withoutPictures, m_expand;
    uint32_t m_mask;

public:
    bool Expand() const { return m_expand && !m_linkMode; }
};

}

int32_t RKRichText::WriteRTF(RKString& out, bool linkMode, bool withoutPictures, bool expand)
{
    RKRichTextSelection selection = Selection();
    if (!selection.IsValid())
        return 0;
    int32_t anchor = 0, a = 0, b = 0;
    selection.SaveSelectionState(&anchor, &a, &b, true);
    const int32_t count = GetTextLength() + 1;
    selection.SetAnchor(0);
    selection.ExtendSelection(count < 1 ? 0 : 2 * count - 1);
    const int32_t result = WriteSelectionRTF(out, linkMode, withoutPictures, expand, TextStyle::kAllAttributes);
    selection.RestoreSelectionState(anchor, a, b, true);
    return result;
}

int32_t RKRichText::WriteSelectionRTF(RKString& out, bool linkMode, bool withoutPictures, bool expand, uint32_t mask)
{
    RKRichTextSelection selection = Selection();
    if (!selection.IsValid())
        return 0;
    int32_t s = 0, e = 0;
    selection.GetSelection(&s, &e);
    int32_t startAt = 0, endAt = 0;
    Run* startRun = FindRun(s, &startAt);
    Run* endRun = FindRun(e, &endAt);
    if (!startRun)
        startRun = m_firstRun;
    RichTextRTFOut w(*this, linkMode, withoutPictures, expand, mask);
    w.Tables(startRun);
    w.Head();
    bool paragraphStart = true;
    Run* last = m_firstRun;
    while (last->next)
        last = last->next;
    for (Run* r = startRun; r; r = r->next) {
        if (paragraphStart)
            w.Paragraph(*r->style, true, true);
        w.Character(*r->style, true);
        int32_t from = 0, to = r->length;
        if (r == endRun)
            to = std::clamp((e - endAt + 1) / 2, 0, r->length);
        if (r == startRun)
            from = std::clamp((s - startAt) / 2, 0, to);
        bool shown = false;
        if (w.Expand()) {
            IdList ids;
            r->style->GetLinkIds(ids);
            for (int32_t id : ids.Ids())
                shown = shown || id < 0;
        }
        if (shown)
            w.Shown(r, from, to);
        else
            w.Characters(r->text + from, to - from, r->pageBreak != 0);
        paragraphStart = EndsWith(r, u'\n');
        if (r == endRun || !endRun)
            break;
    }
    if (endRun && endRun != last)
        w.Raw("\\par");
    w.Raw("}");
    out = RKString(w.out.data(), int32_t(w.out.size()));
    return 1;
}

void RKRichText::GetPlainText(std::u16string& out) const
{
    out.clear();
    for (Run* r = m_firstRun; r; r = r->next)
        out.append(r->text, size_t(r->length));
}

void RKRichText::GetPlainText(RKString& out) const
{
    std::u16string wide;
    GetPlainText(wide);
    const std::string bytes = RKSysUtf16ToAnsi(wide);
    out = RKString(bytes.data(), int32_t(bytes.size()));
}

void RKRichText::GetSelectedPlainText(std::u16string& out, bool asShown)
{
    out.clear();
    RKRichTextSelection selection = Selection();
    int32_t s = 0, e = 0;
    if (!selection.IsValid() || !selection.GetSelection(&s, &e))
        return;
    int64_t chars = 0;
    const int64_t first = s / 2, end = (int64_t(e) + 1) / 2; // characters [first, end)
    for (Run* r = m_firstRun; r; r = r->next) {
        const int64_t from = std::max<int64_t>(first - chars, 0);
        const int64_t to = std::min<int64_t>(end - chars, r->length);
        char* shown = asShown && to > from && IsExpressionRun(r) ? GetRunDisplayText(r) : nullptr;
        if (shown) {
            // The value in the expression's place, whole, and the run's
            // paragraph mark when the selection takes it.
            for (const char* p = shown; *p; ++p)
                out.push_back(char16_t(static_cast<unsigned char>(*p)));
            delete[] shown;
            if (to == r->length && r->text[r->length - 1] == u'\n')
                out.push_back(u'\n');
        } else if (to > from) {
            out.append(r->text + from, size_t(to - from));
        }
        chars += r->length;
        if (chars >= end)
            break;
    }
}

void RKRichText::GetSelectedPlainText(RKString& out, bool asShown)
{
    std::u16string wide;
    GetSelectedPlainText(wide, asShown);
    const std::string bytes = RKSysUtf16ToAnsi(wide);
    out = RKString(bytes.data(), int32_t(bytes.size()));
}

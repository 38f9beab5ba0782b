#include "PLXCommon/RichText/RKRichTextTextStyle.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

// Chains come from our own code, but a cycle must still end a walk.
constexpr int kRichTextChainLimit = 256;

uint32_t RichTextReadU32(RKFolderFile& file)
{
    uint8_t b[4];
    file.Read(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// A stored count, never more than the record's bytes could hold.
uint32_t RichTextCappedCount(RKFolderFile& file, uint32_t entrySize)
{
    uint32_t count = RichTextReadU32(file);
    uint32_t length = 0;
    file.GetDataLength(&length);
    return std::min(count, length / entrySize);
}

bool RichTextSameFont(const RKRichText::TextStyle& a, const RKRichText::TextStyle& b)
{
    IRKTextFontFamilyMan* fa = nullptr;
    IRKTextFontFamilyMan* fb = nullptr;
    a.GetFont(fa);
    b.GetFont(fb);
    if (fa != fb)
        return false;
    RKString na, nb;
    a.GetFontName(na);
    b.GetFontName(nb);
    return na == nb;
}

// Appends at out, never past end; out stays on the terminator.
__attribute__((format(printf, 3, 4))) void RichTextAppend(char*& out, char* end, const char* format, ...)
{
    const ptrdiff_t room = end - out;
    if (room <= 1)
        return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, size_t(room), format, args);
    va_end(args);
    if (n > 0)
        out += std::min<ptrdiff_t>(n, room - 1);
}

}

RKRichText::TextStyle::TextStyle(bool isDefault)
{
    if (!isDefault)
        return;
    name = "<default>";
    setMask = kAllAttributes;
    font = RKRichTextFonts::Default();
    fontName = RKRichTextFonts::NameOf(font.Get());
}

RKRichText::TextStyle::TextStyle(const TextStyle& other) : TextStyle(false)
{
    Assign(other);
}

const RKRichText::TextStyle* RKRichText::TextStyle::Find(uint32_t bit, const TextStyle* stop) const
{
    int depth = 0;
    for (const TextStyle* s = this; s && s != stop && depth < kRichTextChainLimit; s = s->basedOn, ++depth)
        if (s->setMask & bit)
            return s;
    return nullptr;
}

const RKRichText::TextStyle* RKRichText::TextStyle::Root(const TextStyle* stop) const
{
    const TextStyle* s = this;
    for (int depth = 0; s->basedOn && s->basedOn != stop && depth < kRichTextChainLimit; ++depth)
        s = s->basedOn;
    return s;
}

void RKRichText::TextStyle::Assign(const TextStyle& src)
{
    if (&src == this)
        return;
    setMask = 0;
    charFlags = 0;
    const TextStyle* named = nullptr;
    int depth = 0;
    for (const TextStyle* s = src.basedOn; s && depth < kRichTextChainLimit; s = s->basedOn, ++depth)
        if (!s->name.IsEmpty()) {
            named = s;
            break;
        }
    FlattenUpTo(src, named);
    basedOn = named ? named : src.basedOn;
    name = src.name;
    charset = src.charset;
}

void RKRichText::TextStyle::Flatten(const TextStyle& src)
{
    FlattenUpTo(src, nullptr);
}

void RKRichText::TextStyle::FlattenUpTo(const TextStyle& src, const TextStyle* stop)
{
    CopyCharAttributes(src, stop);
    CopyParaAttributes(src, stop);
    const TextStyle* root = src.Root(stop);
    basedOn = (root != &src && !root->name.IsEmpty()) ? root : nullptr;
}

void RKRichText::TextStyle::CopyCharAttributes(const TextStyle& src, const TextStyle* stop)
{
    const uint32_t carried = src.setMask & kCarried;
    setMask &= ~kCharMask;
    auto take = [&](uint32_t bit) -> const TextStyle& {
        const TextStyle* s = src.Find(bit, stop);
        if (s)
            setMask |= bit;
        return s ? *s : src;
    };
    auto flag = [&](uint32_t bit, uint32_t f) {
        const TextStyle& s = take(bit);
        charFlags = (charFlags & ~f) | (s.charFlags & f);
    };
    flag(kBold, kFlagBold);
    flag(kItalic, kFlagItalic);
    flag(kSubscript, kFlagSubscript);
    flag(kSuperscript, kFlagSuperscript);
    flag(kOutline, kFlagOutline);
    {
        const TextStyle& s = take(kUnderline);
        underline = s.underline;
        charFlags = (charFlags & ~kFlagUnderline) | (s.charFlags & kFlagUnderline);
    }
    {
        const TextStyle& s = take(kFont);
        font = s.font;
        fontName = s.fontName;
    }
    {
        const TextStyle& s = take(kSize);
        halfPoints = s.halfPoints;
        sizeFraction = s.sizeFraction;
    }
    colour = take(kColour).colour;
    {
        const TextStyle& s = take(kBackground);
        backColour = s.backColour;
        backTransparency = s.backTransparency;
    }
    {
        const TextStyle& s = take(kShadow);
        shadowColour = s.shadowColour;
        shadowTransparency = s.shadowTransparency;
        shadowOffset = s.shadowOffset;
    }
    scale = take(kScale).scale;
    kerning = take(kKerning).kerning;
    {
        const TextStyle* s = src.Find(kCharacterSpacing, stop);
        characterSpacing = s ? s->characterSpacing : 100;
        if (s)
            setMask |= kCharacterSpacing;
    }
    IdList ids;
    if (src.LinkIdsOf(ids, stop))
        setMask |= kLinkIds;
    linkIds = IdList();
    for (auto it = ids.Ids().rbegin(); it != ids.Ids().rend(); ++it)
        linkIds.Add(*it);
    setMask |= carried;
}

void RKRichText::TextStyle::CopyParaAttributes(const TextStyle& src, const TextStyle* stop)
{
    setMask &= ~kParaMask;
    auto take = [&](uint32_t bit) -> const TextStyle& {
        const TextStyle* s = src.Find(bit, stop);
        if (s)
            setMask |= bit;
        return s ? *s : src;
    };
    alignment = take(kAlignment).alignment;
    {
        const TextStyle& s = take(kLineSpacing);
        lineSpacing = s.lineSpacing;
        lineSpacingMultiple = s.lineSpacingMultiple;
    }
    leftIndent = take(kLeftIndent).leftIndent;
    rightIndent = take(kRightIndent).rightIndent;
    firstIndent = take(kFirstIndent).firstIndent;
    {
        const TextStyle& s = take(kBulletOn);
        charFlags = (charFlags & ~kFlagBullet) | (s.charFlags & kFlagBullet);
        bullet = s.bullet;
    }
    {
        const TextStyle& s = take(kTabs);
        if (&s.tabs != &tabs) {
            tabs.Clear();
            tabs.CopyFrom(s.tabs);
        }
    }
    spaceBefore = take(kSpaceBefore).spaceBefore;
    spaceAfter = take(kSpaceAfter).spaceAfter;
}

void RKRichText::TextStyle::Reset()
{
    setMask = 0;
    name.Empty();
}

void RKRichText::TextStyle::SetUnderline(int32_t kind)
{
    underline = kind;
    setMask |= kUnderline;
}

void RKRichText::TextStyle::SetPlain()
{
    charFlags &= ~(kFlagBold | kFlagItalic | kFlagUnderline | kFlagSubscript | kFlagSuperscript | kFlagOutline);
    underline = 0;
    setMask |= kBold | kItalic | kUnderline | kSubscript | kSuperscript | kOutline;
}

void RKRichText::TextStyle::SetFontByName(const char* fontNameText)
{
    RKInterfacePtr<IRKTextFontFamilyMan> found = RKRichTextFonts::Find(fontNameText);
    font = found ? found : RKRichTextFonts::Default();
    fontName = fontNameText ? fontNameText : "";
    setMask |= kFont;
}

void RKRichText::TextStyle::SetFont(IRKTextFontFamilyMan* newFont, const char* fontNameText)
{
    if (!newFont)
        return;
    font = newFont;
    fontName = (fontNameText && *fontNameText) ? fontNameText : RKRichTextFonts::NameOf(newFont);
    setMask |= kFont;
}

void RKRichText::TextStyle::SetSize(int32_t points)
{
    halfPoints = int32_t(std::clamp<int64_t>(int64_t(points) * 2, INT32_MIN, INT32_MAX));
    sizeFraction = 0;
    setMask |= kSize;
}

void RKRichText::TextStyle::SetSizeFloat(float points)
{
    float whole = 0;
    if (points == points) // NaN stays 0
        whole = std::clamp(float(int64_t(std::clamp(points, -1e9f, 1e9f))), -1e9f, 1e9f);
    halfPoints = int32_t(std::clamp<int64_t>(int64_t(whole) * 2, INT32_MIN, INT32_MAX));
    sizeFraction = (points == points) ? std::clamp(points, -1e9f, 1e9f) - whole : 0.0f;
    setMask |= kSize;
}

void RKRichText::TextStyle::SetScale(int32_t percent)
{
    scale = percent;
    setMask |= kScale;
}

void RKRichText::TextStyle::SetColour(uint32_t c)
{
    colour = c;
    setMask |= kColour;
}

void RKRichText::TextStyle::SetKerning(const char* tableName)
{
    kerning = tableName ? tableName : "";
    setMask |= kKerning;
}

void RKRichText::TextStyle::SetCharacterSpacing(int32_t value)
{
    characterSpacing = value;
    setMask |= kCharacterSpacing;
}

void RKRichText::TextStyle::SetBackground(uint32_t c, int32_t transparency)
{
    backColour = c;
    backTransparency = transparency;
    setMask |= kBackground;
}

void RKRichText::TextStyle::SetShadowColour(uint32_t c, int32_t transparency)
{
    shadowColour = c;
    shadowTransparency = transparency;
    setMask |= kShadow;
}

void RKRichText::TextStyle::SetShadow(uint32_t c, int32_t transparency, const RKPoint& offset)
{
    SetShadowColour(c, transparency);
    shadowOffset = offset;
}

void RKRichText::TextStyle::SetLinkIds(const IdList& ids)
{
    if (&ids != &linkIds)
        linkIds = ids;
    setMask |= kLinkIds;
}

void RKRichText::TextStyle::SetOwnLinkIdsOnly(bool on)
{
    setMask = on ? (setMask | kOwnLinkIdsOnly) : (setMask & ~kOwnLinkIdsOnly);
}

void RKRichText::TextStyle::SetAlignment(int32_t a)
{
    alignment = a;
    setMask |= kAlignment;
}

void RKRichText::TextStyle::SetLeftIndent(int32_t v)
{
    leftIndent = v;
    setMask |= kLeftIndent;
}

void RKRichText::TextStyle::SetRightIndent(int32_t v)
{
    rightIndent = v;
    setMask |= kRightIndent;
}

void RKRichText::TextStyle::SetFirstIndent(int32_t v)
{
    firstIndent = v;
    setMask |= kFirstIndent;
}

void RKRichText::TextStyle::SetSpaceBefore(int32_t v)
{
    spaceBefore = v;
    setMask |= kSpaceBefore;
}

void RKRichText::TextStyle::SetSpaceAfter(int32_t v)
{
    spaceAfter = v;
    setMask |= kSpaceAfter;
}

void RKRichText::TextStyle::SetLineSpacing(int32_t value, bool multiple)
{
    lineSpacing = value;
    lineSpacingMultiple = multiple ? 1 : 0;
    setMask |= kLineSpacing;
}

void RKRichText::TextStyle::SetTabs(const TabList& list)
{
    if (&list != &tabs) {
        tabs.Clear();
        tabs.CopyFrom(list);
    }
    setMask |= kTabs;
}

void RKRichText::TextStyle::SetBullet(bool on, const BulletInfo* info)
{
    charFlags = on ? (charFlags | kFlagBullet) : (charFlags & ~kFlagBullet);
    bullet = info;
    setMask |= kBulletOn;
}

bool RKRichText::TextStyle::GetUnderline(int32_t& kind) const
{
    const TextStyle* s = Find(kUnderline);
    kind = (s ? s : this)->underline;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetFont(IRKTextFontFamilyMan*& out) const
{
    const TextStyle* s = Find(kFont);
    out = (s ? s : this)->font.Get();
    return s != nullptr;
}

bool RKRichText::TextStyle::GetFontName(RKString& out) const
{
    const TextStyle* s = Find(kFont);
    const TextStyle& r = s ? *s : *this;
    // The stored name is kept even where no font of that name is here.
    if (!r.fontName.IsEmpty())
        out = r.fontName;
    else if (r.font)
        out = RKRichTextFonts::NameOf(r.font.Get());
    return s != nullptr;
}

bool RKRichText::TextStyle::GetSize(int32_t& points) const
{
    const TextStyle* s = Find(kSize);
    points = (s ? s : this)->halfPoints / 2;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetSizeFloat(float& points) const
{
    const TextStyle* s = Find(kSize);
    points = float((s ? s : this)->halfPoints / 2.0);
    return s != nullptr;
}

bool RKRichText::TextStyle::GetSizeFraction(float& fraction) const
{
    const TextStyle* s = Find(kSize);
    fraction = (s ? s : this)->sizeFraction;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetHalfPoints(int32_t& value) const
{
    const TextStyle* s = Find(kSize);
    value = (s ? s : this)->halfPoints;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetScale(int32_t& percent) const
{
    const TextStyle* s = Find(kScale);
    percent = (s ? s : this)->scale;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetColour(uint32_t& c) const
{
    const TextStyle* s = Find(kColour);
    c = (s ? s : this)->colour;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetBackground(uint32_t& c, int32_t& transparency) const
{
    const TextStyle* s = Find(kBackground);
    c = (s ? s : this)->backColour;
    transparency = (s ? s : this)->backTransparency;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetShadow(uint32_t& c, int32_t& transparency, RKPoint& offset) const
{
    const TextStyle* s = Find(kShadow);
    const TextStyle& r = s ? *s : *this;
    c = r.shadowColour;
    transparency = r.shadowTransparency;
    offset = r.shadowOffset;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetKerning(RKString& out) const
{
    const TextStyle* s = Find(kKerning);
    out = (s ? s : this)->kerning;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetCharacterSpacing(int32_t& value) const
{
    const TextStyle* s = Find(kCharacterSpacing);
    if (s)
        value = s->characterSpacing;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetAlignment(int32_t& a) const
{
    const TextStyle* s = Find(kAlignment);
    a = (s ? s : this)->alignment;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetLineSpacing(int32_t& value, bool& multiple) const
{
    const TextStyle* s = Find(kLineSpacing);
    value = (s ? s : this)->lineSpacing;
    multiple = (s ? s : this)->lineSpacingMultiple != 0;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetLeftIndent(int32_t& v) const
{
    const TextStyle* s = Find(kLeftIndent);
    v = (s ? s : this)->leftIndent;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetRightIndent(int32_t& v) const
{
    const TextStyle* s = Find(kRightIndent);
    v = (s ? s : this)->rightIndent;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetFirstIndent(int32_t& v) const
{
    const TextStyle* s = Find(kFirstIndent);
    v = (s ? s : this)->firstIndent;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetSpaceBefore(int32_t& v) const
{
    const TextStyle* s = Find(kSpaceBefore);
    v = (s ? s : this)->spaceBefore;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetSpaceAfter(int32_t& v) const
{
    const TextStyle* s = Find(kSpaceAfter);
    v = (s ? s : this)->spaceAfter;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetTabs(TabList& out) const
{
    const TextStyle* s = Find(kTabs);
    const TextStyle& r = s ? *s : *this;
    if (&r.tabs != &out) {
        out.Clear();
        out.CopyFrom(r.tabs);
    }
    return s != nullptr;
}

bool RKRichText::TextStyle::GetBullet(bool& on) const
{
    return GetFlag(kFlagBullet, kBulletOn, on);
}

bool RKRichText::TextStyle::GetBulletInfo(const BulletInfo*& info) const
{
    const TextStyle* s = Find(kBulletOn);
    info = (s ? s : this)->bullet;
    return s != nullptr;
}

bool RKRichText::TextStyle::GetLinkIds(IdList& out) const
{
    return LinkIdsOf(out, nullptr);
}

bool RKRichText::TextStyle::LinkIdsOf(IdList& out, const TextStyle* stop) const
{
    IdList result;
    bool set = false;
    if ((setMask & kLinkIds) && linkIds.IsEmpty()) {
        set = true;
    } else if (setMask & kOwnLinkIdsOnly) {
        set = true;
        result = linkIds;
    } else {
        int depth = 0;
        for (const TextStyle* s = this; s && s != stop && depth < kRichTextChainLimit; s = s->basedOn, ++depth)
            if (s->setMask & kLinkIds) {
                set = true;
                result.Union(s->linkIds);
            }
    }
    out = IdList();
    for (auto it = result.Ids().rbegin(); it != result.Ids().rend(); ++it)
        out.Add(*it);
    return set;
}

RKString RKRichText::TextStyle::GetStyleName() const
{
    int depth = 0;
    for (const TextStyle* s = this; s && depth < kRichTextChainLimit; s = s->basedOn, ++depth)
        if (!s->name.IsEmpty())
            return s->name;
    return Root()->name;
}

bool RKRichText::TextStyle::CharEquals(const TextStyle& other) const
{
    bool a = false, b = false;
    auto flagDiffers = [&](bool (TextStyle::*get)(bool&) const) {
        bool sa = (this->*get)(a), sb = (other.*get)(b);
        return sa && sb && a != b;
    };
    if (flagDiffers(&TextStyle::GetBold) || flagDiffers(&TextStyle::GetItalic))
        return false;
    int32_t ia = 0, ib = 0;
    if (GetUnderline(ia) && other.GetUnderline(ib) && ia != ib)
        return false;
    if (flagDiffers(&TextStyle::GetOutline) || flagDiffers(&TextStyle::GetSubscript) ||
        flagDiffers(&TextStyle::GetSuperscript))
        return false;
    if (GetSize(ia) && other.GetSize(ib) && ia != ib)
        return false;
    if (GetScale(ia) && other.GetScale(ib) && ia != ib)
        return false;
    if ((IsSet(kFont) || other.IsSet(kFont)) && !RichTextSameFont(*this, other))
        return false;
    uint32_t ca = 0, cb = 0;
    if (GetColour(ca) && other.GetColour(cb) && ca != cb)
        return false;
    if (GetBackground(ca, ia) && other.GetBackground(cb, ib) && (ca != cb || ia != ib))
        return false;
    RKPoint pa, pb;
    if (GetShadow(ca, ia, pa) && other.GetShadow(cb, ib, pb) && (ca != cb || ia != ib || pa.x != pb.x || pa.y != pb.y))
        return false;
    IdList la, lb;
    if (GetLinkIds(la) && other.GetLinkIds(lb) && la != lb)
        return false;
    RKString ka, kb;
    if (GetKerning(ka) && other.GetKerning(kb) && !ka.EqualsNoCase(kb))
        return false;
    if (GetCharacterSpacing(ia) && other.GetCharacterSpacing(ib) && ia != ib)
        return false;
    return true;
}

bool RKRichText::TextStyle::ParaEquals(const TextStyle& other) const
{
    int32_t a = 0, b = 0;
    bool ma = false, mb = false;
    if (GetAlignment(a) && other.GetAlignment(b) && a != b)
        return false;
    if (GetLineSpacing(a, ma) && other.GetLineSpacing(b, mb) && (a != b || ma != mb))
        return false;
    if (GetLeftIndent(a) && other.GetLeftIndent(b) && a != b)
        return false;
    if (GetRightIndent(a) && other.GetRightIndent(b) && a != b)
        return false;
    if (GetFirstIndent(a) && other.GetFirstIndent(b) && a != b)
        return false;
    TabList ta, tb;
    if (GetTabs(ta) && other.GetTabs(tb) && ta != tb)
        return false;
    if (GetBullet(ma) && other.GetBullet(mb) && ma != mb)
        return false;
    if (bullet != other.bullet)
        return false;
    if (!GetSpaceBefore(a) || !other.GetSpaceBefore(b) || a != b)
        return false;
    if (!GetSpaceAfter(a) || !other.GetSpaceAfter(b) || a != b)
        return false;
    return true;
}

bool RKRichText::TextStyle::operator==(const TextStyle& other) const
{
    return CharEquals(other) && ParaEquals(other) && basedOn == other.basedOn && name == other.name;
}

void RKRichText::TextStyle::KeepCommonChar(const TextStyle& other)
{
    auto drop = [&](uint32_t bit, bool differs) {
        if (IsSet(bit) && other.IsSet(bit) && differs)
            setMask &= ~bit;
    };
    bool a = false, b = false;
    auto flag = [&](uint32_t bit, bool (TextStyle::*get)(bool&) const) {
        (this->*get)(a);
        (other.*get)(b);
        drop(bit, a != b);
    };
    flag(kBold, &TextStyle::GetBold);
    flag(kItalic, &TextStyle::GetItalic);
    flag(kSubscript, &TextStyle::GetSubscript);
    flag(kSuperscript, &TextStyle::GetSuperscript);
    flag(kOutline, &TextStyle::GetOutline);
    int32_t ia = 0, ib = 0, ta = 0, tb = 0;
    GetUnderline(ia);
    other.GetUnderline(ib);
    drop(kUnderline, ia != ib);
    drop(kFont, !RichTextSameFont(*this, other));
    GetSize(ia);
    other.GetSize(ib);
    drop(kSize, ia != ib);
    GetScale(ia);
    other.GetScale(ib);
    drop(kScale, ia != ib);
    uint32_t ca = 0, cb = 0;
    GetColour(ca);
    other.GetColour(cb);
    drop(kColour, ca != cb);
    GetBackground(ca, ta);
    other.GetBackground(cb, tb);
    drop(kBackground, ca != cb || ta != tb);
    RKPoint pa, pb;
    GetShadow(ca, ta, pa);
    other.GetShadow(cb, tb, pb);
    drop(kShadow, ca != cb || ta != tb || pa.x != pb.x || pa.y != pb.y);
    RKString ka, kb;
    GetKerning(ka);
    other.GetKerning(kb);
    drop(kKerning, !(ka == kb));
    ia = ib = 100;
    GetCharacterSpacing(ia);
    other.GetCharacterSpacing(ib);
    drop(kCharacterSpacing, ia != ib);
    IdList la, lb;
    if (GetLinkIds(la) && other.GetLinkIds(lb) && la != lb) {
        setMask &= ~kLinkIds;
        linkIds.Union(lb);
    }
}

void RKRichText::TextStyle::KeepCommonPara(const TextStyle& other)
{
    auto drop = [&](uint32_t bit, bool differs) {
        if (IsSet(bit) && other.IsSet(bit) && differs)
            setMask &= ~bit;
    };
    int32_t a = 0, b = 0;
    bool ma = false, mb = false;
    GetAlignment(a);
    other.GetAlignment(b);
    drop(kAlignment, a != b);
    GetLineSpacing(a, ma);
    other.GetLineSpacing(b, mb);
    drop(kLineSpacing, a != b || ma != mb);
    GetLeftIndent(a);
    other.GetLeftIndent(b);
    drop(kLeftIndent, a != b);
    GetRightIndent(a);
    other.GetRightIndent(b);
    drop(kRightIndent, a != b);
    GetFirstIndent(a);
    other.GetFirstIndent(b);
    drop(kFirstIndent, a != b);
    TabList ta, tb;
    GetTabs(ta);
    other.GetTabs(tb);
    drop(kTabs, ta != tb);
    GetSpaceBefore(a);
    other.GetSpaceBefore(b);
    drop(kSpaceBefore, a != b);
    GetSpaceAfter(a);
    other.GetSpaceAfter(b);
    drop(kSpaceAfter, a != b);
}

void RKRichText::TextStyle::RemoveInherited()
{
    if (!basedOn)
        return;
    TextStyle parent;
    parent.Flatten(*basedOn);
    auto drop = [&](uint32_t bit, bool same) {
        // Only what the parent really sets is inherited.
        if ((setMask & bit) && (parent.setMask & bit) && same)
            setMask &= ~bit;
    };
    auto bothOn = [&](uint32_t f) { return (charFlags & f) && (parent.charFlags & f); };
    drop(kBold, bothOn(kFlagBold));
    drop(kItalic, bothOn(kFlagItalic));
    drop(kSubscript, bothOn(kFlagSubscript));
    drop(kSuperscript, bothOn(kFlagSuperscript));
    drop(kOutline, bothOn(kFlagOutline));
    drop(kUnderline, bothOn(kFlagUnderline) && underline == parent.underline);
    drop(kFont, font.Get() == parent.font.Get());
    drop(kSize, halfPoints == parent.halfPoints);
    drop(kColour, colour == parent.colour);
    drop(kBackground, backColour == parent.backColour && backTransparency == parent.backTransparency);
    drop(kShadow, shadowColour == parent.shadowColour && shadowTransparency == parent.shadowTransparency &&
                      shadowOffset.x == parent.shadowOffset.x && shadowOffset.y == parent.shadowOffset.y);
    drop(kKerning, kerning == parent.kerning);
    drop(kCharacterSpacing, characterSpacing == parent.characterSpacing);
    drop(kAlignment, alignment == parent.alignment);
    drop(kLineSpacing, lineSpacing == parent.lineSpacing);
    drop(kLeftIndent, leftIndent == parent.leftIndent);
    drop(kRightIndent, rightIndent == parent.rightIndent);
    drop(kFirstIndent, firstIndent == parent.firstIndent);
    drop(kSpaceBefore, spaceBefore == parent.spaceBefore);
    drop(kSpaceAfter, spaceAfter == parent.spaceAfter);
}

bool RKRichText::TextStyle::IsFullySpecified() const
{
    uint32_t all = 0;
    int depth = 0;
    for (const TextStyle* s = this; s && depth < kRichTextChainLimit; s = s->basedOn, ++depth)
        all |= s->setMask;
    return (all & kAllAttributes) == kAllAttributes;
}

bool RKRichText::TextStyle::IsPlain(bool& plain) const
{
    bool bold = false, italic = false, outline = false;
    const bool setBold = GetBold(bold), setItalic = GetItalic(italic), setOutline = GetOutline(outline);
    const TextStyle* u = Find(kUnderline);
    const bool legacyUnderline = ((u ? u : this)->charFlags & kFlagUnderline) != 0;
    plain = !bold && !italic && !legacyUnderline && !outline;
    return setBold && setItalic && u && setOutline;
}

void RKRichText::TextStyle::CompleteWithDefaults()
{
    auto unset = [&](uint32_t bit) { return (setMask & bit) == 0; };
    if (unset(kBold))
        charFlags &= ~kFlagBold;
    if (unset(kItalic))
        charFlags &= ~kFlagItalic;
    if (unset(kSubscript))
        charFlags &= ~kFlagSubscript;
    if (unset(kSuperscript))
        charFlags &= ~kFlagSuperscript;
    if (unset(kOutline))
        charFlags &= ~kFlagOutline;
    if (unset(kUnderline))
        underline = 0;
    if (unset(kFont))
        SetFontByName("Times New Roman");
    if (unset(kSize)) {
        halfPoints = 24;
        sizeFraction = 0;
    }
    if (unset(kColour))
        colour = 0;
    if (unset(kBackground)) {
        backColour = 0xFFFFFF;
        backTransparency = 255;
    }
    if (unset(kShadow)) {
        shadowColour = 0x969696;
        shadowTransparency = 255;
        shadowOffset = RKPoint(3, 3);
    }
    if (unset(kKerning))
        kerning.Empty();
    if (unset(kAlignment))
        alignment = 0;
    if (unset(kLineSpacing)) {
        lineSpacing = 240;
        lineSpacingMultiple = 1;
    }
    if (unset(kLeftIndent))
        leftIndent = 0;
    if (unset(kRightIndent))
        rightIndent = 0;
    if (unset(kFirstIndent))
        firstIndent = 0;
    if (unset(kSpaceBefore))
        spaceBefore = 0;
    if (unset(kSpaceAfter))
        spaceAfter = 0;
    setMask = kAllAttributes;
}

void RKRichText::TextStyle::Read(RKFolderFile& file)
{
    const uint32_t version = file.GetVersion();
    try {
        uint32_t mask = RichTextReadU32(file);
        if (version < kVersionCurrentMask)
            mask = (mask & 0x2FFF) | ((mask & 0x7FC000) << 2);
        setMask = mask;
        charFlags = RichTextReadU32(file);
        if (mask & kFont) {
            RKString stored;
            file.ReadString(stored);
            RKInterfacePtr<IRKTextFontFamilyMan> found = RKRichTextFonts::Find(stored);
            if (found)
                font = found;
            // A stand-in answers under its own name: the authored one is kept.
            if (!stored.IsEmpty() && (!found || !stored.EqualsNoCase(RKRichTextFonts::NameOf(found.Get()))))
                fontName = stored;
        }
        if (mask & kSize)
            halfPoints = int32_t(RichTextReadU32(file));
        if (mask & kColour)
            colour = RichTextReadU32(file);
        if (mask & kBackground)
            backColour = RichTextReadU32(file);
        if (mask & kShadow)
            shadowColour = RichTextReadU32(file);
        if (mask & kLinkIds) {
            const uint32_t n = RichTextCappedCount(file, 4);
            for (uint32_t i = 0; i < n; ++i)
                linkIds.Add(int32_t(RichTextReadU32(file)));
        }
        if (mask & kAlignment)
            alignment = int32_t(RichTextReadU32(file));
        if (mask & kLineSpacing)
            lineSpacing = int32_t(RichTextReadU32(file));
        if (mask & kFirstIndent)
            firstIndent = int32_t(RichTextReadU32(file));
        if (mask & kLeftIndent)
            leftIndent = int32_t(RichTextReadU32(file));
        if (mask & kRightIndent)
            rightIndent = int32_t(RichTextReadU32(file));
        if (mask & kTabs) {
            const uint32_t n = RichTextCappedCount(file, 8);
            for (uint32_t i = 0; i < n; ++i) {
                const int32_t kind = int32_t(RichTextReadU32(file));
                tabs.Add(kind, int32_t(RichTextReadU32(file)));
            }
        }
        if (version >= kVersionUnderline)
            underline = (mask & kUnderline) ? int32_t(RichTextReadU32(file)) : 0;
        if (version >= kVersionTransparency) {
            if (mask & kBackground)
                backTransparency = int32_t(RichTextReadU32(file));
            if (mask & kShadow)
                shadowTransparency = int32_t(RichTextReadU32(file));
        }
        if (version >= kVersionKerning) {
            if (mask & kKerning)
                file.ReadString(kerning);
            if (mask & kCharacterSpacing)
                characterSpacing = int32_t(RichTextReadU32(file));
        }
    } catch (const RKFileNonFatalException&) {
        RKTRACE("text style record ends early; the fields read are kept\n");
    }
}

void RKRichText::TextStyle::Dump(char*& out, char* end) const
{
    if (!out || out >= end)
        return;
    auto put = [&](const char* format, auto... values) { RichTextAppend(out, end, format, values...); };
    auto rgb = [&](uint32_t c) { put("%02X%02X%02X ", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    put("%08X: ", uint32_t(reinterpret_cast<uintptr_t>(this)));
    RKString fontText;
    GetFontName(fontText);
    put("%15s ", fontText.GetText());
    int32_t points = 0;
    GetSize(points);
    put("%2d ", points);
    bool bold = false, italic = false, sub = false, super = false;
    int32_t kind = 0;
    GetBold(bold);
    GetItalic(italic);
    GetUnderline(kind);
    GetSubscript(sub);
    GetSuperscript(super);
    put("%c%c%c%c%c ", bold ? 'B' : '_', italic ? 'I' : '_', kind != 0 ? 'U' : '_', sub ? '-' : '_', super ? '+' : '_');
    uint32_t c = 0;
    GetColour(c);
    rgb(c);
    int32_t transparency = 0;
    GetBackground(c, transparency);
    if (transparency != 0)
        put("%s", "Trans  ");
    else
        rgb(c);
    RKPoint offset;
    if (GetShadow(c, transparency, offset))
        rgb(c);
    else
        put("%s", "None   ");
    int32_t align = 0;
    GetAlignment(align);
    static const char* const kAlignLetters[] = {"L ", "R ", "C ", "", "", "J "};
    if (align >= 0 && align <= 5)
        put("%s", kAlignLetters[align]);
    int32_t spacing = 0;
    bool multiple = false, bulletOn = false;
    GetLineSpacing(spacing, multiple);
    GetBullet(bulletOn);
    // %g by hand: the C locale's point whatever the process's locale.
    char number[32];
    auto done = std::to_chars(number, number + sizeof number - 1, spacing / 1024.0, std::chars_format::general, 6);
    *done.ptr = 0;
    put("%3s %c ", number, bulletOn ? '*' : '_');
    int32_t left = 0, right = 0, first = 0;
    GetLeftIndent(left);
    GetRightIndent(right);
    GetFirstIndent(first);
    put("L%2" PRId32 "R%2" PRId32 "I%2" PRId32 " ", left, right, first);
    TabList stops;
    GetTabs(stops);
    static const char kTabLetters[] = {'L', 'R', 'C', 'D'};
    for (const TabList::Stop& s : stops.Stops())
        if (s.kind >= 0 && s.kind <= 3)
            put("[%c%2" PRId32 "]", kTabLetters[s.kind], s.position);
    IdList ids;
    GetLinkIds(ids);
    for (int32_t id : ids.Ids())
        put("#%2" PRId32 "]", id);
    put("%s", "\n");
}

#pragma once
// The one style record of rich text: character and paragraph attributes,
// each guarded by a bit of the set-mask, inherited along the based-on chain
// for every attribute the style does not set itself.
#include <cstddef>
#include <cstdint>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextFonts.h"
#include "PLXCommon/RichText/RKRichTextIdList.h"
#include "PLXCommon/RichText/RKRichTextTabList.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKString.h"

class RKFolderFile;

class RKRichText::TextStyle {
public:
    // Set-mask bits.
    static constexpr uint32_t kBold = 0x1, kItalic = 0x2, kUnderline = 0x4, kSubscript = 0x8, kSuperscript = 0x10,
                              kFont = 0x20, kSize = 0x40, kColour = 0x80, kBackground = 0x100, kShadow = 0x200,
                              kLinkIds = 0x400, kScale = 0x800, kOutline = 0x1000, kKerning = 0x2000,
                              kCharacterSpacing = 0x4000, kCarried = 0x8000;
    static constexpr uint32_t kAlignment = 0x10000, kLineSpacing = 0x20000, kLeftIndent = 0x40000,
                              kRightIndent = 0x80000, kFirstIndent = 0x100000, kBulletOn = 0x200000,
                              kTabs = 0x400000, kSpaceBefore = 0x800000, kSpaceAfter = 0x1000000;
    static constexpr uint32_t kCharMask = 0xFFFF, kParaMask = 0x1FF0000, kAllAttributes = 0x1FFFFFF;
    static constexpr uint32_t kOwnLinkIdsOnly = 0x10000000;
    // charFlags bits.
    static constexpr uint32_t kFlagBold = 0x1, kFlagItalic = 0x2, kFlagUnderline = 0x4, kFlagSubscript = 0x8,
                              kFlagSuperscript = 0x10, kFlagOutline = 0x1000, kFlagBullet = 0x200000;
    // Record versions that add fields.
    static constexpr uint32_t kVersionUnderline = 0x5000041, kVersionTransparency = 0x5000043,
                              kVersionCurrentMask = 0x5000051, kVersionKerning = 0x5000052;

    explicit TextStyle(bool isDefault = false);
    TextStyle(const TextStyle& other);
    TextStyle& operator=(const TextStyle& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    void Assign(const TextStyle& src);
    void Flatten(const TextStyle& src);
    void CopyCharAttributes(const TextStyle& src) { CopyCharAttributes(src, nullptr); }
    void CopyParaAttributes(const TextStyle& src) { CopyParaAttributes(src, nullptr); }
    void Reset();
    void ClearCharAttributes() { setMask &= ~kCharMask; }
    void ClearParaAttributes() { setMask &= ~kParaMask; }
    void ClearLinkIds() { setMask &= ~kLinkIds; }
    void SetBasedOn(const TextStyle* style) { basedOn = style; }
    void ClearBasedOn() { basedOn = nullptr; }
    const TextStyle* GetBasedOn() const { return basedOn; }

    void SetBold(bool on) { SetFlag(kFlagBold, kBold, on); }
    void SetItalic(bool on) { SetFlag(kFlagItalic, kItalic, on); }
    void SetSubscript(bool on) { SetFlag(kFlagSubscript, kSubscript, on); }
    void SetSuperscript(bool on) { SetFlag(kFlagSuperscript, kSuperscript, on); }
    void SetOutline(bool on) { SetFlag(kFlagOutline, kOutline, on); }
    void SetUnderline(int32_t kind);
    void SetPlain();
    void SetFontByName(const char* fontName);
    void SetFont(IRKTextFontFamilyMan* font, const char* fontName);
    void SetSize(int32_t points);
    void SetSizeFloat(float points);
    void SetScale(int32_t percent);
    void SetColour(uint32_t c);
    void SetKerning(const char* tableName);
    void SetCharacterSpacing(int32_t value);
    void SetBackground(uint32_t colour, int32_t transparency);
    void SetShadowColour(uint32_t colour, int32_t transparency);
    void SetShadow(uint32_t colour, int32_t transparency, const RKPoint& offset);
    void SetLinkIds(const IdList& ids);
    void SetOwnLinkIdsOnly(bool on);
    void SetAlignment(int32_t a);
    void SetLeftIndent(int32_t v);
    void SetRightIndent(int32_t v);
    void SetFirstIndent(int32_t v);
    void SetSpaceBefore(int32_t v);
    void SetSpaceAfter(int32_t v);
    void SetLineSpacing(int32_t value, bool multiple);
    void SetTabs(const TabList& list);
    void SetBullet(bool on, const BulletInfo* info);
    void SetCharset(int32_t value) { charset = value; }
    int32_t GetCharset() const { return charset; }
    void SetName(const char* text) { name = text; }
    const RKString& GetName() const { return name; }

    // Each resolves along the chain, writes the value and answers whether
    // the chain sets it.
    bool GetBold(bool& on) const { return GetFlag(kFlagBold, kBold, on); }
    bool GetItalic(bool& on) const { return GetFlag(kFlagItalic, kItalic, on); }
    bool GetOutline(bool& on) const { return GetFlag(kFlagOutline, kOutline, on); }
    bool GetSubscript(bool& on) const { return GetFlag(kFlagSubscript, kSubscript, on); }
    bool GetSuperscript(bool& on) const { return GetFlag(kFlagSuperscript, kSuperscript, on); }
    bool GetUnderline(int32_t& kind) const;
    bool GetFont(IRKTextFontFamilyMan*& font) const;
    bool GetFontName(RKString& out) const;
    bool GetSize(int32_t& points) const;
    bool GetSizeFloat(float& points) const;
    bool GetSizeFraction(float& fraction) const;
    bool GetHalfPoints(int32_t& value) const;
    bool GetScale(int32_t& percent) const;
    bool GetColour(uint32_t& c) const;
    bool GetBackground(uint32_t& colour, int32_t& transparency) const;
    bool GetShadow(uint32_t& colour, int32_t& transparency, RKPoint& offset) const;
    bool GetKerning(RKString& out) const;
    bool GetCharacterSpacing(int32_t& value) const; // writes only when set
    bool GetAlignment(int32_t& a) const;
    bool GetLineSpacing(int32_t& value, bool& multiple) const;
    bool GetLeftIndent(int32_t& v) const;
    bool GetRightIndent(int32_t& v) const;
    bool GetFirstIndent(int32_t& v) const;
    bool GetSpaceBefore(int32_t& v) const;
    bool GetSpaceAfter(int32_t& v) const;
    bool GetTabs(TabList& out) const;
    bool GetBullet(bool& on) const;
    bool GetBulletInfo(const BulletInfo*& info) const;
    bool GetLinkIds(IdList& out) const;
    RKString GetStyleName() const;

    bool operator==(const TextStyle& other) const;
    bool operator!=(const TextStyle& other) const { return !(*this == other); }
    bool CharEquals(const TextStyle& other) const;
    bool ParaEquals(const TextStyle& other) const;
    void KeepCommon(const TextStyle& other)
    {
        KeepCommonChar(other);
        KeepCommonPara(other);
    }
    void KeepCommonChar(const TextStyle& other);
    void KeepCommonPara(const TextStyle& other);
    void RemoveInherited();
    bool IsFullySpecified() const;
    bool IsPlain(bool& plain) const;
    void CompleteWithDefaults();

    // The stored form of publication records, by the stream's version.
    void Read(RKFolderFile& file);
    // One line describing the style, at out (never past end, which stays
    // terminated); out moves to the terminator.
    void Dump(char*& out, char* end) const;

    RKString name;
    uint32_t setMask = 0;
    uint32_t charFlags = 0;
    int32_t halfPoints = 24;
    float sizeFraction = 0;
    int32_t scale = 100;
    int32_t underline = 0;
    uint32_t colour = 0;
    uint32_t backColour = 0xFFFFFF;
    uint32_t shadowColour = 0x969696;
    IdList linkIds;
    int32_t alignment = 0;
    int32_t lineSpacing = 240;
    uint8_t lineSpacingMultiple = 1;
    int32_t leftIndent = 0;
    int32_t rightIndent = 0;
    int32_t firstIndent = 0;
    int32_t spaceBefore = 0;
    int32_t spaceAfter = 0;
    TabList tabs;
    const TextStyle* basedOn = nullptr;
    RKInterfacePtr<IRKTextFontFamilyMan> font;
    RKString fontName;
    const BulletInfo* bullet = nullptr;
    int32_t backTransparency = 255;
    int32_t shadowTransparency = 255;
    RKPoint shadowOffset{3, 3};
    RKString kerning;
    int32_t characterSpacing = 100;
    int32_t charset = 0;

private:
    // The first style of the chain, from this one, that sets bit, stopping
    // before stop; null when none does.
    const TextStyle* Find(uint32_t bit, const TextStyle* stop = nullptr) const;
    const TextStyle& Resolve(uint32_t bit, const TextStyle* stop = nullptr) const
    {
        const TextStyle* s = Find(bit, stop);
        return s ? *s : *this;
    }
    const TextStyle* Root(const TextStyle* stop = nullptr) const;
    bool IsSet(uint32_t bit) const { return Find(bit) != nullptr; }
    void SetFlag(uint32_t flag, uint32_t bit, bool on)
    {
        charFlags = on ? (charFlags | flag) : (charFlags & ~flag);
        setMask |= bit;
    }
    bool GetFlag(uint32_t flag, uint32_t bit, bool& on) const
    {
        const TextStyle* s = Find(bit);
        on = ((s ? s : this)->charFlags & flag) != 0;
        return s != nullptr;
    }
    bool LinkIdsOf(IdList& out, const TextStyle* stop) const;
    void CopyCharAttributes(const TextStyle& src, const TextStyle* stop);
    void CopyParaAttributes(const TextStyle& src, const TextStyle* stop);
    void FlattenUpTo(const TextStyle& src, const TextStyle* stop);

};

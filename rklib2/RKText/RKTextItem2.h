#pragma once
// One run of characters sharing one set of attributes, measured in font
// units through its font's text transform, rendered once into an 8-bit alpha
// mask and drawn through its fills. Derived run kinds (GDI runs, bullets,
// variable items) reuse it.
#include <cstdint>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKVector/IRKVectorProperties.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKText/RKTextRenderInfo.h"
#include "rklib2/RKText/RKTextStyleSource.h"
#include "rklib2/RKUtil2/IRKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKAlphaSurface;
class IRKTextKern;
class IRKTextTransform;
class IRKTextParagraphItem;
class IRKPaginatedText;
class IRKVectorPenProperties2;
struct RKTextKernTable;

class RKTextItem2 : public RKUnknown, public virtual IRKTextItem2, public RKTextStyleSource {
public:
    RKTextItem2();
    // The copy used by derived kinds: attributes and text, spacing reset.
    explicit RKTextItem2(IRKTextItem2* source);
    // The clone: attributes, and the text when asked.
    RKTextItem2(IRKTextItem2* source, bool withText);
    ~RKTextItem2() override;
    RKTextItem2(const RKTextItem2&) = delete;
    RKTextItem2& operator=(const RKTextItem2&) = delete;

    // The class table's creator.
    static IRKUnknown* Create(void* argument);
    bool QueryInterface(RKREFIID iid, void** out) override;

    // ---- IRKTextItem2 ----
    void SetText(const char* text) override;
    void SetTextW(const char16_t* text) override;
    int32_t GetLength() override { return m_count; }
    const char* GetText() override;
    void SetFont(IRKTextFont* font) override;
    void GetFont(RKInterfacePtr<IRKTextFont>& out) override { out = m_font; }
    void SetPointSize(const float* points) override;
    float GetPointSize() override { return m_pointSize; }
    void SetScale(float scale) override;
    float GetScale() override { return m_scale; }
    IRKAlphaSurface* GetMaskSurface() override;
    RKPoint GetMaskOrigin() override { return m_maskOrigin; }
    void SetTextFill(IRKGfxFill* fill) override { m_textFill = fill; }
    void GetTextFill(RKInterfacePtr<IRKGfxFill>& out) override { out = m_textFill; }
    void SetBackgroundFill(IRKGfxFill* fill) override { m_backgroundFill = fill; }
    void GetBackgroundFill(RKInterfacePtr<IRKGfxFill>& out) override { out = m_backgroundFill; }
    void SetShadowFill(IRKGfxFill* fill) override { m_shadowFill = fill; }
    void SetShadowOffset(const RKPoint* offset) override { m_shadowOffset = *offset; }
    void GetShadowFill(RKInterfacePtr<IRKGfxFill>& out) override { out = m_shadowFill; }
    void SetOffset(const float* x, const float* y) override { m_offset.Set(*x, *y); }
    void InvalidateFrom(int32_t position) override;
    bool IsPrepared() override { return m_prepared != 0; }
    void Prepare(float* penX, float penY, const RKRect& clip, const RKFloatRect& crop, RKNamedPolygonArray* exports,
                 float backgroundExtent, uint8_t partial) override;
    void PrepareTransformed(float* penX, float penY, const RKGfxTransformChain* chain, const RKRect& clip,
                            const RKFloatRect& crop, float backgroundExtent, uint8_t partial) override;
    void DrawBackground(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip) override;
    void DrawShadow(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip) override;
    void DrawText(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip) override;
    void SetResolution(const int32_t* dpi) override;
    int32_t GetResolution() override { return m_resolution; }
    bool UpdateFont(bool force) override;
    void Measure() override;
    float GetInkRect(RKRect& out) override;
    int32_t GetCharacterCount() override { return m_count + m_trailingSpaces + (m_tab ? 1 : 0); }
    void SetLetterSpacing(float spacing) override;
    void SetWordSpacing(float spacing) override;
    void SetWidthScale(const float* scale) override;
    float GetWidthScale() override { return m_widthScale; }
    void SetBold(const bool* bold) override;
    void SetItalic(const bool* italic) override;
    void SetOutline(const bool* outline) override;
    void SetKerning(bool kerning, const char* tableName) override;
    bool GetKerning(RKString& tableName) override;
    void SetTracking(int32_t percent) override { m_tracking = percent; }
    int32_t GetTracking() override { return m_tracking; }
    IRKTextItem2* HitTest(float x, int32_t* position, int32_t* offset, float* penX) override;
    int32_t GetTrailingSpaceCount() override { return m_trailingSpaces; }
    float GetSpaceWidth() override { return m_spaceWidth; }
    int32_t CountSpaces() override;
    float GetWidth() override;
    char16_t* NextToken(int32_t* position, const char16_t* delimiters) override;
    const char16_t* GetSpaceCharacter() override { return m_space; }
    int32_t FindBreak(float width, bool atWords) override;
    int32_t SplitHead(IRKTextItem2* target, float width, bool atWords, bool force) override;
    void TraceText(const char16_t* text) override;
    bool ContainsCharacter(char16_t character) override;
    float GetStyledInkWidth() override { return GetStyleExtra() + m_inkWidth; }
    float GetTextWidth() override { return m_textWidth; }
    float GetCharacterX(int32_t position) override;
    void Invalidate() override
    {
        m_measured = 0;
        m_prepared = 0;
    }
    void InvalidatePrepared() override { m_prepared = 0; }
    void SetLine(IRKLineItem2* line) override { m_line = line; }
    IRKLineItem2* GetLine() override { return m_line; }
    IRKTextItem2* GetNextInLine() override { return m_next; }
    IRKTextItem2* GetPreviousInLine() override { return m_previous; }
    IRKTextItem2* GetNext() override;
    IRKTextItem2* GetPrevious() override;
    void InsertBefore(IRKTextItem2* item) override;
    void InsertAfter(IRKTextItem2* item) override;
    void Unlink() override;
    void Truncate(int32_t position, bool adjustLine) override;
    void RemoveHead(int32_t position) override;
    bool MergeWith(IRKTextItem2* other) override;
    float GetAscent() override;
    float GetDescent() override;
    void MoveToLine(IRKLineItem2* line) override;
    bool CanBreak() override { return true; }
    void SetDocumentFlag(bool flag) override;
    bool GetDocumentFlag() override;
    int16_t GetBaselineMode() override { return m_baselineMode; }
    void SetBaselineMode(int16_t mode) override;
    bool HasSpaces() override;
    void ResetSpacing() override;
    float GetNominalStyledWidth() override { return GetStyleExtra() + m_nominalWidth; }
    float GetNominalWidth() override { return m_nominalWidth; }
    float GetNominalSpaceWidth() override { return m_nominalSpaceWidth; }
    bool HasTab() override { return m_tab != 0; }
    void SetTab(bool tab) override { m_tab = tab ? 1 : 0; }
    void SetTabWidth(float width) override { m_tabWidth = width; }
    float GetTabWidth() override { return m_tabWidth; }
    void SetUnderlinePen(IRKVectorPenProperties* pen) override;
    void SetUnderline(int32_t style) override;
    uint8_t GetRenderQuality() override { return m_renderQuality; }
    void SetRenderQuality(uint8_t quality) override { m_renderQuality = quality; }
    IRKTextItem2* Clone(bool withText) override;
    void SetCodePage(int32_t codePage) override { m_codePage = codePage; }

    // The largest mask side: the glyph target's sizes pass as 16 bits.
    static constexpr int32_t kMaxMaskSide = 32767;
    // And at most 64 MB of mask, whatever sizes a publication asks for.
    static constexpr int64_t kMaxMaskArea = int64_t(1) << 26;
    // A float as a pixel coordinate: truncated, NaN 0, saturated.
    static int32_t ToPixel(float value)
    {
        if (!(value == value))
            return 0;
        return value >= 1e9f ? 1000000000 : value <= -1e9f ? -1000000000 : int32_t(value);
    }

    // ---- own operations ----
    virtual void GetDocumentOffset(RKFloatPoint& out);
    virtual RKPoint RenderTransformed(RKPoint& out, float penX, float penY, const RKFloatRect& crop,
                                      float backgroundExtent);
    virtual void RenderAt(float x, float y);
    virtual void SetMaskArea(const RKRect& rect);
    virtual void PrepareMask();
    virtual void BuildBackgroundBox(const RKFloatPoint& offset, float penX, const RKFloatRect& crop,
                                    float backgroundExtent);
    virtual void GetBackgroundBox(RKFloatPoint corners[4], float penX, const RKFloatRect& crop,
                                  float backgroundExtent);
    virtual void SetBackgroundPolygon(const RKFloatPoint corners[4]);

    // The font's transform manager as a store of draw objects.
    static RKInterfacePtr<IRKDrawObjectMan> TransformManagerOf(IRKTextFont* font);
    // What lines use while filling: the width without the tab.
    float GetWidthWithoutTab();
    // Style snapshot values.
    void GetStyleValues(RKTextStyleValues& out) override;

    // Read by tests and derived kinds.
    const char16_t* GetCharacters() const { return m_chars.empty() ? nullptr : m_chars.data(); }
    const std::vector<int32_t>& GetCharacterPositions() const { return m_positions; }
    const std::vector<RKFloatPoint>& GetGlyphPositions() const { return m_glyphPositions; }
    IRKTextTransform* GetTransform() const { return m_transform.Get(); }
    float GetInkLeft() const { return m_inkLeft; }
    float GetInkTop() const { return m_inkTop; }
    float GetInkWidth() const { return m_inkWidth; }
    int32_t GetInkRight() const { return m_inkRight; }
    int32_t GetInkHeight() const { return m_inkHeight; }
    float GetSpacingTotal() const { return m_spacingTotal; }
    float GetExtraPerSpace() const { return m_extraPerSpace; }
    int16_t GetLetterSpacingUnits() const { return m_letterSpacing; }
    int16_t GetWordSpacingUnits() const { return m_wordSpacing; }
    RKFloatPoint GetOffset() const { return m_offset; }
    const RKFloatPoint& GetUnderlineStart() const { return m_underlineStart; }
    const RKFloatPoint& GetUnderlineEnd() const { return m_underlineEnd; }
    IRKPolygon* GetBackgroundPolygon() const { return m_backgroundPolygon.Get(); }
    int32_t GetUnderlineStyle() const { return m_underlineStyle; }
    IRKVectorPenProperties* GetUnderlinePen() const { return m_underlinePen.Get(); }
    bool IsMeasured() const { return m_measured != 0; }
    // How often the mask was rendered (a whole-pixel move renders nothing).
    int32_t GetRenderCount() const { return m_renderCount; }
    IRKAlphaSurface* GetMask() const { return m_mask.Get(); }
    // Takes the mask an item of the same characters, face and measures
    // rendered, with the key it was rendered for, so that a rebuilt paragraph
    // renders again only what changed. Answers whether it did.
    bool KeepRenderingOf(const RKTextItem2& old);
    // Whether, over the same mask, it paints what other paints.
    bool PaintsLike(const RKTextItem2& other) const
    {
        return m_textFill.Get() == other.m_textFill.Get() && m_shadowFill.Get() == other.m_shadowFill.Get() &&
               m_shadowOffset.x == other.m_shadowOffset.x && m_shadowOffset.y == other.m_shadowOffset.y;
    }

protected:
    // Copies the characters (zero-terminated) without the symbol mapping.
    void StoreCharacters(const char16_t* text, size_t count);
    void ClearText();
    void MakeSpaceCharacter();
    // 8-bit text of the item's code page to 16-bit units.
    std::u16string ConvertToWide(const char* bytes, int32_t count);
    int32_t ResolveCodePage(int32_t wanted);
    float GetStyleExtra();
    float GetUnderlineSpan();
    // Whether the run can measure at all: a loaded font, a size and a scale.
    bool CanMeasure();
    float MeasureCharacters(float box[4]);
    void PlaceGlyphs(float x, float y, RKNamedPolygonArray* exports);
    void RenderGlyphs(RKNamedPolygonArray* exports);
    void RenderUnderline(float thickness, RKNamedPolygonArray* exports);
    RKTextKernTable* FindKernTable();
    IRKPaginatedText* GetDocument();
    void AddToLineDirtyRect(float left, float right);
    // The mask's alpha interface, null without a mask.
    IRKAlphaSurface* GetMaskAlpha() const;
    static RKTextItem2* FromInterface(IRKTextItem2* item);
    void CopyCommon(RKTextItem2* source);

    IRKLineItem2* m_line = nullptr;
    RKTextItem2* m_next = nullptr;
    RKTextItem2* m_previous = nullptr;
    RKString m_narrowText;
    int32_t m_count = 0;
    std::vector<char16_t> m_chars; // zero-terminated when not empty
    char16_t m_space[2] = {0, 0};
    RKInterfacePtr<IRKTextFont> m_font;
    RKFloatPoint m_offset;
    float m_pointSize = 10.0f;
    float m_scale = 1.0f;
    float m_effectiveSize = 10.0f;
    float m_widthScale = 1.0f;
    int16_t m_letterSpacing = 0;
    int16_t m_wordSpacing = 0;
    uint8_t m_bold = 0;
    uint8_t m_italic = 0;
    uint8_t m_outline = 0;
    int16_t m_baselineMode = 0;
    int32_t m_resolution = 0;
    RKInterfacePtr<IRKGfxFill> m_textFill;
    RKInterfacePtr<IRKGfxFill> m_backgroundFill;
    RKInterfacePtr<IRKGfxFill> m_shadowFill;
    RKInterfacePtr<IRKPolygon> m_backgroundPolygon;
    RKInterfacePtr<IRKAlphaSurface> m_mask;
    RKPoint m_maskOrigin;
    uint8_t m_measured = 0;
    uint8_t m_prepared = 0;
    RKInterfacePtr<IRKTextTransform> m_transform;
    float m_inkLeft = 0.0f;
    float m_inkWidth = 0.0f;
    float m_inkTop = 0.0f;
    int32_t m_inkRight = 0;
    int32_t m_inkHeight = 0;
    float m_textWidth = 0.0f;
    int32_t m_trailingSpaces = 0;
    float m_spaceWidth = 0.0f;
    std::vector<int32_t> m_positions;
    std::vector<RKFloatPoint> m_glyphPositions;
    float m_spacingTotal = 0.0f;
    float m_extraPerSpace = 0.0f;
    uint8_t m_fontSynchronised = 0;
    RKTextRenderInfo m_renderInfo;
    float m_nominalWidth = 0.0f;
    float m_nominalWidthCopy = 0.0f;
    float m_nominalSpaceWidth = 0.0f;
    uint8_t m_tab = 0;
    float m_tabWidth = 0.0f;
    int32_t m_underlineStyle = 0;
    RKInterfacePtr<IRKVectorPenProperties> m_underlinePen;
    RKFloatPoint m_underlineStart;
    RKFloatPoint m_underlineEnd;
    RKPoint m_shadowOffset{3, 3};
    RKFloatPoint m_glyphOrigin;
    uint8_t m_partial = 0;
    uint8_t m_renderQuality = 4;
    int32_t m_codePage = 0;
    uint8_t m_kerning = 0;
    RKString m_kernTableName;
    int32_t m_tracking = 100;
    int32_t m_renderCount = 0;
};

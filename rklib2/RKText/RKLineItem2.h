#pragma once
// One laid-out line: the row's metrics, the width of its content, its
// alignment, the chain of its items, and its dirty span.
#include <cstdint>

#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/RKInvalidRect.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKPaginatedText;
class RKTextParagraphItem;

class RKLineItem2 : public RKUnknown, public virtual IRKLineItem2, public RKInvalidRect {
public:
    RKLineItem2() = default;
    ~RKLineItem2() override;
    RKLineItem2(const RKLineItem2&) = delete;
    RKLineItem2& operator=(const RKLineItem2&) = delete;

    // The line of an interface pointer, or null when it is another kind.
    static RKLineItem2* From(IRKLineItem2* line);

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetExtents(float ascent, float descent) override;
    float GetAscent() override { return m_ascent; }
    float GetDescent() override { return m_descent; }
    void GetSpacedExtents(float* above, float* below) override;
    float MeasureWidth(bool countTrailing) override;
    float GetAlignOffset() override { return m_alignOffset; }
    float GetStartX() override;
    void SetFlag(uint8_t flag) override { m_flag = flag; }
    bool Prepare(float x, float* y, const RKGfxTransformChain* chain, const RKRect* clip,
                 RKNamedPolygonArray* exports) override;
    void DrawText(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip) override;
    bool DrawSelection(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKRect* clip,
                       const RKRect* band, int32_t from, int32_t to, float x, float* y, int32_t* position,
                       float extraHeight) override;
    bool FillFromItems(IRKTextItem2** pending) override;
    void SetParagraph(IRKTextParagraphItem* paragraph) override;
    IRKTextParagraphItem* GetParagraph() override;
    IRKLineItem2* GetNextLine() override;
    IRKLineItem2* GetPreviousLine() override;
    IRKLineItem2* GetNextLineInText() override;
    IRKLineItem2* GetPreviousLineInText() override;
    IRKTextItem2* GetFirstItem() override { return m_firstItem; }
    void SetItems(IRKTextItem2* first) override;
    void InsertBefore(IRKLineItem2* line) override;
    void InsertAfter(IRKLineItem2* line) override;
    void Remove() override;
    IRKTextItem2* HitTest(const RKFloatPoint* point, int32_t* position, int32_t* index, float x, float* y,
                          bool lastParagraph, bool noFallThrough) override;
    void InvalidateParagraphArea() override;
    void IncludeExtents(float ascent, float descent) override;
    void MoveToParagraph(IRKTextParagraphItem* paragraph) override;
    void InvalidateLayout(bool remeasure) override;
    void RecomputeExtents() override;
    bool CollectDirtyRect(float x, float* y, RKFloatRect* out, const RKFloatRect* update) override;
    bool InvalidateRange(int32_t from, int32_t to, int32_t* position) override;
    void Align(bool justify) override;
    void MeasureContent() override;
    void SetContentWidth(float width) override { m_contentWidth = width; }
    float GetContentWidth() override { return m_contentWidth; }
    float GetFullWidth() override;
    float GetUnderlineOffset() override { return m_underlineOffset; }
    float GetUnderlineThickness() override { return m_underlineThickness; }
    int32_t GetRightExtent() override;
    void AddCharacterCount(int32_t count) override;
    int32_t GetCharacterCount() override { return m_characterCount; }

    // ---- the class's own ----
    // The nearest item from `from` backwards that has a break opportunity.
    virtual IRKTextItem2* FindBreakItem(IRKTextItem2* from);
    // Appends (or merges) the item after `last`; answers the line's new last item.
    virtual IRKTextItem2* AppendItem(IRKTextItem2* item, IRKTextItem2* last);
    virtual void UpdateUnderlineMetrics();
    // The head of the item that fits the room left, with the caller's reference.
    IRKTextItem2* SplitPending(IRKTextItem2* item, float* used, float* available, bool atWord);
    // Sets the width of the tab that ends the item standing at x.
    void PlaceTab(float x, IRKTextItem2* tabItem, IRKTextItem2* next, IRKTextItem2* pending);

    RKLineItem2* NextLine() const { return m_next; }
    RKLineItem2* PreviousLine() const { return m_previous; }
    RKTextParagraphItem* Paragraph() const { return m_paragraph; }
    float SpacedAscent() const { return m_spacedAscent; }
    float SpacedDescent() const { return m_spacedDescent; }
    float SpacedHeight() const { return m_spacedAscent + m_spacedDescent; }
    float GetLastItemAdjustment() const { return m_lastItemAdjustment; }
    IRKTextItem2* LastItem() const;
    // Marks the paragraph to be visited by the next draw as well.
    void AddDirtyRect(const RKFloatRect& rect) override;
    // Brings the spaced extents in line with the paragraph's line spacing and
    // answers how much the spaced height grew.
    float Respace();
    // Detaches the line's next link without releasing (the caller takes the reference).
    RKLineItem2* TakeNext();
    // The first item's reference moves to `item` (raw, reference passed).
    void ReplaceFirstItem(IRKTextItem2* item) { m_firstItem = item; }

private:
    RKPaginatedText* Document() const;
    bool UpdateLocked() const;
    // The paragraph's indent for this line (first or other lines).
    float LineIndent() const;
    // Nominal width, trailing spaces and tab of an item as filling counts them.
    static float Contribution(IRKTextItem2* item);
    void ResetItems();
    float HeightBefore() const;
    // Takes the item off the line and puts it in front of the pending chain.
    void PushBack(IRKTextItem2* item, IRKTextItem2** pending, float* running);
    // Appends a split-off head: the line's count and running width grow by it.
    void AppendHead(IRKTextItem2* head, IRKTextItem2** last, float* running, bool tabToStop);
    void SetParagraphAndGrow(RKTextParagraphItem* paragraph);

    float m_ascent = 0.0f;
    float m_descent = 0.0f;
    float m_spacedAscent = 0.0f;
    float m_spacedDescent = 0.0f;
    uint8_t m_flag = 0;
    float m_alignOffset = 0.0f;
    RKTextParagraphItem* m_paragraph = nullptr;
    RKLineItem2* m_previous = nullptr;
    RKLineItem2* m_next = nullptr; // counted
    IRKTextItem2* m_firstItem = nullptr; // counted
    float m_contentWidth = 0.0f;
    float m_lastItemAdjustment = 0.0f;
    uint8_t m_filling = 0;
    float m_underlineOffset = 0.0f;
    float m_underlineThickness = 0.0f;
    int32_t m_characterCount = 0;
};

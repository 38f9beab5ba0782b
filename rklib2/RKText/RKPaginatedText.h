#pragma once
// The text document: owns the paragraph chain, makes paragraphs, lines and
// items, keeps the page geometry, scroll position, caret and selection,
// flows items into lines, runs the draw passes and collects dirty areas.
#include <cstdint>
#include <vector>

#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/RKInvalidRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKLineItem2;
class RKTextParagraphItem;

class RKPaginatedText : public RKUnknown, public virtual IRKPaginatedText, public RKInvalidRect {
public:
    explicit RKPaginatedText(IRKTextFontMan* fontManager);
    ~RKPaginatedText() override;
    RKPaginatedText(const RKPaginatedText&) = delete;
    RKPaginatedText& operator=(const RKPaginatedText&) = delete;

    // The class table's creator: the argument must be the font manager.
    static IRKUnknown* Create(void* argument);
    static RKPaginatedText* From(IRKPaginatedText* document);

    bool QueryInterface(RKREFIID iid, void** out) override;

    IRKTextParagraphItem* CreateParagraph() override;
    IRKLineItem2* CreateLine() override;
    IRKTextItem2* CreateTextItem(IRKTextItem2* source, bool withText, bool gdi) override;
    IRKBulletItem* CreateBullet() override;
    IRKVariableItem* CreateVariableItem(IRKTextItem2* source, bool withText, bool gdi) override;
    IRKNumberedBulletItem* CreateNumberedBullet() override;
    IRKGraphicalBulletItem* CreateGraphicalBullet() override;
    void Reserved(int32_t) override {}
    void Prepare(const RKGfxTransformChain* chain, const RKRect& frame, int32_t flags) override;
    void DrawContent(IRKGfxDrawTarget* target, IRKPolygon* clipOutline, const RKGfxTransformChain* chain,
                     const RKRect& update) override;
    bool DrawSelection(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKRect& update,
                       const RKRect& frame) override;
    bool DrawMarks(IRKGfxDrawTarget* target, const RKRect& frame, const RKGfxTransformChain* chain,
                   const RKRect& update) override;
    float GetWrapWidth() override { return m_extent.x; }
    float GetTextHeight() override;
    RKFloatPoint GetExtent() override { return m_extent; }
    void SetWrapWidth(const float* width) override { m_extent.x = *width; }
    void SetVerticalExtent(const float* extent) override { m_extent.y = *extent; }
    int32_t GetHorizontalMargins() override { return m_marginLeft + m_marginRight; }
    void SetReferencePoint(RKFloatPoint point) override { m_referencePoint = point; }
    RKFloatPoint GetReferencePoint() override { return m_referencePoint; }
    void InvalidateAll() override;
    void AddVerticalExtent(const float* delta) override { m_extent.y += *delta; }
    float GetVerticalExtent() override { return m_extent.y; }
    void SetVerticalAlignment(int16_t alignment) override;
    void ClearParagraphs() override;
    IRKTextParagraphItem* GetFirstParagraph() override;
    void SetFirstParagraph(IRKTextParagraphItem* paragraph) override;
    IRKTextItem2* HitTest(RKTextHitTest* hit) override;
    IRKTextItem2* FindItemAtPosition(int32_t position, int32_t* itemStart) override;
    IRKVariableItem* FindVariableItem(int32_t id) override;
    IRKTextFontMan* GetFontManager() override;
    int32_t GetParagraphCount(bool nonEmptyOnly) override;
    void SetScrollPosition(RKFloatPoint position) override;
    RKFloatPoint GetScrollPosition() override { return m_scrollOffset; }
    bool GetLineExtent(int32_t index, float* top, float* height) override;
    void GetParagraphExtent(int32_t index, float* top, float* height) override;
    float GetParagraphAscent(int32_t index) override;
    int32_t GetTopLineIndex(uint8_t* exact) override;
    void GetCaretRect(int32_t position, RKFloatRect* rect, bool zeroDescent, bool withWidth) override;
    bool ScrollUpLines(int32_t count) override;
    bool ScrollDownLines(int32_t count, float visibleHeight) override;
    bool ScrollToParagraphStart() override;
    bool ScrollToNextParagraph(float visibleHeight) override;
    bool PageUp(float visibleHeight) override;
    bool PageDown(float visibleHeight) override;
    bool ScrollIntoView(int32_t position, float visibleHeight, float visibleWidth) override;
    bool ScrollToLine(int32_t index, float visibleHeight) override;
    void SetDrawPartialLines(uint8_t draw) override { m_drawPartialLines = draw; }
    uint8_t GetDrawPartialLines() override { return m_drawPartialLines; }
    void SetParagraphPaging(uint8_t paging) override { m_paragraphPaging = paging; }
    uint8_t GetParagraphPaging() override { return m_paragraphPaging; }
    bool SetMargins(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t reservedWidth,
                    int32_t reservedHeight) override;
    void GetMargins(int32_t* left, int32_t* right, int32_t* top, int32_t* bottom) override;
    int32_t GetReservedWidth() override { return m_reservedWidth; }
    void SetCaret(int32_t position) override;
    void ExtendSelection(int32_t position) override;
    void ClearSelection() override;
    uint8_t GetSelection(int32_t* start, int32_t* end) override;
    uint8_t GetCaret(int32_t* position) override;
    uint8_t GetSelectionActiveEnd(int32_t* end) override;
    uint8_t HasSelection() override { return m_hasSelection; }
    void SaveSelection(int32_t* caret, int32_t* first, int32_t* second, bool keepUnlocked) override;
    void RestoreSelection(int32_t caret, int32_t first, int32_t second, bool keepUnlocked) override;
    bool IsSelectionLocked() override { return m_selectionLockCount != 0; }
    void LockSelection() override { ++m_selectionLockCount; }
    void UnlockSelection() override;
    void SetInsertionPoint(int32_t position) override;
    void ClearInsertionPoint() override { m_hasInsertionPoint = 0; }
    uint8_t GetInsertionPoint(int32_t* position) override;
    uint8_t HasInsertionPoint() override { return m_hasInsertionPoint; }
    void NumberBullets() override;
    IRKTextParagraphItem* RemoveEmptyLines(IRKTextItem2* first, IRKTextItem2* last) override;
    bool PullUp(IRKLineItem2* previous, IRKLineItem2* line) override;
    IRKTextItem2* FindItemAndOffset(IRKTextItem2** item, int32_t* position) override;
    IRKTextItem2* DeleteCharacters(IRKLineItem2** followingLine, IRKTextItem2* item, int32_t offset,
                                   int32_t count) override;
    void Refresh(bool full) override;
    void SetChanged(uint8_t changed) override { m_changed = changed; }
    uint8_t IsChanged() override { return m_changed; }
    void LayoutItems(IRKLineItem2* line, IRKTextItem2* pending, IRKLineItem2* following) override;
    bool GetUpdateRect(RKFloatRect* rect, const RKFloatRect& clip) override;
    bool InvalidateSelection(int32_t first, int32_t last) override;
    void SetUpdateLock(uint8_t lock) override { m_updateLock = lock; }
    uint8_t IsUpdateLocked() override { return m_updateLock; }
    void SetFrameRect(const RKRect& frame) override;
    void GetFrameRect(RKRect* frame) override { *frame = m_frameRect; }
    void UpdateVerticalAlignment() override;
    int32_t GetFrameWidth() override { return m_frameRect.right - m_frameRect.left; }
    void InvalidateHeight() override { m_heightValid = 0; }
    void SetFullWidthBackgrounds(uint8_t full) override { m_fullWidthBackgrounds = full; }
    void SetMarkColour(int32_t colour) override { m_markColour = colour; }
    int32_t GetCharacterCount() override;
    void SetUserValue(int32_t value) override { m_userValue = value; }
    int32_t GetUserValue() override { return m_userValue; }

    // ---- for paragraphs and lines ----
    // Answers the first line it did not change (null at the paragraph's end).
    RKLineItem2* Reflow(RKLineItem2* line);
    RKTextParagraphItem* FirstParagraph() const { return m_firstParagraph; }
    bool UpdateLocked() const { return m_updateLock != 0; }
    bool FullWidthBackgrounds() const { return m_fullWidthBackgrounds != 0; }
    const RKRect& FrameRect() const { return m_frameRect; }
    int32_t MarginLeft() const { return m_marginLeft; }
    int32_t MarginRight() const { return m_marginRight; }
    int32_t MarginTop() const { return m_marginTop; }
    RKFloatPoint ScrollOffset() const { return m_scrollOffset; }
    float VerticalOffset() const { return m_verticalOffset; }
    int32_t MarkColour() const { return m_markColour; }
    // The text origin every pass starts at.
    RKFloatPoint TextOrigin() const;
    // The head's reference moves to `paragraph` (raw, reference passed).
    void ReplaceFirstParagraph(RKTextParagraphItem* paragraph);

    // ---- the paragraph index, for paragraphs and lines ----
    // A paragraph's height moved by delta.
    void ParagraphHeightChanged(const RKTextParagraphItem* paragraph, float delta);
    // A paragraph's character count may have changed.
    void ParagraphCharactersChanged(const RKTextParagraphItem* paragraph);
    // The paragraph may have prepared runs or dirty marks: the next draw
    // visits it.
    void TouchParagraph(RKTextParagraphItem* paragraph);
    // A paragraph's top, the least left indent of those above and below it,
    // and the text's end (the last paragraph's bottom and space after);
    // false when the paragraph is not in the document's chain.
    bool ParagraphPlace(const RKTextParagraphItem* paragraph, float* top, float* leftAbove, float* leftBelow,
                        double* textEnd);
    // Stales the prepared runs of the paragraph and those below it as a
    // refresh does; false when the document cannot tell which those are
    // (the caller walks them).
    bool StalePreparedFrom(const RKTextParagraphItem* paragraph);

private:
    // Moves the scroll y when it differs: the old area, the new value, a refresh.
    bool StoreScrollY(float y);
    // The character offset and line x of a position's item (false without one).
    IRKTextItem2* ItemAt(int32_t position, int32_t* offset, float* xInLine);
    // Removes an emptied item unless the paragraph must keep it.
    void RemoveIfEmpty(IRKTextItem2* item);

    // Fills the line from the pending chain, growing new lines after it while
    // anything is left; answers the last line filled.
    RKLineItem2* FlowInto(RKLineItem2* line, IRKTextItem2** pending);

    // The paragraphs in order, their tops and character starts, summed as
    // far as asked; rebuilt after the chain, a spacing or an indent changed.
    // Typing then costs what changed and what is shown, not the whole text.
    struct ParagraphIndex {
        uint64_t stamp = 0;
        std::vector<RKTextParagraphItem*> order;
        std::vector<double> tops;     // valid below validTops
        size_t validTops = 0;
        double textEnd = 0.0;
        std::vector<float> leftAbove; // least left indent of those above
        std::vector<float> leftBelow; // and of those below
        std::vector<int64_t> starts;  // character starts, valid below validStarts
        size_t validStarts = 0;
        // Every paragraph that may hold prepared runs or dirty marks, unless
        // touchAll says to visit them all.
        std::vector<RKTextParagraphItem*> touched;
        bool touchAll = true;
    };
    bool IndexCurrent() const;
    void BuildIndex();
    // The paragraph's place, or -1 when it is not in the chain (the index
    // is current).
    int32_t IndexOf(const RKTextParagraphItem* paragraph) const;
    double TopAt(size_t index);
    int64_t StartAt(size_t index);

private:
    ParagraphIndex m_index;
    RKTextParagraphItem* m_firstParagraph = nullptr; // counted
    RKInterfacePtr<IRKTextFontMan> m_fontManager;
    RKFloatPoint m_referencePoint{0.0f, 0.0f};
    RKFloatPoint m_extent{0.0f, -1.0f};
    RKFloatPoint m_scrollOffset{0.0f, 0.0f};
    int16_t m_verticalAlignment = 0;
    float m_verticalOffset = 0.0f;
    int32_t m_marginLeft = 0;
    int32_t m_marginRight = 0;
    int32_t m_marginTop = 0;
    int32_t m_marginBottom = 0;
    int32_t m_reservedWidth = 0;
    int32_t m_reservedHeight = 0;
    uint8_t m_drawPartialLines = 1;
    uint8_t m_paragraphPaging = 0;
    uint8_t m_hasInsertionPoint = 0;
    int32_t m_insertionPoint = 0;
    uint8_t m_hasSelection = 0;
    int32_t m_anchorPosition = 0;
    int32_t m_selectionStart = 0;
    int32_t m_selectionEnd = 0;
    int32_t m_selectionLockCount = 0;
    uint8_t m_changed = 1;
    uint8_t m_updateLock = 0;
    RKRect m_frameRect{0, 0, -1, -1};
    uint8_t m_heightValid = 0;
    float m_cachedHeight = 0.0f;
    uint8_t m_fullWidthBackgrounds = 0;
    int32_t m_userValue = 0;
    int32_t m_markColour = 255;
};

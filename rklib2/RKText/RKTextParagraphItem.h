#pragma once
// One paragraph of a document: its chain of lines, its bullet, and its
// formatting (indents, spacing, line spacing, alignment, tab stops, marked
// ranges drawn with a wavy underline).
#include <cstdint>
#include <list>
#include <vector>

#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/RKInvalidRect.h"
#include "rklib2/RKText/RKTextTabManager.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKGfxDC;
class RKLineItem2;
class RKPaginatedText;

struct RKTextMarkedRangeNode {
    int32_t start = 0; // half characters from the paragraph's start
    int32_t count = 0; // characters
    RKTextMarkedRangeNode* next = nullptr;
};

class RKTextParagraphItem : public RKUnknown, public virtual IRKTextParagraphItem, public RKInvalidRect {
public:
    RKTextParagraphItem() = default;
    ~RKTextParagraphItem() override;
    RKTextParagraphItem(const RKTextParagraphItem&) = delete;
    RKTextParagraphItem& operator=(const RKTextParagraphItem&) = delete;

    static RKTextParagraphItem* From(IRKTextParagraphItem* paragraph);

    bool QueryInterface(RKREFIID iid, void** out) override;

    IRKPaginatedText* GetDocument() override;
    void SetDocument(IRKPaginatedText* document) override;
    int32_t GetLeftIndent() override { return m_leftIndent; }
    int32_t GetRightIndent() override { return m_rightIndent; }
    void SetIndents(int32_t left, int32_t right) override;
    void SetFirstLineIndent(int32_t indent) override;
    void SetHangingIndent(int32_t indent) override;
    void ClearLineIndent() override { m_lineIndent = 0; }
    int32_t GetFirstLineIndent() override { return m_indentFirstLine ? m_lineIndent : 0; }
    int32_t GetOtherLinesIndent() override { return m_indentFirstLine ? 0 : m_lineIndent; }
    void SetSpaceBefore(float space) override;
    void SetSpaceAfter(float space) override;
    float GetSpaceBefore() override { return m_spaceBefore; }
    float GetSpaceAfter() override { return m_spaceAfter; }
    void SetLineSpacing(int32_t value, int32_t divisor, bool multiple) override;
    bool Prepare(float x, float* y, const RKGfxTransformChain* chain, const RKRect& frame, int32_t flags) override;
    void DrawText(IRKGfxDrawTarget* target, IRKPolygon* clipOutline, const RKGfxTransformChain* chain,
                  const RKRect& update) override;
    bool DrawSelection(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKRect& update,
                       const RKRect& frame, int32_t first, int32_t last, float x, float* y, int32_t* count) override;
    bool DrawMarks(IRKGfxDrawTarget* target, const RKRect& frame, const RKGfxTransformChain* chain,
                   const RKRect& update, float x, float* y) override;
    IRKTextParagraphItem* GetNext() override;
    IRKTextParagraphItem* GetPrevious() override;
    void InsertBefore(IRKTextParagraphItem* paragraph) override;
    void InsertAfter(IRKTextParagraphItem* paragraph) override;
    void Unlink() override;
    IRKLineItem2* GetFirstLine() override;
    void SetLines(IRKLineItem2* first) override;
    IRKTextItem2* HitTest(RKTextHitTest* hit, int32_t* position, int32_t* second, float x, float* y,
                          bool lastParagraph, bool clip) override;
    void InvalidateToEnd() override;
    int32_t GetLineCount() override;
    int32_t GetCharacterCount() override;
    bool HasBullet() override { return m_bullet != nullptr; }
    void SetBullet(IRKTextItem2* bullet) override;
    IRKTextItem2* GetBullet() override { return m_bullet; }
    void RefreshFrom(bool full) override;
    void TakePlaceOf(IRKTextParagraphItem* old) override;
    bool MayHavePrepared() const { return m_mayHavePrepared != 0; }
    void MarkMayHavePrepared();
    // A line of this paragraph was marked dirty, or the paragraph itself:
    // the document's next draw visits it.
    void Touch();
    // A line's character count changed or a line came or went.
    void CharactersChanged();
    void AddDirtyRect(const RKFloatRect& rect) override;
    // Bumped by every change of a chain of paragraphs, of a spacing or of an
    // indent: the documents' indexes built before are stale.
    static uint64_t ChainStamp();
    static void ChainChanged();
    // What drawing clears of a paragraph with nothing prepared to draw;
    // one whose runs are none of them prepared is passed by from then on.
    void ClearDirtyMarks();
    float GetAvailableWidth(IRKLineItem2* line, bool useFrame) override;
    bool CollectDirtyRect(float x, float* y, RKFloatRect* rect, const RKFloatRect& clip) override;
    bool InvalidateCharacters(int32_t first, int32_t last, int32_t* count) override;
    void SetAlignment(int32_t alignment) override { m_alignment = alignment; }
    int32_t GetAlignment() override { return m_alignment; }
    void AlignLines(IRKLineItem2* from, IRKLineItem2* to) override;
    void AddMarkedRange(int32_t start, int32_t count) override;
    void AdjustMarkedRanges(int32_t position, int32_t inserted, int32_t deleted) override;
    RKTextMarkedRangePosition GetFirstMarkedRange() override { return m_marks; }
    int32_t GetNextMarkedRange(RKTextMarkedRangePosition* position, int32_t* start, int32_t* count) override;
    int32_t GetMarkedRangeCount() override;
    void GetMarkedRangeAt(int32_t index, int32_t* start, int32_t* count) override;
    void ClearMarkedRanges() override;
    void RemoveMarkedRange(RKTextMarkedRangePosition position) override;
    void SetMarksChecked(uint8_t checked) override { m_marksChecked = checked; }
    uint8_t GetMarksChecked() override { return m_marksChecked; }
    float GetOuterHeight() override;
    void AddHeight(float delta) override;
    float GetNextTabStop(float x) override;
    void SetDefaultTabWidth(float width) override;
    void AddTab(float position, int32_t kind) override;
    void ClearTabs() override { m_tabs.RemoveAll(); }

    // ---- the class's own ----
    // The tab-manager lookup lines place their tabs with.
    virtual RKTextTab* FindTabStop(float* x);
    // Applies the line spacing to a line's (ascent, descent) pair.
    void ApplyLineSpacing(float* above, float* below) const;

    RKPaginatedText* Document() const { return m_document; }
    RKLineItem2* FirstLine() const { return m_firstLine; }
    RKTextParagraphItem* NextParagraph() const { return m_next; }
    RKTextParagraphItem* PreviousParagraph() const { return m_previous; }
    float GetHeight() const { return m_height; }
    // The gap in front of the paragraph: its space before, less the previous
    // paragraph's space after when positive (in full for the first).
    float SpacingBefore() const;
    RKLineItem2* LastLine() const;
    // The first line's reference moves to `line` (raw, reference passed).
    void ReplaceFirstLine(RKLineItem2* line) { m_firstLine = line; }
    // Detaches the next link without releasing (the caller takes the reference).
    RKTextParagraphItem* TakeNext();
    void SetDocumentRaw(RKPaginatedText* document) { m_document = document; }
    RKTextTabManager& Tabs() { return m_tabs; }

    // The zig-zag underline from a to b: a move to the first point, lines
    // through the rest.
    static std::vector<RKPoint> ZigZagPoints(RKPoint a, RKPoint b);
    static void DrawZigZag(RKGfxDC* dc, RKPoint a, RKPoint b);

private:
    bool UpdateLocked() const;
    void MarkRangeDirty(int32_t start, int32_t count);
    float BulletWidth();
    void StaleItems(bool full);
    // Set when a pass prepares its runs or a line comes in; clear when every
    // run was made stale: a paragraph without it has no prepared run, so
    // drawing and scrolling pass it by.
    uint8_t m_mayHavePrepared = 1;
    // The document area from this paragraph's top: to the text's end (its
    // own height at least atLeast), or a band of atLeast from from.
    void InvalidateArea(bool toEnd, float atLeast, float from = 0.0f);
    // The height moves by delta: the document's tops below are stale.
    void HeightChanged(float delta);

    friend class RKPaginatedText;
    // The place in the document's index (valid while it is) and whether
    // the document's list of paragraphs to visit when drawing holds it.
    int32_t m_index = -1;
    uint8_t m_touched = 0;

    RKPaginatedText* m_document = nullptr;
    RKLineItem2* m_firstLine = nullptr;     // counted
    RKTextParagraphItem* m_next = nullptr;  // counted
    RKTextParagraphItem* m_previous = nullptr;
    float m_spaceBefore = 0.0f;
    float m_spaceAfter = 0.0f;
    int32_t m_leftIndent = 0;
    int32_t m_rightIndent = 0;
    int32_t m_lineIndent = 0;
    uint8_t m_indentFirstLine = 0;
    float m_spacingAbove = 0.0f;
    float m_spacingBelow = 0.0f;
    uint8_t m_spacingMultiple = 0;
    IRKTextItem2* m_bullet = nullptr; // counted
    int32_t m_alignment = 0;
    float m_height = 0.0f;
    RKTextMarkedRangeNode* m_marks = nullptr; // owned list, ordered by start
    uint8_t m_marksChecked = 0;
    RKTextTabManager m_tabs;
};

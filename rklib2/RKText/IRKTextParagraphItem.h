#pragma once
// One paragraph of a text document: its chain of lines, its bullet and its
// formatting (indents, spacing, line spacing, alignment, tab stops, marked
// ranges). The 56 operations in their slot order.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class IRKLineItem2;
class IRKPaginatedText;
class IRKPolygon;
class IRKTextItem2;
class RKGfxTransformChain;
struct RKTextHitTest;

inline constexpr RKGUID IID_IRKTextParagraphItem = RKMakeGUID("{F8069E25-CC05-4D94-9DCA-7E01B3A19E61}");

// Where a walk over the marked ranges stands; null past the last range.
struct RKTextMarkedRangeNode;
using RKTextMarkedRangePosition = RKTextMarkedRangeNode*;

class IRKTextParagraphItem : public virtual IRKUnknown {
public:
    virtual IRKPaginatedText* GetDocument() = 0;
    virtual void SetDocument(IRKPaginatedText* document) = 0;
    virtual int32_t GetLeftIndent() = 0;
    virtual int32_t GetRightIndent() = 0;
    virtual void SetIndents(int32_t left, int32_t right) = 0;
    virtual void SetFirstLineIndent(int32_t indent) = 0;
    virtual void SetHangingIndent(int32_t indent) = 0;
    virtual void ClearLineIndent() = 0;
    virtual int32_t GetFirstLineIndent() = 0;
    virtual int32_t GetOtherLinesIndent() = 0;
    virtual void SetSpaceBefore(float space) = 0;
    virtual void SetSpaceAfter(float space) = 0;
    virtual float GetSpaceBefore() = 0;
    virtual float GetSpaceAfter() = 0;
    virtual void SetLineSpacing(int32_t value, int32_t divisor, bool multiple) = 0;
    virtual bool Prepare(float x, float* y, const RKGfxTransformChain* chain, const RKRect& frame, int32_t flags) = 0;
    virtual void DrawText(IRKGfxDrawTarget* target, IRKPolygon* clipOutline, const RKGfxTransformChain* chain,
                          const RKRect& update) = 0;
    virtual bool DrawSelection(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKRect& update,
                               const RKRect& frame, int32_t first, int32_t last, float x, float* y,
                               int32_t* count) = 0;
    virtual bool DrawMarks(IRKGfxDrawTarget* target, const RKRect& frame, const RKGfxTransformChain* chain,
                           const RKRect& update, float x, float* y) = 0;
    virtual IRKTextParagraphItem* GetNext() = 0;
    virtual IRKTextParagraphItem* GetPrevious() = 0;
    virtual void InsertBefore(IRKTextParagraphItem* paragraph) = 0;
    virtual void InsertAfter(IRKTextParagraphItem* paragraph) = 0;
    virtual void Unlink() = 0;
    virtual IRKLineItem2* GetFirstLine() = 0; // no reference added
    virtual void SetLines(IRKLineItem2* first) = 0;
    virtual IRKTextItem2* HitTest(RKTextHitTest* hit, int32_t* position, int32_t* second, float x, float* y,
                                  bool lastParagraph, bool clip) = 0;
    virtual void InvalidateToEnd() = 0;
    virtual int32_t GetLineCount() = 0;
    virtual int32_t GetCharacterCount() = 0;
    virtual bool HasBullet() = 0;
    virtual void SetBullet(IRKTextItem2* bullet) = 0;
    virtual IRKTextItem2* GetBullet() = 0; // no reference added
    virtual void RefreshFrom(bool full) = 0;
    // -1 or -2: no limit.
    virtual float GetAvailableWidth(IRKLineItem2* line, bool useFrame) = 0;
    virtual bool CollectDirtyRect(float x, float* y, RKFloatRect* rect, const RKFloatRect& clip) = 0;
    virtual bool InvalidateCharacters(int32_t first, int32_t last, int32_t* count) = 0;
    virtual void SetAlignment(int32_t alignment) = 0;
    virtual int32_t GetAlignment() = 0;
    virtual void AlignLines(IRKLineItem2* from, IRKLineItem2* to) = 0;
    // Start in half characters from the paragraph's start, count in characters.
    virtual void AddMarkedRange(int32_t start, int32_t count) = 0;
    virtual void AdjustMarkedRanges(int32_t position, int32_t inserted, int32_t deleted) = 0;
    virtual RKTextMarkedRangePosition GetFirstMarkedRange() = 0;
    virtual int32_t GetNextMarkedRange(RKTextMarkedRangePosition* position, int32_t* start, int32_t* count) = 0;
    virtual int32_t GetMarkedRangeCount() = 0;
    virtual void GetMarkedRangeAt(int32_t index, int32_t* start, int32_t* count) = 0;
    virtual void ClearMarkedRanges() = 0;
    virtual void RemoveMarkedRange(RKTextMarkedRangePosition position) = 0;
    virtual void SetMarksChecked(uint8_t checked) = 0;
    virtual uint8_t GetMarksChecked() = 0;
    virtual float GetOuterHeight() = 0;
    virtual void AddHeight(float delta) = 0;
    virtual float GetNextTabStop(float x) = 0;
    virtual void SetDefaultTabWidth(float width) = 0;
    virtual void AddTab(float position, int32_t kind) = 0;
    virtual void ClearTabs() = 0;
    // For a paragraph built again and linked where old stood: its runs take
    // the masks of old's equal runs from either end, and the area of both
    // is marked dirty.
    virtual void TakePlaceOf(IRKTextParagraphItem* old) = 0;

protected:
    ~IRKTextParagraphItem() = default;
};

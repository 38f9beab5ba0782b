#pragma once
// One laid-out line of a paragraph: the vertical metrics of its row, the
// width of its content, its alignment, its items and its dirty area. The
// 41 operations in their slot order.
//
// Naming of the walks: GetNextLine and GetPreviousLine stay inside the
// paragraph; GetNextLineInText and GetPreviousLineInText cross paragraph
// ends. Some callers know the first pair as GetNextLineInParagraph and the
// crossing walk as GetNextLine; an item's own neighbour walk is
// IRKTextItem2::GetNextInLine (elsewhere called GetNextItem). These are the
// names used here.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class IRKPolygon;
class IRKTextItem2;
class IRKTextParagraphItem;
class RKGfxTransformChain;
class RKNamedPolygonArray;

inline constexpr RKGUID IID_IRKLineItem2 = RKMakeGUID("{75CBD2DC-7805-4DA2-B330-7E8BF7AFE001}");

class IRKLineItem2 : public virtual IRKUnknown {
public:
    virtual void SetExtents(float ascent, float descent) = 0;
    virtual float GetAscent() = 0;
    // A positive distance below the baseline.
    virtual float GetDescent() = 0;
    virtual void GetSpacedExtents(float* above, float* below) = 0;
    virtual float MeasureWidth(bool countTrailing) = 0;
    virtual float GetAlignOffset() = 0;
    virtual float GetStartX() = 0;
    virtual void SetFlag(uint8_t flag) = 0;
    // *y enters as the line's top and leaves as its bottom. Always false.
    virtual bool Prepare(float x, float* y, const RKGfxTransformChain* chain, const RKRect* clip,
                         RKNamedPolygonArray* exports) = 0;
    virtual void DrawText(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip) = 0;
    // Counts characters; true when the range ends on this line.
    virtual bool DrawSelection(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKRect* clip,
                               const RKRect* band, int32_t from, int32_t to, float x, float* y, int32_t* position,
                               float extraHeight) = 0;
    // *pending leaves as the first item still pending.
    virtual bool FillFromItems(IRKTextItem2** pending) = 0;
    virtual void SetParagraph(IRKTextParagraphItem* paragraph) = 0;
    virtual IRKTextParagraphItem* GetParagraph() = 0;
    virtual IRKLineItem2* GetNextLine() = 0;
    virtual IRKLineItem2* GetPreviousLine() = 0;
    virtual IRKLineItem2* GetNextLineInText() = 0;
    virtual IRKLineItem2* GetPreviousLineInText() = 0;
    virtual IRKTextItem2* GetFirstItem() = 0; // no reference added
    virtual void SetItems(IRKTextItem2* first) = 0;
    virtual void InsertBefore(IRKLineItem2* line) = 0;
    virtual void InsertAfter(IRKLineItem2* line) = 0;
    virtual void Remove() = 0;
    // Counts half characters; null when the point lies below the line.
    virtual IRKTextItem2* HitTest(const RKFloatPoint* point, int32_t* position, int32_t* index, float x, float* y,
                                  bool lastParagraph, bool noFallThrough) = 0;
    virtual void InvalidateParagraphArea() = 0;
    // The descent as an item reports it: negative below the baseline.
    virtual void IncludeExtents(float ascent, float descent) = 0;
    virtual void MoveToParagraph(IRKTextParagraphItem* paragraph) = 0;
    virtual void InvalidateLayout(bool remeasure) = 0;
    virtual void RecomputeExtents() = 0;
    virtual bool CollectDirtyRect(float x, float* y, RKFloatRect* out, const RKFloatRect* update) = 0;
    // Counts characters; true when the range goes on past this line.
    virtual bool InvalidateRange(int32_t from, int32_t to, int32_t* position) = 0;
    virtual void Align(bool justify) = 0;
    virtual void MeasureContent() = 0;
    virtual void SetContentWidth(float width) = 0;
    virtual float GetContentWidth() = 0;
    virtual float GetFullWidth() = 0;
    virtual float GetUnderlineOffset() = 0;
    virtual float GetUnderlineThickness() = 0;
    virtual int32_t GetRightExtent() = 0;
    virtual void AddCharacterCount(int32_t count) = 0;
    virtual int32_t GetCharacterCount() = 0;

protected:
    ~IRKLineItem2() = default;
};

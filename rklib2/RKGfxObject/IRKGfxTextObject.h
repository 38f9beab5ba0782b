#pragma once
// The text drawable as its owner drives it: the document it shows, the
// scrolling commands (repainting when the document's view moved), the passes
// it runs, when it draws through its cache, and an extra drawing scale.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IRKPaginatedText;

inline constexpr RKGUID IID_IRKGfxTextObject = RKMakeGUID("{DC54639E-2FA6-4CC9-BC6A-9F118CE9C6FB}");

class IRKGfxTextObject : public virtual IRKUnknown {
public:
    virtual IRKPaginatedText* GetDocument() = 0; // reference added
    virtual void ScrollUpLines(int32_t count) = 0;
    // With the clamp flag the view's height keeps the last page full.
    virtual void ScrollDownLines(int32_t count, bool clamp) = 0;
    virtual void ScrollToParagraphStart() = 0;
    virtual void ScrollToNextParagraph(bool clamp) = 0;
    virtual void PageUp() = 0;
    virtual void PageDown() = 0;
    virtual void ScrollIntoView(int32_t position) = 0;
    virtual void ScrollToLine(int32_t line, bool clamp) = 0;
    virtual void SetScrollPosition(RKFloatPoint position) = 0;
    virtual void Invalidate() = 0;
    // A rectangle in the area's coordinates.
    virtual void InvalidateTextRect(const RKFloatRect& rect) = 0;
    virtual void SetDrawSelection(bool draw) = 0;
    virtual bool GetDrawSelection() = 0;
    virtual void SetDrawMarks(bool draw) = 0;
    virtual bool GetDrawMarks() = 0;
    // 1: the cache under 3-D transforms, 2: under anything beyond a move, else never.
    virtual void SetCachePolicy(int32_t policy) = 0;
    virtual void SetScale(float scale) = 0;

protected:
    ~IRKGfxTextObject() = default;
};

#pragma once
// The text document: the root of the paragraph, line and item chains, the
// factory of their objects, the page geometry, the scroll position, the
// caret and selection, the draw passes and the dirty-area collection. The
// 93 operations in their slot order.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKBulletItem;
class IRKGfxDrawTarget;
class IRKGraphicalBulletItem;
class IRKLineItem2;
class IRKNumberedBulletItem;
class IRKPolygon;
class IRKTextFontMan;
class IRKTextItem2;
class IRKTextParagraphItem;
class IRKVariableItem;
class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKPaginatedText = RKMakeGUID("{583D1DF3-B22F-469E-AE9A-80998F61821E}");

// A point to test, in the document's coordinates, and where the answers go.
struct RKTextHitTest {
    float x = 0;
    float y = 0;
    int32_t* position = nullptr; // text position, half characters
    int32_t* second = nullptr;   // the line's second answer
    uint8_t clip = 0;            // refuse points outside the text area
};

class IRKPaginatedText : public virtual IRKUnknown {
public:
    // ---- factory: each new object carries the caller's one reference ----
    virtual IRKTextParagraphItem* CreateParagraph() = 0;
    virtual IRKLineItem2* CreateLine() = 0;
    virtual IRKTextItem2* CreateTextItem(IRKTextItem2* source, bool withText, bool gdi) = 0;
    virtual IRKBulletItem* CreateBullet() = 0;
    virtual IRKVariableItem* CreateVariableItem(IRKTextItem2* source, bool withText, bool gdi) = 0;
    virtual IRKNumberedBulletItem* CreateNumberedBullet() = 0;
    virtual IRKGraphicalBulletItem* CreateGraphicalBullet() = 0;
    virtual void Reserved(int32_t unused) = 0;
    // ---- the passes ----
    virtual void Prepare(const RKGfxTransformChain* chain, const RKRect& frame, int32_t flags) = 0;
    virtual void DrawContent(IRKGfxDrawTarget* target, IRKPolygon* clipOutline, const RKGfxTransformChain* chain,
                             const RKRect& update) = 0;
    virtual bool DrawSelection(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKRect& update,
                               const RKRect& frame) = 0;
    virtual bool DrawMarks(IRKGfxDrawTarget* target, const RKRect& frame, const RKGfxTransformChain* chain,
                           const RKRect& update) = 0;
    // ---- geometry ----
    virtual float GetWrapWidth() = 0;
    virtual float GetTextHeight() = 0;
    virtual RKFloatPoint GetExtent() = 0;
    virtual void SetWrapWidth(const float* width) = 0;
    virtual void SetVerticalExtent(const float* extent) = 0;
    virtual int32_t GetHorizontalMargins() = 0;
    virtual void SetReferencePoint(RKFloatPoint point) = 0;
    virtual RKFloatPoint GetReferencePoint() = 0;
    virtual void InvalidateAll() = 0;
    virtual void AddVerticalExtent(const float* delta) = 0;
    virtual float GetVerticalExtent() = 0;
    virtual void SetVerticalAlignment(int16_t alignment) = 0;
    // ---- paragraphs ----
    virtual void ClearParagraphs() = 0;
    virtual IRKTextParagraphItem* GetFirstParagraph() = 0; // no reference added
    virtual void SetFirstParagraph(IRKTextParagraphItem* paragraph) = 0;
    virtual IRKTextItem2* HitTest(RKTextHitTest* hit) = 0;
    virtual IRKTextItem2* FindItemAtPosition(int32_t position, int32_t* itemStart) = 0;
    virtual IRKVariableItem* FindVariableItem(int32_t id) = 0;
    virtual IRKTextFontMan* GetFontManager() = 0; // reference added
    virtual int32_t GetParagraphCount(bool nonEmptyOnly) = 0;
    // ---- scrolling ----
    virtual void SetScrollPosition(RKFloatPoint position) = 0;
    virtual RKFloatPoint GetScrollPosition() = 0;
    virtual bool GetLineExtent(int32_t index, float* top, float* height) = 0;
    virtual void GetParagraphExtent(int32_t index, float* top, float* height) = 0;
    virtual float GetParagraphAscent(int32_t index) = 0;
    virtual int32_t GetTopLineIndex(uint8_t* exact) = 0;
    virtual void GetCaretRect(int32_t position, RKFloatRect* rect, bool zeroDescent, bool withWidth) = 0;
    virtual bool ScrollUpLines(int32_t count) = 0;
    virtual bool ScrollDownLines(int32_t count, float visibleHeight) = 0;
    virtual bool ScrollToParagraphStart() = 0;
    virtual bool ScrollToNextParagraph(float visibleHeight) = 0;
    virtual bool PageUp(float visibleHeight) = 0;
    virtual bool PageDown(float visibleHeight) = 0;
    virtual bool ScrollIntoView(int32_t position, float visibleHeight, float visibleWidth) = 0;
    virtual bool ScrollToLine(int32_t index, float visibleHeight) = 0;
    virtual void SetDrawPartialLines(uint8_t draw) = 0;
    virtual uint8_t GetDrawPartialLines() = 0;
    virtual void SetParagraphPaging(uint8_t paging) = 0;
    virtual uint8_t GetParagraphPaging() = 0;
    virtual bool SetMargins(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t reservedWidth,
                            int32_t reservedHeight) = 0;
    virtual void GetMargins(int32_t* left, int32_t* right, int32_t* top, int32_t* bottom) = 0;
    virtual int32_t GetReservedWidth() = 0;
    // ---- caret and selection (half-character positions) ----
    virtual void SetCaret(int32_t position) = 0;
    virtual void ExtendSelection(int32_t position) = 0;
    virtual void ClearSelection() = 0;
    virtual uint8_t GetSelection(int32_t* start, int32_t* end) = 0;
    virtual uint8_t GetCaret(int32_t* position) = 0;
    virtual uint8_t GetSelectionActiveEnd(int32_t* end) = 0;
    virtual uint8_t HasSelection() = 0;
    virtual void SaveSelection(int32_t* caret, int32_t* first, int32_t* second, bool keepUnlocked) = 0;
    virtual void RestoreSelection(int32_t caret, int32_t first, int32_t second, bool keepUnlocked) = 0;
    virtual bool IsSelectionLocked() = 0;
    virtual void LockSelection() = 0;
    virtual void UnlockSelection() = 0;
    virtual void SetInsertionPoint(int32_t position) = 0;
    virtual void ClearInsertionPoint() = 0;
    virtual uint8_t GetInsertionPoint(int32_t* position) = 0;
    virtual uint8_t HasInsertionPoint() = 0;
    // ---- editing and flow ----
    virtual void NumberBullets() = 0;
    virtual IRKTextParagraphItem* RemoveEmptyLines(IRKTextItem2* first, IRKTextItem2* last) = 0;
    virtual bool PullUp(IRKLineItem2* previous, IRKLineItem2* line) = 0;
    virtual IRKTextItem2* FindItemAndOffset(IRKTextItem2** item, int32_t* position) = 0;
    virtual IRKTextItem2* DeleteCharacters(IRKLineItem2** followingLine, IRKTextItem2* item, int32_t offset,
                                           int32_t count) = 0;
    virtual void Refresh(bool full) = 0;
    virtual void SetChanged(uint8_t changed) = 0;
    virtual uint8_t IsChanged() = 0;
    virtual void LayoutItems(IRKLineItem2* line, IRKTextItem2* pending, IRKLineItem2* following) = 0;
    // ---- dirty areas ----
    virtual bool GetUpdateRect(RKFloatRect* rect, const RKFloatRect& clip) = 0;
    // Character indices; -1: the stored selection.
    virtual bool InvalidateSelection(int32_t first, int32_t last) = 0;
    virtual void SetUpdateLock(uint8_t lock) = 0;
    virtual uint8_t IsUpdateLocked() = 0;
    virtual void SetFrameRect(const RKRect& frame) = 0;
    virtual void GetFrameRect(RKRect* frame) = 0;
    virtual void UpdateVerticalAlignment() = 0;
    virtual int32_t GetFrameWidth() = 0;
    virtual void InvalidateHeight() = 0;
    virtual void SetFullWidthBackgrounds(uint8_t full) = 0;
    virtual void SetMarkColour(int32_t colour) = 0;
    virtual int32_t GetCharacterCount() = 0;
    virtual void SetUserValue(int32_t value) = 0;
    virtual int32_t GetUserValue() = 0;

protected:
    ~IRKPaginatedText() = default;
};

#pragma once
// A run of characters sharing one set of attributes: the leaf of the text
// engine, its contract for every run kind (engine and GDI runs, bullets,
// variable items). The 95 operations in their slot order.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class IRKGfxFill;
class IRKAlphaSurface;
class IRKLineItem2;
class IRKPolygon;
class IRKTextFont;
class IRKVectorPenProperties;
class RKGfxTransformChain;
class RKNamedPolygonArray;
class RKString;

inline constexpr RKGUID IID_IRKTextItem2 = RKMakeGUID("{2130FD45-37C3-46E0-8D70-374A8884E4FB}");

class IRKTextItem2 : public virtual IRKUnknown {
public:
    // ---- text ----
    virtual void SetText(const char* text) = 0;
    virtual void SetTextW(const char16_t* text) = 0;
    virtual int32_t GetLength() = 0;
    virtual const char* GetText() = 0;
    // ---- attributes ----
    virtual void SetFont(IRKTextFont* font) = 0;
    virtual void GetFont(RKInterfacePtr<IRKTextFont>& out) = 0;
    virtual void SetPointSize(const float* points) = 0;
    virtual float GetPointSize() = 0;
    virtual void SetScale(float scale) = 0;
    virtual float GetScale() = 0;
    virtual IRKAlphaSurface* GetMaskSurface() = 0; // the 8-bit mask, reference added
    virtual RKPoint GetMaskOrigin() = 0;
    virtual void SetTextFill(IRKGfxFill* fill) = 0;
    virtual void GetTextFill(RKInterfacePtr<IRKGfxFill>& out) = 0;
    virtual void SetBackgroundFill(IRKGfxFill* fill) = 0;
    virtual void GetBackgroundFill(RKInterfacePtr<IRKGfxFill>& out) = 0;
    virtual void SetShadowFill(IRKGfxFill* fill) = 0;
    virtual void SetShadowOffset(const RKPoint* offset) = 0;
    virtual void GetShadowFill(RKInterfacePtr<IRKGfxFill>& out) = 0;
    virtual void SetOffset(const float* x, const float* y) = 0;
    virtual void InvalidateFrom(int32_t position) = 0;
    // ---- rendering (placing the run and its mask) ----
    virtual bool IsPrepared() = 0;
    virtual void Prepare(float* penX, float penY, const RKRect& clip, const RKFloatRect& crop,
                         RKNamedPolygonArray* exports, float backgroundExtent, uint8_t partial) = 0;
    virtual void PrepareTransformed(float* penX, float penY, const RKGfxTransformChain* chain, const RKRect& clip,
                                    const RKFloatRect& crop, float backgroundExtent, uint8_t partial) = 0;
    virtual void DrawBackground(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip) = 0;
    virtual void DrawShadow(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip) = 0;
    virtual void DrawText(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip) = 0;
    virtual void SetResolution(const int32_t* dpi) = 0;
    virtual int32_t GetResolution() = 0;
    // ---- measuring ----
    virtual bool UpdateFont(bool force) = 0;
    virtual void Measure() = 0;
    virtual float GetInkRect(RKRect& out) = 0;
    virtual int32_t GetCharacterCount() = 0;
    virtual void SetLetterSpacing(float spacing) = 0;
    virtual void SetWordSpacing(float spacing) = 0;
    virtual void SetWidthScale(const float* scale) = 0;
    virtual float GetWidthScale() = 0;
    virtual void SetBold(const bool* bold) = 0;
    virtual void SetItalic(const bool* italic) = 0;
    virtual void SetOutline(const bool* outline) = 0;
    virtual void SetKerning(bool kerning, const char* tableName) = 0;
    virtual bool GetKerning(RKString& tableName) = 0;
    virtual void SetTracking(int32_t percent) = 0;
    virtual int32_t GetTracking() = 0;
    virtual IRKTextItem2* HitTest(float x, int32_t* position, int32_t* offset, float* penX) = 0;
    virtual int32_t GetTrailingSpaceCount() = 0;
    virtual float GetSpaceWidth() = 0;
    virtual int32_t CountSpaces() = 0;
    virtual float GetWidth() = 0;
    // A new zero-terminated copy the caller frees (delete[]); null at the end.
    virtual char16_t* NextToken(int32_t* position, const char16_t* delimiters) = 0;
    virtual const char16_t* GetSpaceCharacter() = 0;
    virtual int32_t FindBreak(float width, bool atWords) = 0;
    virtual int32_t SplitHead(IRKTextItem2* target, float width, bool atWords, bool force) = 0;
    virtual void TraceText(const char16_t* text) = 0;
    virtual bool ContainsCharacter(char16_t character) = 0;
    virtual float GetStyledInkWidth() = 0;
    virtual float GetTextWidth() = 0;
    virtual float GetCharacterX(int32_t position) = 0;
    virtual void Invalidate() = 0;
    virtual void InvalidatePrepared() = 0;
    // ---- the chain ----
    virtual void SetLine(IRKLineItem2* line) = 0;
    virtual IRKLineItem2* GetLine() = 0;
    virtual IRKTextItem2* GetNextInLine() = 0;
    virtual IRKTextItem2* GetPreviousInLine() = 0;
    virtual IRKTextItem2* GetNext() = 0;
    virtual IRKTextItem2* GetPrevious() = 0;
    virtual void InsertBefore(IRKTextItem2* item) = 0;
    virtual void InsertAfter(IRKTextItem2* item) = 0;
    virtual void Unlink() = 0;
    virtual void Truncate(int32_t position, bool adjustLine) = 0;
    virtual void RemoveHead(int32_t position) = 0;
    virtual bool MergeWith(IRKTextItem2* other) = 0;
    virtual float GetAscent() = 0;
    virtual float GetDescent() = 0;
    virtual void MoveToLine(IRKLineItem2* line) = 0;
    virtual bool CanBreak() = 0;
    virtual void SetDocumentFlag(bool flag) = 0;
    virtual bool GetDocumentFlag() = 0;
    virtual int16_t GetBaselineMode() = 0;
    virtual void SetBaselineMode(int16_t mode) = 0;
    virtual bool HasSpaces() = 0;
    virtual void ResetSpacing() = 0;
    virtual float GetNominalStyledWidth() = 0;
    virtual float GetNominalWidth() = 0;
    virtual float GetNominalSpaceWidth() = 0;
    virtual bool HasTab() = 0;
    virtual void SetTab(bool tab) = 0;
    virtual void SetTabWidth(float width) = 0;
    virtual float GetTabWidth() = 0;
    virtual void SetUnderlinePen(IRKVectorPenProperties* pen) = 0;
    virtual void SetUnderline(int32_t style) = 0;
    virtual uint8_t GetRenderQuality() = 0;
    virtual void SetRenderQuality(uint8_t quality) = 0;
    virtual IRKTextItem2* Clone(bool withText) = 0; // the caller's only reference
    virtual void SetCodePage(int32_t codePage) = 0;

protected:
    ~IRKTextItem2() = default;
};

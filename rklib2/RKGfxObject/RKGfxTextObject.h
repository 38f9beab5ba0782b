#pragma once
// The drawable that shows a text document in its area: the document is laid
// out in the area less its margins, drawn clipped to that inner rectangle,
// and scrolled on its owner's commands. Under the transforms its cache policy
// names it draws through the base's whole-area cache.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxTransformChangeNotify.h"
#include "rklib2/RKGfxObject/IRKGfxTextObject.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKVector/IRKPolygon.h"

class IRKTextFontMan;

class RKGfxTextObject : public RKGfxObject, public virtual IRKGfxTextObject, public virtual IRKGfxTransformChangeNotify {
public:
    explicit RKGfxTextObject(IRKTextFontMan* fonts);
    ~RKGfxTextObject() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource) override;
    void Close() override;
    void OnTransformChanged(uint32_t changes) override;

    IRKPaginatedText* GetDocument() override;
    void ScrollUpLines(int32_t count) override;
    void ScrollDownLines(int32_t count, bool clamp) override;
    void ScrollToParagraphStart() override;
    void ScrollToNextParagraph(bool clamp) override;
    void PageUp() override;
    void PageDown() override;
    void ScrollIntoView(int32_t position) override;
    void ScrollToLine(int32_t line, bool clamp) override;
    void SetScrollPosition(RKFloatPoint position) override;
    void Invalidate() override { RKGfxObject::Invalidate(); }
    void InvalidateTextRect(const RKFloatRect& rect) override;
    void SetDrawSelection(bool draw) override { m_drawSelection = draw ? 1 : 0; }
    bool GetDrawSelection() override { return m_drawSelection != 0; }
    void SetDrawMarks(bool draw) override { m_drawMarks = draw ? 1 : 0; }
    bool GetDrawMarks() override { return m_drawMarks != 0; }
    void SetCachePolicy(int32_t policy) override;
    void SetScale(float scale) override;

    bool HasDocument() const { return bool(m_document); }
    // The frame the last draw laid the document out in, relative to the area's box.
    const RKRect& GetLastFrame() const { return m_lastFrame; }
    // The frame for the present area and margins.
    RKRect ComputeFrame(RKFloatRect* textRect);

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                  int32_t layer) override;

private:
    void UpdateCacheMode();
    // Repaints when the document's view moved.
    void After(bool changed);
    float AreaWidth();
    float AreaHeight();

    RKInterfacePtr<IRKPaginatedText> m_document;
    RKMatrix4x4 m_lastMatrix;
    uint8_t m_drawSelection = 1;
    uint8_t m_drawMarks = 1;
    RKInterfacePtr<IRKPolygon> m_framePolygon;
    int32_t m_cachePolicy = 1;
    float m_scale = 1.0f;
    RKRect m_lastFrame{0, 0, 0, 0};
};

// The class table's creator: the argument must be the font manager.
IRKUnknown* RKCreateGfxTextObject(void* argument);

#pragma once
// Bullets: a run set in its own box in front of a paragraph's first line. It
// takes no caret position, never breaks a line and reports its box as its
// width. Numbered bullets write a paragraph number in one of eight styles,
// graphical bullets show a picture or a library shape at the text's height.
#include <cstdint>
#include <string>

#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/IRKBulletItem.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKVector/IRKTemplateVector.h"

class RKGfxTransform;

class RKBulletItem : public RKTextItem2, public virtual IRKBulletItem {
public:
    RKBulletItem();
    bool QueryInterface(RKREFIID iid, void** out) override;

    // ---- IRKBulletItem ----
    void SetBulletWidth(float width) override;
    void SetBulletOffset(float offset) override;

    // ---- IRKTextItem2 ----
    void Measure() override;
    int32_t GetCharacterCount() override { return 0; }
    IRKTextItem2* HitTest(float x, int32_t* position, int32_t* offset, float* penX) override;
    float GetWidth() override { return float(m_boxWidth); }
    float GetTextWidth() override { return float(m_boxWidth); }
    bool MergeWith(IRKTextItem2* other) override;
    bool CanBreak() override { return false; }
    IRKTextItem2* Clone(bool withText) override;

    // ---- own operations ----
    // The document's reference point, through the line and its paragraph.
    virtual void GetDocumentReferencePoint(RKFloatPoint& out);
    virtual void ApplyBulletOffset();

    int32_t GetBoxWidth() const { return m_boxWidth; }
    int32_t GetBulletOffset() const { return m_bulletOffset; }

protected:
    IRKTextParagraphItem* Paragraph();

    int32_t m_boxWidth = 30;
    int32_t m_bulletOffset = 10;
};

class RKNumberedBulletItem : public RKBulletItem, public virtual IRKNumberedBulletItem {
public:
    RKNumberedBulletItem();
    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetNumberStyle(uint32_t style, const char* prefix, const char* suffix) override;
    void SetNumber(int32_t number) override;

    // The text of a number in a style, without prefix and suffix ("" for a
    // style above 7, and for numbers below 1 in the letter, roman and word styles).
    static std::string NumberText(uint32_t style, int32_t number);
    uint32_t GetNumberStyle() const { return m_style; }

    // Letter styles repeat one letter n / 26 + 1 times: beyond this a bullet
    // would be megabytes of one letter.
    static constexpr int32_t kMaxLetterRepeat = 4096;

private:
    uint32_t m_style = 0;
    // Prefix and suffix stay text: they never pass through a format.
    std::string m_prefix;
    std::string m_suffix;
};

class RKGraphicalBulletItem : public RKBulletItem, public virtual IRKGraphicalBulletItem {
public:
    RKGraphicalBulletItem() = default;
    ~RKGraphicalBulletItem() override;
    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetPicture(IRKGfxImage* picture) override;
    void SetShape(IRKTemplateVector* shape) override;
    void SetShapeColour(int32_t colour) override { m_shapeColour = colour; }

    void Measure() override;
    void Prepare(float* penX, float penY, const RKRect& clip, const RKFloatRect& crop, RKNamedPolygonArray* exports,
                 float backgroundExtent, uint8_t partial) override;
    void PrepareTransformed(float* penX, float penY, const RKGfxTransformChain* chain, const RKRect& clip,
                            const RKFloatRect& crop, float backgroundExtent, uint8_t partial) override;
    void DrawText(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t ignored, const RKRect& clip) override;
    float GetInkRect(RKRect& out) override;

    // The scale and box width that fit the picture to the item's text.
    void FitToLine(IRKTextItem2* item, float* scale, int32_t* boxWidth);

    float GetPictureScale() const { return m_pictureScale; }
    const RKFloatPoint& GetPosition() const { return m_position; }
    const RKRect& GetPictureRect() const { return m_pictureRect; }
    IRKGfxImage* GetPicture() const { return m_picture.Get(); }
    IRKTemplateVector* GetShape() const { return m_shape.Get(); }
    int32_t GetShapeColour() const { return m_shapeColour; }

private:
    void PlaceAfterPrepare(float penX, float penY);
    void DropPicture();
    // The picture's own placement, then the pass's chain when it has one.
    void BuildDrawChain(RKGfxTransform& own, RKGfxTransformChain& out) const;

    RKInterfacePtr<IRKGfxImage> m_picture;
    RKInterfacePtr<IRKTemplateVector> m_shape;
    RKRect m_pictureRect{0, 0, -1, -1};
    float m_pictureScale = 1.0f;
    RKFloatPoint m_position{0.0f, 0.0f};
    int32_t m_shapeColour = -1;
    // Kept from PrepareTransformed: the picture is placed in document units
    // and drawn through the chain, as the line's runs are, so a scaling or
    // rotating chain scales or turns the picture with its text.
    RKFloatPoint m_documentPosition{0.0f, 0.0f};
    RKGfxTransformChain m_passChain;
    bool m_hasPassChain = false;
};

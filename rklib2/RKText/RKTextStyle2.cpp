#include "rklib2/RKText/RKTextStyle2.h"

#include <cmath>
#include <new>

#include "draw/IRKDraw.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKText/RKTextStyleSource.h"
#include "rklib2/RKUtil2/IRKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKDrawObject.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKUtil2/RKSaturate.h"

namespace RKTextStyle2Detail {

constexpr float kStyleItalicSlant = -0.23f;

RKInterfacePtr<IRKDrawObjectMan> TransformManagerOf(IRKTextFont* font)
{
    RKInterfacePtr<IRKTextTransformMan> transforms;
    transforms.Attach(font->GetTransformMan());
    RKInterfacePtr<IRKDrawObjectMan> manager;
    transforms.QueryInto(IID_IRKDrawObjectMan, manager);
    return manager;
}

} // namespace RKTextStyle2Detail

using namespace RKTextStyle2Detail;

RKTextStyle2::~RKTextStyle2() = default;

IRKUnknown* RKTextStyle2::Create(void*)
{
    auto* style = new (std::nothrow) RKTextStyle2;
    return style ? static_cast<IRKUnknown*>(static_cast<IRKTextStyle2*>(style)) : nullptr;
}

bool RKTextStyle2::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTextStyle2))
        return Answer(static_cast<IRKTextStyle2*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKTextStyle2Access))
        return Answer(static_cast<IRKTextStyle2Access*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKTextStyle2::SetValues(IRKTextFont* font, float size, float widthScale, uint8_t bold, uint8_t italic,
                             uint8_t outline, int16_t baselineMode, int32_t resolution, uint8_t renderQuality,
                             IRKTextTransform* transform)
{
    m_font = font;
    m_size = size;
    m_widthScale = widthScale;
    m_bold = bold;
    m_italic = italic;
    m_outline = outline;
    m_baselineMode = baselineMode;
    m_resolution = resolution;
    m_renderQuality = renderQuality;
    m_transform = transform;
}

void RKTextStyle2::CopyFrom(IRKTextItem2* item)
{
    // Only the engine's own runs give every value; another kind of run
    // leaves the snapshot as it was.
    auto* source = dynamic_cast<RKTextStyleSource*>(item);
    if (!source)
        return;
    RKTextStyleValues values;
    source->GetStyleValues(values);
    SetValues(values.font.Get(), values.size, values.widthScale, values.bold, values.italic, values.outline,
              values.baselineMode, values.resolution, values.renderQuality, values.transform.Get());
}

RKInterfacePtr<IRKTextFont> RKTextStyle2::GetFont()
{
    return m_font;
}

void RKTextStyle2::GetStyleFlags(uint8_t* bold, uint8_t* italic, uint8_t* outline, int16_t* baselineMode)
{
    *bold = m_bold;
    *italic = m_italic;
    *outline = m_outline;
    *baselineMode = m_baselineMode;
}

void RKTextStyle2::UpdateTransform()
{
    if (!m_font)
        return;
    RKInterfacePtr<IRKDrawObjectMan> manager = TransformManagerOf(m_font.Get());
    bool force = false;
    bool changed = false;
    if (!m_transform && manager) {
        RKDrawObjectPosition position = nullptr;
        RKInterfacePtr<IRKDrawObject> first;
        first.Attach(manager->GetFirst(position));
        RKInterfacePtr<IRKTextTransform> stored;
        if (first && first.QueryInto(IID_IRKTextTransform, stored))
            m_transform = stored.Get();
        if (!m_transform) {
            RKInterfacePtr<IRKTextTransformMan> transforms;
            transforms.Attach(m_font->GetTransformMan());
            const int16_t weight = 0;
            const int16_t dpi = int16_t(m_resolution & 0xFFFF);
            m_transform.Attach(transforms->CreateTransform(&m_size, &weight, &dpi));
            force = true;
        }
        changed = true;
    }
    IRKTextTransform* t = m_transform.Get();
    if (!t)
        return;
    if (t->GetWidthScale() != m_widthScale) {
        t->SetWidthScale(&m_widthScale);
        changed = true;
    }
    if (t->HasSlant() != (m_italic != 0)) {
        if (m_italic)
            t->SetSlant(&kStyleItalicSlant);
        else
            t->ClearSlant();
        changed = true;
    }
    if (t->IsOutline() != (m_bold != 0)) {
        if (m_bold)
            t->SetOutlineOn(0);
        else
            t->SetOutlineOff();
        changed = true;
    }
    float target = m_size * 1000.0f;
    if (m_baselineMode != 0)
        target *= 0.66f;
    if (t->GetSize() * 1000.0f != target) {
        const float size = target * 0.001f;
        t->SetSize(&size);
        changed = true;
    }
    if (!m_font->IsLoaded()) {
        force = true;
        changed = true;
    }
    int16_t present = t->GetWeight();
    if (m_outline) {
        // A NaN or huge size (a font that failed, a hostile run) saturates.
        int64_t weight = RKSaturate(double(target) / 240.0);
        if (m_bold)
            weight += present < 0 ? -int64_t(present) : int64_t(present);
        if (weight < 50)
            weight = 50;
        if (weight > 32767)
            weight = 32767;
        if (weight != present) {
            const int16_t w = int16_t(weight);
            t->SetWeight(&w);
            changed = true;
        }
    } else if (present > 0) {
        const int16_t none = 0;
        t->SetWeight(&none);
        changed = true;
    }
    if (force || changed)
        FileAndSelectTransform();
}

void RKTextStyle2::FileAndSelectTransform()
{
    RKInterfacePtr<IRKDrawObjectMan> manager = TransformManagerOf(m_font.Get());
    RKInterfacePtr<IRKDrawObject> object;
    if (!m_transform.QueryInto(IID_IRKDrawObject, object))
        return;
    if (manager)
        manager->Add(object.Get());
    // The manager keeps one of equal transforms, which ignores matrices:
    // the one drawn with is this style's own.
    if (auto* own = dynamic_cast<RKDrawObject*>(object.Get()))
        own->Select();
}

void RKTextStyle2::GetGlyphBox(const uint16_t* code, RKFloatRect& out)
{
    if (!m_font)
        return;
    if (!m_transform)
        UpdateTransform();
    if (!m_transform)
        return;
    const RKDrawGlyphRecord* record = nullptr;
    m_transform->GetAdvance(int16_t(*code), &record);
    if (!record)
        return;
    UpdateTransform();
    float left = record->xMin, right = record->xMax;
    float top = -float(m_font->GetBoxYMax()), bottom = -float(m_font->GetBoxYMin());
    m_transform->MultiplyByHorizontalScale(&left);
    m_transform->MultiplyByHorizontalScale(&right);
    m_transform->MultiplyByVerticalScale(&top);
    m_transform->MultiplyByVerticalScale(&bottom);
    float pen = 2.0f;
    if (m_outline)
        pen += m_transform->GetSize() * 0.0416666f;
    if (m_italic)
        right += top * kStyleItalicSlant;
    out.Set(left - pen, top - pen, right + pen, bottom + pen);
}

void RKTextStyle2::RenderGlyph(RKInterfacePtr<IRKAlphaSurface> surface, const uint16_t* code, const RKMatrix4x4* matrix,
                               const RKFloatPoint* centre)
{
    if (!m_font || !surface || !matrix)
        return;
    UpdateTransform();
    if (!m_transform)
        return;
    m_transform->SetOuterMatrix(matrix);
    FileAndSelectTransform();
    const float* m = matrix->GetElements();
    float x = m[3], y = m[7];
    const RKRect rect = surface->GetRect();
    if (rect.IsEmpty())
        return;
    surface->FillRect(rect, 255);
    RKGfxSurfaceLock lock(surface.Get(), rect, 1, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return;
    RKInterfacePtr<IRKDrawText> drawText;
    drawText.Attach(m_transform->GetDrawText());
    if (!drawText)
        return;
    RKDrawBitmapDescriptor bitmap;
    bitmap.pitch = bits->GetPitch();
    bitmap.height = -rect.Height();
    bitmap.bits = bits->GetPixelAddress(rect.left, rect.top);
    const int16_t left = 0, top = 0, bitsPerPixel = 8, inverted = 1;
    const int16_t width = int16_t(rect.Width() > 32767 ? 32767 : rect.Width());
    const int16_t height = int16_t(rect.Height() > 32767 ? 32767 : rect.Height());
    drawText->SetTargetBitmap(&bitmap, &left, &top, &width, &height, &bitsPerPixel, &inverted);
    float wholeX = std::floor(x), wholeY = std::floor(y);
    float gx = (wholeX - float(rect.left)) + (x - wholeX) - (centre ? centre->x : 0.0f);
    float gy = (wholeY - float(rect.top)) + (y - wholeY) - (centre ? centre->y : 0.0f);
    drawText->DrawGlyph(&gx, &gy, char16_t(*code), m_renderQuality);
}

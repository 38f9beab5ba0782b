#include "vanim/RKTextToMovieConverter.h"

#include <cmath>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKApp/RKMakeInstance.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKText/IRKLetterRenderItem.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/RKBulletItem.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKTextStyle2.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKTemplateVector.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"
#include "rklib2/RKVector/IRKVectorProperties.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "vanim/IRKVADrawables.h"
#include "vanim/IRKVAObject.h"
#include "vanim/RKVAClassIds.h"

namespace RKTextToMovieConverterLocal {

// The vector library's codes of a line's first and last point.
constexpr uint8_t kUnderlineStartKind = 17;
constexpr uint8_t kUnderlineEndKind = 20;

// Appends the object's drawing side with a reference for the list.
RKInterfacePtr<IRKVADrawObject> Append(IRKUnknown* object, RKList<IRKVADrawObject*>& list)
{
    RKInterfacePtr<IRKVADrawObject> draw;
    if (object && RKInterfacePtr<IRKUnknown>(object).QueryInto(IID_IRKVADrawObject, draw) && draw) {
        draw->AddRef();
        list.AddTail(draw.Get());
    }
    return draw;
}

struct Letter {
    RKInterfacePtr<IRKVADrawObject> draw;
    RKFloatPoint centre;
    RKFloatPoint position;
};

// A letter object for one character, placed at its centre (the run's mask
// origin + the glyph position + the glyph box's centre) and appended.
Letter MakeLetter(RKApp* app, char16_t code, const RKInterfacePtr<IRKTextStyle2>& style,
                  const RKInterfacePtr<IRKGfxFill>& fill, const RKPoint& origin, const RKFloatPoint& glyph,
                  RKList<IRKVADrawObject*>& list)
{
    Letter out;
    auto item = RKMakeInstance<IRKLetterRenderItem>(app, CLSID_RKLetterRenderItem, IID_IRKLetterRenderItem);
    auto letter = RKMakeInstance<IRKVALetterObject>(app, CLSID_RKVALetterObject, IID_IRKVALetterObject);
    if (!item || !letter)
        return out;
    const int16_t c16 = int16_t(code);
    item->SetLetter(&c16, style);
    // The letter paints with its own fill; the object shares it, where the
    // colour morphs find it.
    item->SetFill(fill);
    letter->SetFill(fill);
    letter->AddLetter(item);
    out.centre = *item->GetCentre();
    out.position = RKFloatPoint(float(origin.x) + glyph.x + out.centre.x, float(origin.y) + glyph.y + out.centre.y);
    out.draw = Append(letter.Get(), list);
    if (out.draw)
        out.draw->SetPosition(out.position);
    return out;
}

void ConvertBullet(RKApp* app, IRKTextItem2* bullet, RKList<IRKVADrawObject*>& list, RKFloatRect& bounds)
{
    if (auto* graphical = dynamic_cast<RKGraphicalBulletItem*>(bullet)) {
        const float scale = graphical->GetPictureScale();
        const RKFloatPoint at = graphical->GetPosition();
        if (IRKTemplateVector* shape = graphical->GetShape()) {
            if (auto vector = RKMakeInstance<IRKVAVectorObject>(app, CLSID_RKVAVectorObject, IID_IRKVAVectorObject)) {
                vector->SetVector(RKInterfacePtr<IRKTemplateVector>(shape), scale);
                // The record the bullet hands its shape when it draws itself.
                const uint32_t colour = uint32_t(graphical->GetShapeColour());
                const uint32_t record[3] = {0, colour, colour};
                vector->SetColours(record, 3);
                RKFloatRect r;
                shape->GetBounds(r);
                if (auto draw = Append(vector.Get(), list))
                    draw->SetPosition(
                        RKFloatPoint(at.x + r.Width() * 0.5f * scale, at.y + r.Height() * 0.5f * scale));
            }
        }
        if (IRKGfxImage* picture = graphical->GetPicture()) {
            if (auto image = RKMakeInstance<IRKVAImageObject>(app, CLSID_RKVAImageObject, IID_IRKVAImageObject)) {
                image->SetImage(RKInterfacePtr<IRKGfxImage>(picture));
                if (auto draw = Append(image.Get(), list))
                    draw->SetPosition(at);
            }
        }
        return;
    }
    auto* text = dynamic_cast<RKBulletItem*>(bullet);
    // A bullet without characters makes no letter.
    if (!text || text->GetLength() <= 0 || !text->GetCharacters())
        return;
    RKInterfacePtr<IRKTextStyle2> style;
    style.Attach(new RKTextStyle2);
    style->CopyFrom(bullet);
    RKInterfacePtr<IRKGfxFill> fill;
    bullet->GetTextFill(fill);
    const auto& glyphs = text->GetGlyphPositions();
    const Letter l = MakeLetter(app, text->GetCharacters()[0], style, fill, bullet->GetMaskOrigin(),
                                glyphs.empty() ? RKFloatPoint() : glyphs[0], list);
    if (!l.draw)
        return;
    RKInterfacePtr<IRKVALetterObject> letter;
    RKFloatRect box;
    RKVAPosition first = 0;
    if (l.draw.QueryInto(IID_IRKVALetterObject, letter) && letter && (first = letter->GetFirstLetterPosition())) {
        RKInterfacePtr<IRKLetterRenderItem> item;
        letter->GetNextLetter(&item, &first);
        if (item)
            box = *item->GetBox();
    }
    bounds.Union(box.Offset(l.position.x, l.position.y), true);
}

void AddSubObject(IRKVADrawObject* letter, IRKVASubVectorObject* sub, int32_t kind)
{
    RKInterfacePtr<IRKVADrawObject> draw;
    if (!RKInterfacePtr<IRKUnknown>(sub).QueryInto(IID_IRKVADrawObject, draw) || !draw)
        return;
    draw->SetLayer(kind);
    letter->AddChild(RKInterfacePtr<IRKVAObject>(draw.Get()));
}

} // namespace RKTextToMovieConverterLocal

void RKReleaseDrawObjectList(RKList<IRKVADrawObject*>& list)
{
    while (!list.IsEmpty())
        if (IRKVADrawObject* o = list.RemoveHead())
            o->Release();
}

IRKUnknown* RKTextToMovieConverter::Create(void*)
{
    return static_cast<IRKTextToMovieConverter*>(new RKTextToMovieConverter);
}

bool RKTextToMovieConverter::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTextToMovieConverter))
        return Answer(static_cast<IRKTextToMovieConverter*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKTextToMovieConverter::Convert(IRKTextItem2** itemSlot, IRKTextItem2** bulletSlot,
                                     RKList<IRKVADrawObject*>& list, RKFloatRect& bounds,
                                     const RKInterfacePtr<IRKPolygon>& templatePolygon, int32_t,
                                     uint8_t noBackgrounds)
{
    using namespace RKTextToMovieConverterLocal;
    RKApp* app = RKApp::GetCurrent();
    if (bulletSlot) {
        if (*bulletSlot)
            ConvertBullet(app, *bulletSlot, list, bounds);
        *bulletSlot = nullptr;
    }
    if (!itemSlot)
        return;
    while (IRKTextItem2* run = *itemSlot) {
        auto* text = dynamic_cast<RKTextItem2*>(run);
        IRKLineItem2* line = run->GetLine();
        const int32_t count = text && text->GetCharacters() ? text->GetLength() : 0;
        if (count > 0) {
            RKInterfacePtr<IRKTextStyle2> style;
            style.Attach(new RKTextStyle2);
            style->CopyFrom(run);
            float a = 0.0f, d = 0.0f;
            if (line)
                line->GetSpacedExtents(&a, &d);
            const float cellTop = std::floor(1.0f - a), cellBottom = std::ceil(d + 1.0f);
            RKInterfacePtr<IRKGfxFill> fill, background;
            run->GetTextFill(fill);
            run->GetBackgroundFill(background);
            IRKVectorPenProperties* underlinePen = text->GetUnderlinePen();
            const int32_t underlineStyle = text->GetUnderlineStyle();
            const float thickness = line ? line->GetUnderlineThickness() : 0.0f;
            const float underlineOffset = line ? std::ceil(line->GetUnderlineOffset()) : 0.0f;
            const auto& glyphs = text->GetGlyphPositions();
            const RKPoint origin = run->GetMaskOrigin();
            const char16_t* chars = text->GetCharacters();
            float prevX = 0.0f;
            for (int32_t i = 0; i < count; ++i) {
                const RKFloatPoint glyph = size_t(i) < glyphs.size() ? glyphs[size_t(i)] : RKFloatPoint();
                float nextX;
                if (i + 1 < count)
                    nextX = size_t(i + 1) < glyphs.size() ? glyphs[size_t(i + 1)].x : glyph.x;
                else
                    nextX = run->GetNextInLine() ? run->GetWidth() : run->GetTextWidth();
                const Letter l = MakeLetter(app, chars[i], style, fill, origin, glyph, list);
                const RKFloatPoint c = l.centre;
                const RKFloatRect cell(-c.x, cellTop - c.y, std::ceil(nextX) - std::floor(prevX) + 1.0f - c.x,
                                       cellBottom - c.y);
                prevX = nextX;
                if (!l.draw)
                    continue;
                if (background && !noBackgrounds) {
                    auto polygon = RKMakeInstance<IRKPolygon>(app, CLSID_RKPolygon, IID_IRKPolygon);
                    auto brush = RKMakeInstance<IRKVectorBrushProperties>(app, CLSID_RKVectorBrushProperties,
                                                                          IID_IRKVectorBrushProperties);
                    auto sub =
                        RKMakeInstance<IRKVASubVectorObject>(app, CLSID_RKVASubVectorObject, IID_IRKVASubVectorObject);
                    if (polygon && brush && sub) {
                        polygon->AddRectangle(&cell, true);
                        brush->SetFill(background);
                        sub->SetPolygon(polygon);
                        sub->SetBrush(brush);
                        AddSubObject(l.draw.Get(), sub.Get(), 2);
                    }
                }
                if (underlinePen && line) {
                    auto polygon = RKMakeInstance<IRKPolygon>(app, CLSID_RKPolygon, IID_IRKPolygon);
                    auto pen = RKMakeInstance<IRKVectorPenProperties2>(app, CLSID_RKVectorPenProperties2,
                                                                       IID_IRKVectorPenProperties2);
                    auto penStyle =
                        RKMakeInstance<IRKVectorPenStyle>(app, CLSID_RKVectorPenStyle, IID_IRKVectorPenStyle);
                    auto sub =
                        RKMakeInstance<IRKVASubVectorObject>(app, CLSID_RKVASubVectorObject, IID_IRKVASubVectorObject);
                    RKInterfacePtr<IRKContour> contour;
                    if (polygon)
                        polygon->AddNewContour(contour, true);
                    if (contour && pen && penStyle && sub) {
                        const float y = underlineOffset + thickness * 0.5f - c.y;
                        contour->AddPoint(cell.left, y, kUnderlineStartKind);
                        contour->AddPoint(cell.right, y, kUnderlineEndKind);
                        pen->SetStyle(penStyle);
                        if (underlineStyle == 2 || underlineStyle == 3) {
                            const float dash = thickness * (underlineStyle == 2 ? 1.5f : 4.0f);
                            penStyle->SetSimpleDash(dash, 0.0f, 0);
                        }
                        pen->SetWidth(thickness);
                        pen->SetFill(fill);
                        sub->SetPolygon(polygon);
                        sub->SetPen(RKInterfacePtr<IRKVectorPenProperties>(pen.Get()));
                        AddSubObject(l.draw.Get(), sub.Get(), 1);
                    }
                }
                if (templatePolygon) {
                    RKInterfacePtr<IRKPolygon> copy;
                    templatePolygon->Clone(copy, true);
                    if (copy) {
                        const float dx = -l.position.x, dy = -l.position.y;
                        copy->Offset(&dx, &dy);
                        l.draw->SetAttribute(RKInterfacePtr<IRKUnknown>(copy.Get()));
                    }
                }
                bounds.Union(cell.Offset(l.position.x, l.position.y), true);
            }
        }
        if (run->GetTrailingSpaceCount() != 0)
            return;
        *itemSlot = run->GetNextInLine();
    }
}

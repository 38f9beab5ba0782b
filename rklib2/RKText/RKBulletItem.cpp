#include "rklib2/RKText/RKBulletItem.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "rklib2/RKVector/IRKPolygon.h"

namespace {

int32_t RKBulletRound(double v)
{
    return RKSaturate(v + 0.5, RKRounding::Floor);
}

const char* const kRKBulletWords[20] = {"",        "One",     "Two",       "Three",    "Four",
                                        "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                        "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                        "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kRKBulletTens[10] = {"", "", "Twenty", "Thirty", "Fourty", "Fifty", "Sixty", "Seventy", "Eighty",
                                       "Ninety"};
const char* const kRKBulletOrdinals[20] = {"",           "First",      "Second",      "Third",      "Fourth",
                                           "Fifth",      "Sixth",      "Seventh",     "Eighth",     "Ninth",
                                           "Tenth",      "Eleventh",   "Twelfth",     "Thirteenth", "Fourteenth",
                                           "Fifteenth",  "Sixteenth",  "Seventeenth", "Eighteenth", "Nineteenth"};
const char* const kRKBulletTenStems[10] = {"", "", "Twent", "Thirt", "Fourt", "Fift", "Sixt", "Sevent", "Eight",
                                           "Ninet"};

void RKBulletRomanDigit(std::string& out, int32_t digit, char one, char five, char ten)
{
    if (digit <= 0)
        return;
    if (digit == 4) {
        out += one;
        out += five;
    } else if (digit == 9) {
        out += one;
        out += ten;
    } else if (digit >= 5) {
        out += five;
        out.append(size_t(digit - 5), one);
    } else {
        out.append(size_t(digit), one);
    }
}

std::string RKBulletUpper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

} // namespace

// ---- bullet ----

RKBulletItem::RKBulletItem()
{
    ApplyBulletOffset();
}

bool RKBulletItem::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKBulletItem))
        return Answer(static_cast<IRKBulletItem*>(this), out);
    return RKTextItem2::QueryInterface(iid, out);
}

void RKBulletItem::SetBulletWidth(float width)
{
    m_boxWidth = RKSaturate(width);
}

void RKBulletItem::SetBulletOffset(float offset)
{
    m_bulletOffset = RKSaturate(offset);
    ApplyBulletOffset();
}

void RKBulletItem::ApplyBulletOffset()
{
    m_offset.x = float(m_bulletOffset);
}

IRKTextParagraphItem* RKBulletItem::Paragraph()
{
    return m_line ? m_line->GetParagraph() : nullptr;
}

void RKBulletItem::GetDocumentReferencePoint(RKFloatPoint& out)
{
    IRKTextParagraphItem* paragraph = Paragraph();
    IRKPaginatedText* document = paragraph ? paragraph->GetDocument() : nullptr;
    if (document)
        out = document->GetReferencePoint();
}

void RKBulletItem::Measure()
{
    if (m_measured && m_spaceWidth != 0.0f)
        return;
    RKTextItem2::Measure();
    // A glyph that overflows its box pushes the text to a tab stop.
    if (GetInkRight() >= m_boxWidth)
        if (IRKTextParagraphItem* paragraph = Paragraph()) {
            int64_t grown = int64_t(m_boxWidth) +
                            RKSaturate(paragraph->GetNextTabStop(float(GetInkRight() - m_boxWidth)));
            m_boxWidth = int32_t(std::clamp<int64_t>(grown, INT32_MIN, INT32_MAX));
        }
}

IRKTextItem2* RKBulletItem::HitTest(float, int32_t*, int32_t*, float* penX)
{
    if (penX)
        *penX += float(m_boxWidth);
    return nullptr;
}

bool RKBulletItem::MergeWith(IRKTextItem2* other)
{
    void* raw = nullptr;
    if (!other || !other->QueryInterface(IID_IRKBulletItem, &raw))
        return false;
    static_cast<IRKBulletItem*>(raw)->Release();
    return true;
}

IRKTextItem2* RKBulletItem::Clone(bool)
{
    return static_cast<IRKTextItem2*>(new RKBulletItem());
}

// ---- numbered bullet ----

RKNumberedBulletItem::RKNumberedBulletItem()
{
    SetNumberStyle(0, "", ".");
}

bool RKNumberedBulletItem::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKNumberedBulletItem))
        return Answer(static_cast<IRKNumberedBulletItem*>(this), out);
    return RKBulletItem::QueryInterface(iid, out);
}

void RKNumberedBulletItem::SetNumberStyle(uint32_t style, const char* prefix, const char* suffix)
{
    m_style = style;
    if (style > 7)
        return;
    m_prefix = prefix ? prefix : "";
    m_suffix = suffix ? suffix : "";
}

std::string RKNumberedBulletItem::NumberText(uint32_t style, int32_t n)
{
    const int32_t thousands = (n / 1000) % 10;
    const int32_t hundreds = (n / 100) % 10;
    int32_t tens = (n / 10) % 10;
    int32_t units = n % 10;
    switch (style) {
    case 0:
        return std::to_string(n);
    case 1: {
        const char* suffix = "th";
        if (tens != 1 && units >= 1 && units <= 3)
            suffix = units == 1 ? "st" : units == 2 ? "nd" : "rd";
        return std::to_string(n) + suffix;
    }
    case 2:
    case 3: {
        if (n < 1)
            return "";
        std::string out;
        if (thousands >= 1 && thousands <= 3)
            out.append(size_t(thousands), 'm');
        RKBulletRomanDigit(out, hundreds, 'c', 'd', 'm');
        RKBulletRomanDigit(out, tens, 'x', 'l', 'c');
        RKBulletRomanDigit(out, units, 'i', 'v', 'x');
        return style == 3 ? RKBulletUpper(out) : out;
    }
    case 4:
    case 5: {
        if (n < 1)
            return "";
        const int32_t r = n % 26;
        int32_t repeat = r ? n / 26 + 1 : n / 26;
        if (repeat > kMaxLetterRepeat)
            repeat = kMaxLetterRepeat;
        std::string out(size_t(repeat), r ? char('a' + r - 1) : 'z');
        return style == 5 ? RKBulletUpper(out) : out;
    }
    case 6:
    case 7: {
        if (n < 1)
            return "";
        if (tens == 1) {
            tens = 0;
            units += 10;
        }
        std::string out;
        if (thousands) {
            out += kRKBulletWords[thousands];
            out += " thousand ";
            if (style == 7 && !hundreds && !tens && !units)
                out += "th";
        }
        if (hundreds) {
            out += kRKBulletWords[hundreds];
            out += " hundred ";
            if (style == 7 && !tens && !units)
                out += "th";
        }
        if (tens) {
            if (style == 6) {
                out += kRKBulletTens[tens];
                if (units)
                    out += "-";
            } else {
                out += kRKBulletTenStems[tens];
                out += units ? "y-" : "ieth";
            }
        }
        if (units)
            out += style == 6 ? kRKBulletWords[units] : kRKBulletOrdinals[units];
        return out;
    }
    default:
        return "";
    }
}

void RKNumberedBulletItem::SetNumber(int32_t number)
{
    const std::string text = m_style > 7 ? std::string() : m_prefix + NumberText(m_style, number) + m_suffix;
    SetText(text.c_str());
}

// ---- graphical bullet ----

RKGraphicalBulletItem::~RKGraphicalBulletItem()
{
    DropPicture();
}

bool RKGraphicalBulletItem::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGraphicalBulletItem))
        return Answer(static_cast<IRKGraphicalBulletItem*>(this), out);
    return RKBulletItem::QueryInterface(iid, out);
}

void RKGraphicalBulletItem::DropPicture()
{
    if (m_picture) {
        m_picture->RemoveUser();
        m_picture->Unload();
        m_picture = nullptr;
    }
}

void RKGraphicalBulletItem::SetPicture(IRKGfxImage* picture)
{
    DropPicture();
    m_picture = picture;
    if (picture) {
        if (!picture->Load()) {
            m_picture = nullptr;
            return;
        }
        picture->AddUser();
        picture->GetRect(m_pictureRect);
    }
    Invalidate();
}

void RKGraphicalBulletItem::SetShape(IRKTemplateVector* shape)
{
    m_shape = shape;
    if (shape) {
        RKFloatRect bounds;
        shape->GetBounds(bounds);
        m_pictureRect = RKRect(RKBulletRound(double(bounds.left) + 0.499), RKBulletRound(double(bounds.top) + 0.499),
                               RKBulletRound(double(bounds.right) - 0.499),
                               RKBulletRound(double(bounds.bottom) - 0.499));
    }
    Invalidate();
}

void RKGraphicalBulletItem::FitToLine(IRKTextItem2* item, float* scale, int32_t* boxWidth)
{
    const float a = item->GetAscent() * 0.68f;
    const float h = float(int64_t(m_pictureRect.bottom) - m_pictureRect.top);
    const float w = float(int64_t(m_pictureRect.right) - m_pictureRect.left);
    // A picture is only ever made smaller.
    *scale = a + 1.0f < h ? a / h : 1.0f;
    float c = a;
    if (w > 0.0f)
        c = w * *scale;
    IRKTextParagraphItem* paragraph = Paragraph();
    if (float(m_boxWidth) < c && paragraph)
        *boxWidth = RKSaturate(paragraph->GetNextTabStop(c));
    else
        *boxWidth = m_boxWidth;
}

void RKGraphicalBulletItem::Measure()
{
    IRKTextItem2* first = m_line ? m_line->GetFirstItem() : nullptr;
    if (!first || m_measured)
        return;
    FitToLine(first, &m_pictureScale, &m_boxWidth);
    m_measured = 1;
}

void RKGraphicalBulletItem::PlaceAfterPrepare(float penX, float penY)
{
    if (!m_line)
        return;
    RKFloatPoint reference(0.0f, 0.0f);
    GetDocumentReferencePoint(reference);
    m_position = RKFloatPoint(penX + reference.x, penY + reference.y);
    const float h = float(int64_t(m_pictureRect.bottom) - m_pictureRect.top);
    IRKTextItem2* first = m_line->GetFirstItem();
    const float a = first ? 0.64f * first->GetAscent() : 0.0f;
    m_position.y -= a + 1.0f < h ? a : h;
}

void RKGraphicalBulletItem::Prepare(float* penX, float penY, const RKRect& clip, const RKFloatRect& crop,
                                    RKNamedPolygonArray* exports, float backgroundExtent, uint8_t partial)
{
    const float pen = *penX;
    RKBulletItem::Prepare(penX, penY, clip, crop, exports, backgroundExtent, partial);
    m_hasPassChain = false;
    PlaceAfterPrepare(pen, penY);
    m_documentPosition = m_position;
}

void RKGraphicalBulletItem::PrepareTransformed(float* penX, float penY, const RKGfxTransformChain* chain,
                                               const RKRect& clip, const RKFloatRect& crop, float backgroundExtent,
                                               uint8_t partial)
{
    const float pen = *penX;
    RKBulletItem::PrepareTransformed(penX, penY, chain, clip, crop, backgroundExtent, partial);
    PlaceAfterPrepare(pen, penY);
    m_documentPosition = m_position;
    m_hasPassChain = chain != nullptr;
    if (!chain)
        return;
    m_passChain = *chain;
    // The position reported is where the picture's corner lands on the target.
    float xy[2] = {m_position.x, m_position.y};
    chain->TransformPoints(xy, 1);
    m_position = RKFloatPoint(xy[0], xy[1]);
}

void RKGraphicalBulletItem::BuildDrawChain(RKGfxTransform& own, RKGfxTransformChain& out) const
{
    own.GetChain(out);
    if (m_hasPassChain)
        out.Append(m_passChain);
}

void RKGraphicalBulletItem::DrawText(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t, const RKRect& clip)
{
    if (polygon) {
        RKFloatRect bounds;
        polygon->GetBounds(bounds);
    }
    if (!target)
        return;
    RKGfxRegion region(clip);
    RKGfxDrawRequest request(region, 255);
    if (m_picture) {
        m_picture->AddUser();
        RKGfxTransform transform;
        transform.Scale(m_pictureScale, m_pictureScale, 1.0f);
        transform.TranslateMatrix(m_documentPosition.x, m_documentPosition.y, 0.0f);
        RKGfxTransformChain chain;
        BuildDrawChain(transform, chain);
        m_picture->Draw(target, m_pictureRect, chain, request);
        m_picture->RemoveUser();
    } else if (m_shape) {
        RKGfxTransform transform;
        transform.TranslateMatrix(float(m_pictureRect.right - m_pictureRect.left) * 0.5f,
                                  float(m_pictureRect.bottom - m_pictureRect.top) * 0.5f, 0.0f);
        transform.Scale(m_pictureScale, m_pictureScale, 1.0f);
        transform.Offset(m_documentPosition.x, m_documentPosition.y, 0.0f);
        RKGfxTransformChain chain;
        BuildDrawChain(transform, chain);
        const uint32_t record[3] = {0, uint32_t(m_shapeColour), uint32_t(m_shapeColour)};
        RKInterfacePtr<IRKGfxDrawTarget> held = target;
        m_shape->Draw(held, &chain, &request, record, 3);
    }
}

float RKGraphicalBulletItem::GetInkRect(RKRect& out)
{
    const double w = double(int64_t(m_pictureRect.right) - m_pictureRect.left) * m_pictureScale;
    const double h = double(int64_t(m_pictureRect.bottom) - m_pictureRect.top) * m_pictureScale;
    const int32_t dx = RKSaturate(m_offset.x);
    const int32_t dy = RKSaturate(m_offset.y);
    out = RKRect(dx, dy, RKSaturate(double(dx) + RKSaturate(w)), RKSaturate(double(dy) + RKSaturate(h)));
    return float(m_boxWidth);
}

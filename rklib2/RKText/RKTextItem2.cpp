#include "rklib2/RKText/RKTextItem2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/RKSysCodePage.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKText/IRKVariableItem.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKText/RKInvalidRect.h"
#include "rklib2/RKText/RKTextKernTable.h"
#include "rklib2/RKUtil2/IRKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKDrawObject.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

namespace RKTextItem2Detail {

constexpr float kItalicSlant = -0.23f;

int32_t Saturate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t Saturate16(float value)
{
    if (!(value == value))
        return 0;
    return int16_t(std::clamp(value, -32768.0f, 32767.0f));
}

} // namespace RKTextItem2Detail

using namespace RKTextItem2Detail;

RKInterfacePtr<IRKDrawObjectMan> RKTextItem2::TransformManagerOf(IRKTextFont* font)
{
    RKInterfacePtr<IRKTextTransformMan> transforms;
    transforms.Attach(font->GetTransformMan());
    RKInterfacePtr<IRKDrawObjectMan> manager;
    if (transforms)
        transforms.QueryInto(IID_IRKDrawObjectMan, manager);
    return manager;
}

// ---- construction ----

RKTextItem2::RKTextItem2()
{
    // The glyph placement forms of older processors give the same results as
    // the float form used here, so there is nothing to choose.
}

RKTextItem2* RKTextItem2::FromInterface(IRKTextItem2* item)
{
    return item ? dynamic_cast<RKTextItem2*>(item) : nullptr;
}

void RKTextItem2::CopyCommon(RKTextItem2* source)
{
    m_font = source->m_font;
    if (m_font)
        m_font->AddUse();
    m_pointSize = source->m_pointSize;
    m_scale = source->m_scale;
    m_effectiveSize = source->m_effectiveSize;
    m_textFill = source->m_textFill;
    m_backgroundFill = source->m_backgroundFill;
    m_shadowFill = source->m_shadowFill;
    m_shadowOffset = source->m_shadowOffset;
    m_resolution = source->m_resolution;
    m_offset = source->m_offset;
    m_line = source->m_line;
    m_codePage = source->m_codePage;
    m_bold = source->m_bold;
    m_italic = source->m_italic;
    m_outline = source->m_outline;
    m_underlinePen = source->m_underlinePen;
    m_underlineStyle = source->m_underlineStyle;
    m_renderQuality = source->m_renderQuality;
    m_kerning = source->m_kerning;
    m_kernTableName = source->m_kernTableName;
    m_tracking = source->m_tracking;
}

RKTextItem2::RKTextItem2(IRKTextItem2* sourceItem)
{
    RKTextItem2* source = FromInterface(sourceItem);
    if (!source)
        return;
    CopyCommon(source);
    SetTextW(source->GetCharacters());
    m_trailingSpaces = source->m_trailingSpaces;
    if (m_trailingSpaces && !m_space[0])
        MakeSpaceCharacter();
    m_tab = source->m_tab;
    m_tabWidth = source->m_tabWidth;
    m_widthScale = 1.0f;
    m_letterSpacing = m_wordSpacing = 0;
    m_baselineMode = 0;
    Invalidate();
}

RKTextItem2::RKTextItem2(IRKTextItem2* sourceItem, bool withText)
{
    RKTextItem2* source = FromInterface(sourceItem);
    if (!source)
        return;
    CopyCommon(source);
    m_widthScale = sourceItem->GetWidthScale();
    m_baselineMode = source->m_baselineMode;
    if (withText) {
        SetTextW(source->GetCharacters());
        m_trailingSpaces = sourceItem->GetTrailingSpaceCount();
        if (m_trailingSpaces && !m_space[0])
            MakeSpaceCharacter();
        m_tab = source->m_tab;
        m_tabWidth = source->m_tabWidth;
    }
    Invalidate();
}

RKTextItem2::~RKTextItem2()
{
    if (m_font)
        m_font->ReleaseUse();
    // The chain owns the items after this one: release them without
    // recursion while this chain is their only holder.
    RKTextItem2* next = m_next;
    m_next = nullptr;
    while (next) {
        next->m_previous = nullptr;
        if (next->GetReferenceCount() == 1) {
            RKTextItem2* after = next->m_next;
            next->m_next = nullptr;
            next->Release();
            next = after;
        } else {
            next->Release();
            break;
        }
    }
}

IRKUnknown* RKTextItem2::Create(void*)
{
    auto* item = new (std::nothrow) RKTextItem2;
    return item ? static_cast<IRKUnknown*>(static_cast<IRKTextItem2*>(item)) : nullptr;
}

bool RKTextItem2::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTextItem2))
        return Answer(static_cast<IRKTextItem2*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

IRKTextItem2* RKTextItem2::Clone(bool withText)
{
    auto* item = new RKTextItem2(this, withText);
    return static_cast<IRKTextItem2*>(item);
}

void RKTextItem2::GetStyleValues(RKTextStyleValues& out)
{
    out.font = m_font;
    out.size = m_effectiveSize;
    out.widthScale = m_widthScale;
    out.bold = m_bold;
    out.italic = m_italic;
    out.outline = m_outline;
    out.baselineMode = m_baselineMode;
    out.resolution = m_resolution;
    out.renderQuality = m_renderQuality;
    out.transform = m_transform;
}

// ---- text ----

int32_t RKTextItem2::ResolveCodePage(int32_t wanted)
{
    int32_t page = m_font ? m_font->SelectCodePage(wanted) : 0;
    return page == 0 ? int32_t(RKSysGetACP()) : page;
}

std::u16string RKTextItem2::ConvertToWide(const char* bytes, int32_t count)
{
    std::u16string out;
    if (!bytes || count == 0)
        return out;
    const uint32_t page = uint32_t(ResolveCodePage(m_codePage));
    const int needed = RKSysMultiByteToWideChar(page, bytes, count, nullptr, 0);
    if (needed <= 0) {
        // A page this system lacks: each byte stands for itself.
        for (int32_t i = 0; i < count; ++i)
            out.push_back(char16_t(uint8_t(bytes[i])));
        return out;
    }
    out.resize(size_t(needed));
    const int written = RKSysMultiByteToWideChar(page, bytes, count, out.data(), needed);
    out.resize(size_t(written > 0 ? written : 0));
    return out;
}

void RKTextItem2::ClearText()
{
    m_chars.clear();
    m_count = 0;
    m_space[0] = m_space[1] = 0;
    m_trailingSpaces = 0;
}

void RKTextItem2::MakeSpaceCharacter()
{
    const std::u16string space = ConvertToWide(" ", 1);
    m_space[0] = space.empty() ? u' ' : space[0];
    m_space[1] = 0;
}

void RKTextItem2::StoreCharacters(const char16_t* text, size_t count)
{
    m_chars.assign(text, text + count);
    m_count = int32_t(count);
    if (!m_chars.empty())
        m_chars.push_back(0);
}

void RKTextItem2::SetText(const char* text)
{
    Invalidate();
    if (!m_font)
        return;
    ClearText();
    if (!text)
        return;
    size_t length = std::strlen(text);
    while (length && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    if (!length)
        return;
    MakeSpaceCharacter();
    while (length && text[length - 1] == ' ') {
        --length;
        ++m_trailingSpaces;
    }
    if (!length)
        return;
    const std::u16string wide = ConvertToWide(text, int32_t(length));
    StoreCharacters(wide.data(), wide.size());
}

void RKTextItem2::SetTextW(const char16_t* text)
{
    Invalidate();
    ClearText();
    if (!text || !text[0])
        return;
    size_t length = 0;
    while (text[length])
        ++length;
    MakeSpaceCharacter();
    while (length && text[length - 1] == m_space[0]) {
        --length;
        ++m_trailingSpaces;
    }
    if (!length)
        return;
    StoreCharacters(text, length);
    if (m_font && m_font->IsSymbolFont()) {
        for (int32_t i = 0; i < m_count; ++i)
            if (m_chars[size_t(i)] != 32)
                m_chars[size_t(i)] = char16_t(m_chars[size_t(i)] | 0xF000);
    }
}

const char* RKTextItem2::GetText()
{
    // Sized to the text: no cap on length, room for double-byte pages.
    m_narrowText = "";
    if (m_count <= 0)
        return m_narrowText.GetText();
    const uint32_t page = uint32_t(ResolveCodePage(0));
    const int needed = RKSysWideCharToMultiByte(page, m_chars.data(), m_count, nullptr, 0);
    if (needed > 0) {
        std::string narrow(size_t(needed), '\0');
        const int written = RKSysWideCharToMultiByte(page, m_chars.data(), m_count, narrow.data(), needed);
        narrow.resize(size_t(written > 0 ? written : 0));
        m_narrowText = narrow.c_str();
    }
    return m_narrowText.GetText();
}

void RKTextItem2::TraceText(const char16_t* text)
{
    if (!text)
        return;
    char buffer[512] = {};
    size_t length = 0;
    while (text[length])
        ++length;
    RKSysWideCharToMultiByte(uint32_t(ResolveCodePage(0)), text, int(length), buffer, int(sizeof buffer - 1));
    RKTRACE("%s\n", buffer);
}

int32_t RKTextItem2::CountSpaces()
{
    int32_t spaces = m_trailingSpaces;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_space[0] && m_chars[size_t(i)] == m_space[0])
            ++spaces;
    return spaces;
}

bool RKTextItem2::HasSpaces()
{
    if (m_trailingSpaces || m_tab)
        return true;
    return m_space[0] && m_count && std::find(m_chars.begin(), m_chars.begin() + m_count, m_space[0]) !=
                                         m_chars.begin() + m_count;
}

bool RKTextItem2::ContainsCharacter(char16_t character)
{
    if (m_space[0] && character == m_space[0] && m_trailingSpaces)
        return true;
    return m_count && std::find(m_chars.begin(), m_chars.begin() + m_count, character) != m_chars.begin() + m_count;
}

char16_t* RKTextItem2::NextToken(int32_t* position, const char16_t* delimiters)
{
    if (!m_count) {
        *position = -1;
        return nullptr;
    }
    const char16_t* set = delimiters ? delimiters : m_space;
    const int32_t start = std::max(*position, 0);
    for (int32_t i = start; i < m_count; ++i) {
        const char16_t c = m_chars[size_t(i)];
        bool isDelimiter = false;
        for (const char16_t* d = set; *d; ++d)
            if (*d == c)
                isDelimiter = true;
        if (isDelimiter) {
            auto* token = new char16_t[size_t(i - start + 2)];
            std::copy(m_chars.begin() + start, m_chars.begin() + i + 1, token);
            token[i - start + 1] = 0;
            *position = i + 1;
            return token;
        }
    }
    *position = m_count + 1;
    return nullptr;
}

// ---- attributes ----

void RKTextItem2::SetFont(IRKTextFont* font)
{
    if (m_font) {
        m_font->ReleaseUse();
        m_font.Release();
    }
    m_font = font;
    if (m_font)
        m_font->AddUse();
    Invalidate();
}

void RKTextItem2::SetPointSize(const float* points)
{
    if (*points == m_pointSize)
        return;
    m_pointSize = *points;
    m_effectiveSize = m_pointSize * m_scale;
    Invalidate();
}

void RKTextItem2::SetScale(float scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_effectiveSize = m_pointSize * m_scale;
    Invalidate();
}

void RKTextItem2::SetResolution(const int32_t* dpi)
{
    m_resolution = *dpi;
    Invalidate();
}

void RKTextItem2::SetWidthScale(const float* scale)
{
    if (*scale == m_widthScale)
        return;
    InvalidateFrom(0);
    Invalidate();
    m_widthScale = *scale;
}

void RKTextItem2::SetLetterSpacing(float spacing)
{
    UpdateFont(false);
    if (m_transform && CanMeasure())
        m_transform->DivideByHorizontalScale(&spacing);
    const int16_t units = Saturate16(spacing);
    if (units == m_letterSpacing)
        return;
    InvalidateFrom(0);
    Invalidate();
    m_letterSpacing = units;
}

void RKTextItem2::SetWordSpacing(float spacing)
{
    UpdateFont(false);
    if (m_transform && CanMeasure())
        m_transform->DivideByHorizontalScale(&spacing);
    const int16_t units = Saturate16(spacing);
    if (units == m_wordSpacing)
        return;
    InvalidateFrom(0);
    Invalidate();
    m_wordSpacing = units;
}

void RKTextItem2::ResetSpacing()
{
    const float one = 1.0f;
    SetWidthScale(&one);
    SetWordSpacing(0.0f);
    SetLetterSpacing(0.0f);
}

void RKTextItem2::SetBold(const bool* bold)
{
    m_bold = *bold ? 1 : 0;
    Invalidate();
}

void RKTextItem2::SetItalic(const bool* italic)
{
    m_italic = *italic ? 1 : 0;
    Invalidate();
}

void RKTextItem2::SetOutline(const bool* outline)
{
    m_outline = *outline ? 1 : 0;
    Invalidate();
}

void RKTextItem2::SetBaselineMode(int16_t mode)
{
    if (mode == m_baselineMode)
        return;
    m_baselineMode = mode;
    m_fontSynchronised = 0;
    Invalidate();
}

void RKTextItem2::SetKerning(bool kerning, const char* tableName)
{
    m_kerning = kerning ? 1 : 0;
    m_kernTableName = tableName ? tableName : "";
    Invalidate();
}

bool RKTextItem2::GetKerning(RKString& tableName)
{
    tableName = m_kernTableName;
    return m_kerning != 0;
}

IRKAlphaSurface* RKTextItem2::GetMaskSurface()
{
    if (m_mask)
        m_mask->AddRef();
    return m_mask.Get();
}

// ---- the font's transform ----

bool RKTextItem2::CanMeasure()
{
    // A font that failed to load has no units per em; a size of 0, a
    // non-finite size or a zero scale would divide by 0 further on.
    if (!m_font || !m_transform || m_font->GetUnitsPerEm() == 0)
        return false;
    if (!std::isfinite(m_effectiveSize) || m_effectiveSize <= 0.0f || !std::isfinite(m_widthScale))
        return false;
    float h = 1.0f, v = 1.0f;
    m_transform->MultiplyByHorizontalScale(&h);
    m_transform->MultiplyByVerticalScale(&v);
    return std::isfinite(h) && std::isfinite(v) && h != 0.0f && v != 0.0f;
}

bool RKTextItem2::UpdateFont(bool force)
{
    if (!m_font)
        return false;
    RKInterfacePtr<IRKTextTransformMan> transforms;
    transforms.Attach(m_font->GetTransformMan());
    RKInterfacePtr<IRKDrawObjectMan> manager = TransformManagerOf(m_font.Get());
    bool changed = false;
    if (!m_transform) {
        if (manager) {
            RKDrawObjectPosition position = nullptr;
            RKInterfacePtr<IRKDrawObject> first;
            first.Attach(manager->GetFirst(position));
            RKInterfacePtr<IRKTextTransform> stored;
            if (first && first.QueryInto(IID_IRKTextTransform, stored))
                m_transform = stored.Get();
        }
        if (!m_transform && transforms) {
            const int16_t weight = 0;
            const int16_t dpi = int16_t(m_resolution & 0xFFFF);
            const float size = std::isfinite(m_effectiveSize) ? m_effectiveSize : 0.0f;
            m_transform.Attach(transforms->CreateTransform(&size, &weight, &dpi));
            force = true;
        }
        changed = true;
    }
    IRKTextTransform* t = m_transform.Get();
    if (!t)
        return changed;
    // Runs of one font share its first transform: a run at another
    // resolution brings the transform to its own.
    if (const int16_t dpi = int16_t(m_resolution & 0xFFFF); dpi > 0) {
        float perPoint = 72.0f;
        t->PointsToPixels(&perPoint);
        if (std::lround(perPoint) != dpi) {
            t->SetResolution(&dpi);
            changed = true;
        }
    }
    if (t->GetWidthScale() != m_widthScale) {
        t->SetWidthScale(&m_widthScale);
        changed = true;
    }
    if (t->HasSlant() != (m_italic != 0)) {
        if (m_italic)
            t->SetSlant(&kItalicSlant);
        else
            t->ClearSlant();
        changed = true;
    }
    bool sizeChanged = false;
    float target = m_effectiveSize * 1000.0f;
    if (m_baselineMode != 0)
        target *= 0.66f;
    if (!std::isfinite(target))
        target = 0.0f;
    if (t->GetSize() * 1000.0f != target) {
        const float size = target * 0.001f;
        t->SetSize(&size);
        changed = true;
        sizeChanged = true;
    }
    // With the outline style, bold thickens the outline's weight instead:
    // outline mode and a stroke weight exclude each other in the transform.
    const bool outlineMode = m_bold && !m_outline;
    // Outline mode takes its stroke from the size: it follows the size,
    // and is made again when the size changes.
    if (t->IsOutline() != outlineMode || (outlineMode && sizeChanged)) {
        if (outlineMode && t->IsOutline())
            t->SetOutlineOff();
        if (outlineMode)
            t->SetOutlineOn(0);
        else
            t->SetOutlineOff();
        changed = true;
    }
    if (!m_font->IsLoaded()) {
        force = true;
        changed = true;
    }
    const int16_t present = t->GetWeight();
    if (m_outline) {
        int64_t weight = int64_t(std::clamp(target / 240.0f, 0.0f, 32767.0f));
        if (m_bold) {
            // The weight bold's outline mode would have: the size in pixels
            // per unit x 5000.
            float perUnit = 1.0f;
            t->MultiplyBySizeFactor(&perUnit);
            weight += int64_t(std::clamp(perUnit * 5000.0f, 0.0f, 32767.0f));
        }
        weight = std::clamp<int64_t>(weight, 50, 32767);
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
    m_fontSynchronised = 1;
    RKInterfacePtr<IRKDrawObject> object;
    m_transform.QueryInto(IID_IRKDrawObject, object);
    // The scales every measure reads come from the recomputed matrix.
    if (changed)
        t->Recompute();
    if (force) {
        RKInterfacePtr<IRKDrawObject> current;
        if (manager)
            current.Attach(manager->GetCurrent());
        if (object && (changed || !current || current->GetId() != object->GetId())) {
            if (manager)
                manager->Add(object.Get());
            // Equal transforms share one stored copy; this run draws with its own.
            if (auto* own = dynamic_cast<RKDrawObject*>(object.Get()))
                own->Select();
        }
    }
    return changed;
}

// ---- measuring ----

RKTextKernTable* RKTextItem2::FindKernTable()
{
    RKApp* app = RKApp::GetCurrent();
    if (!app)
        return nullptr;
    RKInterfacePtr<IRKTextKern> kern;
    if (!app->GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, kern, nullptr, true) || !kern)
        return nullptr;
    return kern->FindTable(m_kernTableName.GetText());
}

float RKTextItem2::MeasureCharacters(float box[4])
{
    m_positions.assign(size_t(m_count), 0);
    m_glyphPositions.assign(size_t(m_count), RKFloatPoint());
    IRKTextTransform* t = m_transform.Get();
    const int32_t o = t->GetOutlineExtra();
    const float s = t->GetSlant();
    const int32_t spaceAdvance = m_font->GetEngineValue(0) + o;
    RKTextKernTable* table = m_kerning ? FindKernTable() : nullptr;
    const bool tracking = m_tracking != 100;
    int64_t a = 0;
    int64_t spacing = 0;
    float inkLeft = 0.0f, inkRight = 0.0f;
    int32_t yMin = 0, yMax = 0;
    bool first = true;
    for (int32_t i = 0; i < m_count; ++i) {
        const char16_t c = m_chars[size_t(i)];
        if (c == m_space[0]) {
            a += spaceAdvance;
            inkRight += float(spaceAdvance);
            spacing += m_letterSpacing + m_wordSpacing;
            if (i == 0)
                inkLeft = 0.0f;
        } else {
            const RKDrawGlyphRecord* record = nullptr;
            int64_t advance = t->GetAdvance(int16_t(c), &record);
            advance += o;
            if (table && i + 1 < m_count && table->firstCharacter[c & 0xFF]) {
                const uint32_t key = uint32_t(c) | (uint32_t(m_chars[size_t(i + 1)]) << 16);
                if (const RKTextKernPairMap::Node* pair = table->pairs.Find(key); pair && pair->value > 0)
                    advance = advance * pair->value / 100;
            }
            if (tracking)
                advance = advance * m_tracking / 100;
            if (!record) {
                // No glyph: stepped over like a space, no ink.
                a += spaceAdvance;
                spacing += m_letterSpacing;
            } else {
                if (first) {
                    inkLeft = float(record->xMin);
                    yMin = record->yMin;
                    yMax = record->yMax;
                    first = false;
                } else {
                    yMin = std::min<int32_t>(yMin, record->yMin);
                    yMax = std::max<int32_t>(yMax, record->yMax);
                }
                if (i == m_count - 1) {
                    inkRight += float(record->xMax);
                    if (s != 0.0f) {
                        inkRight += s * float(yMin);
                        inkLeft += s * float(yMax);
                    }
                } else {
                    inkRight += float(advance);
                }
                a += advance;
                spacing += m_letterSpacing;
            }
        }
        m_positions[size_t(i)] = Saturate(a + spacing);
    }
    m_spacingTotal = float(spacing);
    box[0] = inkLeft;
    box[1] = float(yMax);
    box[2] = inkRight - inkLeft;
    box[3] = float(yMax - yMin);
    return float(a);
}

void RKTextItem2::Measure()
{
    if (m_measured && m_spaceWidth != 0.0f)
        return;
    UpdateFont(true);
    m_renderInfo.Reset();
    m_spacingTotal = 0.0f;
    const bool usable = CanMeasure();
    if (usable) {
        IRKTextTransform* t = m_transform.Get();
        const float space = float(int32_t(m_font->GetEngineValue(0)) + t->GetOutlineExtra()) * float(m_tracking) / 100.0f;
        m_spaceWidth = space;
        m_nominalSpaceWidth = space;
        t->MultiplyByHorizontalScale(&m_spaceWidth);
        t->MultiplyBySizeFactor(&m_nominalSpaceWidth);
        m_extraPerSpace = float(m_letterSpacing + m_wordSpacing);
        t->MultiplyByHorizontalScale(&m_extraPerSpace);
    } else {
        m_spaceWidth = m_nominalSpaceWidth = m_extraPerSpace = 0.0f;
    }
    if (usable && m_count > 0) {
        IRKTextTransform* t = m_transform.Get();
        float box[4];
        const float advance = MeasureCharacters(box);
        m_textWidth = m_nominalWidth = m_nominalWidthCopy = advance;
        m_inkLeft = box[0];
        m_inkTop = box[1];
        m_inkWidth = box[2];
        float inkHeight = box[3];
        t->MultiplyByHorizontalScale(&m_textWidth);
        t->MultiplyByHorizontalScale(&m_inkWidth);
        t->MultiplyByHorizontalScale(&m_inkLeft);
        t->MultiplyByVerticalScale(&m_inkTop);
        t->MultiplyByVerticalScale(&inkHeight);
        t->MultiplyBySizeFactor(&m_nominalWidth);
        t->MultiplyBySizeFactor(&m_nominalWidthCopy);
        t->MultiplyByHorizontalScale(&m_spacingTotal);
        m_inkWidth += m_spacingTotal;
        m_inkRight = ToPixel(std::ceil(m_inkWidth + m_inkLeft));
        m_inkHeight = ToPixel(std::ceil(inkHeight));
        if (m_baselineMode == 2)
            m_offset.y = -GetAscent() * 0.5f;
        else if (m_baselineMode == 1)
            m_offset.y = -GetDescent() * 0.5f;
        else
            m_offset.y = 0.0f;
    } else {
        m_positions.clear();
        m_glyphPositions.clear();
        m_inkLeft = m_inkTop = m_inkWidth = 0.0f;
        m_textWidth = m_nominalWidth = m_nominalWidthCopy = 0.0f;
        m_inkRight = m_inkHeight = 0;
        m_spacingTotal = 0.0f;
    }
    m_measured = 1;
    m_prepared = 0;
}

float RKTextItem2::GetWidth()
{
    float width = m_textWidth + m_spacingTotal + float(m_trailingSpaces) * (m_spaceWidth + m_extraPerSpace);
    if (m_tab)
        width += m_tabWidth;
    return width;
}

float RKTextItem2::GetWidthWithoutTab()
{
    return GetWidth() - (m_tab ? m_tabWidth : 0.0f);
}

float RKTextItem2::GetStyleExtra()
{
    float extra = m_italic ? 0.23f * m_inkTop : 0.0f;
    if (m_transform && m_transform->GetWeight() != 0) {
        const int32_t weight = m_transform->GetWeight();
        extra += float((weight < 0 ? -weight : weight) / 100);
    }
    return extra;
}

float RKTextItem2::GetInkRect(RKRect& out)
{
    out.left = ToPixel(m_offset.x);
    out.top = ToPixel(m_offset.y);
    out.right = out.left + m_inkRight;
    out.bottom = out.top + m_inkHeight;
    return m_offset.x + m_textWidth;
}

float RKTextItem2::GetAscent()
{
    UpdateFont(false);
    if (!m_font || !m_transform)
        return 0.0f;
    float ascent = float(m_font->GetBoxYMax());
    m_transform->MultiplyByVerticalScale(&ascent);
    if (!std::isfinite(ascent))
        return 0.0f;
    return m_baselineMode == 2 ? ascent * 1.5f : ascent;
}

float RKTextItem2::GetDescent()
{
    UpdateFont(false);
    if (!m_font || !m_transform)
        return 0.0f;
    float descent = float(m_font->GetBoxYMin());
    m_transform->MultiplyByVerticalScale(&descent);
    if (!std::isfinite(descent))
        return 0.0f;
    return m_baselineMode == 1 ? descent * 1.5f : descent;
}

float RKTextItem2::GetCharacterX(int32_t i)
{
    if (i < 1)
        return 0.0f;
    if (i < m_count) {
        if (size_t(i - 1) >= m_positions.size())
            return 0.0f;
        float x = float(m_positions[size_t(i - 1)]);
        if (m_transform)
            m_transform->MultiplyByHorizontalScale(&x);
        return x;
    }
    float x = m_textWidth + m_spacingTotal;
    int32_t n = i - m_count;
    if (m_tab && i > m_count + m_trailingSpaces) {
        x += m_tabWidth;
        --n;
    }
    if (n > 0)
        x += float(n) * (m_spaceWidth + m_extraPerSpace);
    return x;
}

IRKTextItem2* RKTextItem2::HitTest(float x, int32_t* position, int32_t* offset, float* penX)
{
    UpdateFont(false);
    Measure();
    const float w = GetWidth();
    if (!(*penX + w > x)) {
        *position += 2 * GetCharacterCount();
        *penX += w;
        return nullptr;
    }
    float fx = x;
    float start = *penX - 1.0f;
    float step = m_spaceWidth + m_extraPerSpace;
    float tabWidth = m_tabWidth;
    if (CanMeasure()) {
        m_transform->DivideByHorizontalScale(&fx);
        m_transform->DivideByHorizontalScale(&start);
        m_transform->DivideByHorizontalScale(&step);
        m_transform->DivideByHorizontalScale(&tabWidth);
    }
    float previous = start;
    for (int32_t i = 0; i < m_count && size_t(i) < m_positions.size(); ++i) {
        const float boundary = start + float(m_positions[size_t(i)]);
        if (!(boundary < fx)) {
            *offset = fx <= (previous + boundary) * 0.5f ? 2 * i + 1 : 2 * i + 2;
            *position += *offset;
            return this;
        }
        previous = boundary;
    }
    *offset = 2 * m_count;
    *position += *offset;
    float boundary = m_count > 0 && !m_positions.empty() ? start + float(m_positions.back()) : start;
    for (int32_t j = 1; j <= m_trailingSpaces; ++j) {
        const float last = boundary;
        boundary += step;
        if (!(boundary < fx)) {
            const int32_t half = fx <= (last + boundary) * 0.5f ? 2 * j - 1 : 2 * j;
            *offset += half;
            *position += half;
            return this;
        }
    }
    *offset += 2 * m_trailingSpaces;
    *position += 2 * m_trailingSpaces;
    if (m_tab && fx > boundary + tabWidth * 0.5f) {
        *offset += 2;
        *position += 2;
    }
    return this;
}

int32_t RKTextItem2::FindBreak(float width, bool atWords)
{
    if (m_count < 2)
        return -1;
    Measure();
    // The transform is shared by runs: it must be this run's before its
    // scale is used (a measured run skips the update in Measure).
    UpdateFont(false);
    if (!CanMeasure())
        return -1;
    IRKTextTransform* t = m_transform.Get();
    const int32_t o = t->GetOutlineExtra();
    float limit = width;
    t->DivideByHorizontalScale(&limit);
    limit += float(o);
    int64_t total = 0;
    int32_t lastSpace = -1;
    int32_t stop = -1;
    for (int32_t i = 0; i < m_count; ++i) {
        const char16_t c = m_chars[size_t(i)];
        if (c == m_space[0]) {
            total += m_font->GetEngineValue(0);
            lastSpace = i;
        } else {
            const RKDrawGlyphRecord* record = nullptr;
            const int32_t advance = t->GetAdvance(int16_t(c), &record);
            if (record)
                total += i == m_count - 1 ? int64_t(record->xMax) : int64_t(advance) + o;
        }
        if (float(total) > limit) {
            stop = i;
            break;
        }
    }
    // At words the break is the last space that fits, also when the whole
    // run would (a line looking back for a break splits such a run).
    if (atWords)
        return lastSpace;
    return stop < 0 ? m_count - 1 : stop - 1;
}

int32_t RKTextItem2::SplitHead(IRKTextItem2* target, float width, bool atWords, bool force)
{
    int32_t n = FindBreak(width, atWords);
    // With force a run that holds characters gives at least one.
    if (m_count > 0 && force && n == -1)
        n = 0;
    if (n < 0 || !target)
        return n;
    std::vector<char16_t> head(m_chars.begin(), m_chars.begin() + n + 1);
    head.push_back(0);
    target->SetTextW(head.data());
    RemoveHead(n + 1);
    return n + 1;
}

void RKTextItem2::Truncate(int32_t position, bool adjustLine)
{
    InvalidateFrom(position);
    const int32_t before = GetCharacterCount();
    // A truncated run never keeps its tab: cleared before the line's count
    // is adjusted, which counts it.
    m_tab = 0;
    if (position <= 0) {
        if (m_line)
            m_line->AddCharacterCount(-before);
        m_chars.clear();
        m_count = 0;
        m_trailingSpaces = 0;
    } else if (m_count > 0) {
        const int32_t length = m_count;
        if (position < length) {
            int32_t kept = position;
            int32_t spaces = 0;
            while (kept > 0 && m_chars[size_t(kept - 1)] == m_space[0]) {
                --kept;
                ++spaces;
            }
            m_chars.resize(size_t(kept));
            m_count = kept;
            if (kept)
                m_chars.push_back(0);
            m_trailingSpaces = spaces;
        } else if (position <= length + m_trailingSpaces) {
            m_tab = 0;
            m_trailingSpaces = position - length;
        }
        if (adjustLine && m_line)
            m_line->AddCharacterCount(GetCharacterCount() - before);
    } else {
        if (m_trailingSpaces > position)
            m_trailingSpaces = position;
        if (adjustLine && m_line)
            m_line->AddCharacterCount(GetCharacterCount() - before);
    }
    m_tab = 0;
    m_tabWidth = 0.0f;
    Invalidate();
}

void RKTextItem2::RemoveHead(int32_t position)
{
    if (!m_count && !m_trailingSpaces && !m_tab)
        return;
    InvalidateFrom(0);
    if (position < 0)
        position = 0;
    const int32_t length = m_count;
    if (position < length) {
        std::vector<char16_t> rest(m_chars.begin() + position, m_chars.begin() + length);
        StoreCharacters(rest.data(), rest.size());
    } else {
        m_chars.clear();
        m_count = 0;
        if (position > length) {
            const int64_t left = int64_t(m_trailingSpaces) - (int64_t(position) - length);
            if (left < 0) {
                m_trailingSpaces = 0;
                m_tab = 0;
                m_tabWidth = 0.0f;
            } else {
                m_trailingSpaces = int32_t(left);
            }
        }
    }
    Invalidate();
}

bool RKTextItem2::MergeWith(IRKTextItem2* otherItem)
{
    if (m_tab || !otherItem)
        return false;
    RKTextItem2* other = FromInterface(otherItem);
    if (!other)
        return false;
    if (m_trailingSpaces && other->m_count)
        return false;
    {
        RKInterfacePtr<IRKUnknown> variable;
        void* raw = nullptr;
        if (otherItem->QueryInterface(IID_IRKVariableItem, &raw)) {
            static_cast<IRKUnknown*>(raw)->Release();
            return false;
        }
    }
    if (bool(m_font) != bool(other->m_font))
        return false;
    if (m_font) {
        RKInterfacePtr<IRKDrawObject> a, b;
        m_font.QueryInto(IID_IRKDrawObject, a);
        other->m_font.QueryInto(IID_IRKDrawObject, b);
        if (a.Get() != b.Get() && (!a || !b || !a->IsEqual(b.Get())))
            return false;
    }
    if (m_effectiveSize != other->m_effectiveSize || m_bold != other->m_bold || m_italic != other->m_italic ||
        m_baselineMode != other->m_baselineMode || m_outline != other->m_outline)
        return false;
    if (bool(m_underlinePen) != bool(other->m_underlinePen))
        return false;
    if (m_underlinePen && m_underlinePen.Get() != other->m_underlinePen.Get() &&
        m_underlinePen->IsDifferent(other->m_underlinePen.Get()))
        return false;
    auto fillsDiffer = [](IRKGfxFill* a, IRKGfxFill* b) {
        if (bool(a) != bool(b))
            return true;
        return a && a != b && !a->IsEqual(b);
    };
    if (fillsDiffer(m_textFill.Get(), other->m_textFill.Get()) ||
        fillsDiffer(m_backgroundFill.Get(), other->m_backgroundFill.Get()))
        return false;
    if (m_shadowFill.Get() != other->m_shadowFill.Get())
        return false;
    if (m_shadowFill && (m_shadowOffset.x != other->m_shadowOffset.x || m_shadowOffset.y != other->m_shadowOffset.y))
        return false;
    if (m_kerning != other->m_kerning)
        return false;
    if (m_kerning && std::strcmp(m_kernTableName.GetText(), other->m_kernTableName.GetText()) != 0)
        return false;
    if (m_tracking != other->m_tracking)
        return false;

    const int32_t formerCount = m_count;
    if (other->m_count) {
        std::vector<char16_t> joined(m_chars.begin(), m_chars.begin() + m_count);
        joined.insert(joined.end(), other->m_chars.begin(), other->m_chars.begin() + other->m_count);
        joined.push_back(0);
        const int32_t spaces = m_trailingSpaces;
        SetTextW(joined.data());
        m_trailingSpaces += spaces;
    }
    if (other->m_trailingSpaces) {
        m_trailingSpaces += other->m_trailingSpaces;
        if (!m_space[0])
            MakeSpaceCharacter();
    }
    if (other->m_tab) {
        m_tab = 1;
        m_tabWidth = other->m_tabWidth;
    }
    Invalidate();
    InvalidateFrom(formerCount);
    return true;
}

// ---- the chain ----

IRKTextItem2* RKTextItem2::GetNext()
{
    if (m_next)
        return m_next;
    for (IRKLineItem2* line = m_line ? m_line->GetNextLineInText() : nullptr; line; line = line->GetNextLineInText())
        if (IRKTextItem2* first = line->GetFirstItem())
            return first;
    return nullptr;
}

IRKTextItem2* RKTextItem2::GetPrevious()
{
    if (m_previous)
        return m_previous;
    for (IRKLineItem2* line = m_line ? m_line->GetPreviousLineInText() : nullptr; line;
         line = line->GetPreviousLineInText()) {
        IRKTextItem2* item = line->GetFirstItem();
        if (!item)
            continue;
        while (IRKTextItem2* next = item->GetNextInLine())
            item = next;
        return item;
    }
    return nullptr;
}

void RKTextItem2::InsertBefore(IRKTextItem2* itemInterface)
{
    RKTextItem2* item = FromInterface(itemInterface);
    if (!item)
        return;
    item->AddRef();
    item->m_line = m_line;
    if (m_line) {
        m_line->IncludeExtents(item->GetAscent(), item->GetDescent());
        m_line->InvalidateParagraphArea();
    }
    RKTextItem2* oldPrevious = m_previous;
    m_previous = item;
    item->m_next = this;
    RKTextItem2* far = item;
    for (RKTextItem2* member = item->m_previous; member; member = member->m_previous) {
        member->m_line = m_line;
        member->m_prepared = 0;
        if (m_line)
            m_line->IncludeExtents(member->GetAscent(), member->GetDescent());
        far = member;
    }
    far->m_previous = oldPrevious;
    if (oldPrevious)
        oldPrevious->m_next = far;
    for (RKTextItem2* after = this; after; after = after->m_next)
        after->m_prepared = 0;
    InvalidateFrom(0);
}

void RKTextItem2::InsertAfter(IRKTextItem2* itemInterface)
{
    RKTextItem2* item = FromInterface(itemInterface);
    if (!item)
        return;
    item->AddRef();
    item->m_line = m_line;
    item->m_prepared = 0;
    if (m_line) {
        m_line->IncludeExtents(item->GetAscent(), item->GetDescent());
        m_line->InvalidateParagraphArea();
    }
    RKTextItem2* oldNext = m_next;
    m_next = item;
    item->m_previous = this;
    RKTextItem2* far = item;
    for (RKTextItem2* member = item->m_next; member; member = member->m_next) {
        member->m_line = m_line;
        member->m_prepared = 0;
        if (m_line)
            m_line->IncludeExtents(member->GetAscent(), member->GetDescent());
        far = member;
    }
    far->m_next = oldNext;
    if (oldNext)
        oldNext->m_previous = far;
    if (m_underlinePen) {
        // The dash pattern runs on through the underlined runs before.
        RKTextItem2* walk = this;
        while (walk && !walk->m_count) {
            walk->m_prepared = 0;
            walk = walk->m_previous;
        }
        if (walk) {
            walk->m_prepared = 0;
            if (walk->m_next)
                walk->m_next->InvalidateFrom(0);
        } else if (m_line) {
            if (IRKTextItem2* first = m_line->GetFirstItem())
                first->InvalidateFrom(0);
        }
    } else {
        item->InvalidateFrom(0);
    }
}

void RKTextItem2::Unlink()
{
    if (m_underlinePen) {
        RKTextItem2* walk = m_previous;
        while (walk && !walk->m_count) {
            walk->m_prepared = 0;
            walk = walk->m_previous;
        }
        if (walk)
            walk->InvalidateFrom(0);
        else if (m_line) {
            if (IRKTextItem2* first = m_line->GetFirstItem())
                first->InvalidateFrom(0);
        }
    } else {
        InvalidateFrom(0);
    }
    if (m_previous)
        m_previous->m_next = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    IRKLineItem2* line = m_line;
    m_line = nullptr;
    m_next = nullptr;
    m_previous = nullptr;
    if (line) {
        line->InvalidateParagraphArea();
        line->MeasureContent();
    }
    Release();
}

void RKTextItem2::MoveToLine(IRKLineItem2* line)
{
    InvalidateFrom(0);
    if (m_previous)
        m_previous->m_next = nullptr;
    m_previous = nullptr;
    for (RKTextItem2* item = this; item; item = item->m_next)
        item->m_line = line;
    InvalidateFrom(0);
}

IRKPaginatedText* RKTextItem2::GetDocument()
{
    if (!m_line)
        return nullptr;
    IRKTextParagraphItem* paragraph = m_line->GetParagraph();
    return paragraph ? paragraph->GetDocument() : nullptr;
}

void RKTextItem2::SetDocumentFlag(bool flag)
{
    if (IRKPaginatedText* document = GetDocument())
        document->SetUpdateLock(flag ? 1 : 0);
}

bool RKTextItem2::GetDocumentFlag()
{
    IRKPaginatedText* document = GetDocument();
    return document && document->IsUpdateLocked() != 0;
}

void RKTextItem2::AddToLineDirtyRect(float left, float right)
{
    if (auto* dirty = dynamic_cast<RKInvalidRect*>(m_line))
        dirty->AddDirtyRect(RKFloatRect(left, 0.0f, right, 0.0f));
}

void RKTextItem2::InvalidateFrom(int32_t position)
{
    if (!m_line)
        return;
    IRKPaginatedText* document = GetDocument();
    if (!document || document->IsUpdateLocked())
        return;
    if (position >= GetCharacterCount())
        return;
    UpdateFont(false);
    if (!m_measured)
        Measure();
    float start = 0.0f;
    if (position > 0 && position <= m_count) {
        start = size_t(position - 1) < m_positions.size() ? float(m_positions[size_t(position - 1)]) : 0.0f;
        if (m_transform)
            m_transform->MultiplyByHorizontalScale(&start);
    } else if (position > m_count) {
        start = m_textWidth + float(position - m_count) * m_spaceWidth;
    }
    const float width = GetWidth() - start;
    if (!(width > 0.0f))
        return;
    float end = start + width;
    for (RKTextItem2* item = m_previous; item; item = item->m_previous)
        start += item->GetWidth(), end += item->GetWidth();
    for (RKTextItem2* item = m_next; item; item = item->m_next)
        end += item->GetWidth();
    AddToLineDirtyRect(start, end);
}

#include "draw/RKDraw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "draw/RKDrawStyle.h"
#include "draw/RKDrawStyleMan.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysFontEngine.h"
#include "rklib2/RKVector/IRKPolygon.h"

namespace RKDrawDetail {

constexpr int32_t kInitialOutlineCapacity = 500;

// The module's shared drawing object.
std::mutex g_sharedLock;
RKInterfacePtr<IRKDrawText>& Shared()
{
    static RKInterfacePtr<IRKDrawText> shared;
    return shared;
}

std::u16string Wide(const char* text)
{
    return text ? RKSysAnsiToUtf16(text) : std::u16string();
}

std::u16string_view WideView(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// A name entry into the 512-byte output: units low byte first, NUL ended.
void PutUnits(const std::u16string& units, uint8_t output[512])
{
    const size_t n = std::min<size_t>(units.size(), 255);
    for (size_t i = 0; i < n; ++i) {
        output[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        output[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
}

void PutText(const std::string& text, char* output, size_t capacity)
{
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(output, text.data(), n);
    output[n] = '\0';
}

// What most calls answer: -1 without an engine, else 0 once the step ran.
template <typename Step> int32_t OnEngine(RKSysFontEngine* engine, Step step)
{
    if (!engine)
        return -1;
    step(*engine);
    return 0;
}

// An optional argument's value.
template <typename T> T Or(const T* value, T fallback = T())
{
    return value ? *value : fallback;
}

// An optional answer, given where the caller asks for it.
template <typename T, typename V> void Put(T* out, V value)
{
    if (out)
        *out = value;
}

// A name read into the 512-byte output, cleared first: -1 without an engine,
// 1 without an output or when the name is not read.
template <typename Read> int32_t ReadNameInto(RKSysFontEngine* engine, uint8_t output[512], Read read)
{
    if (!engine)
        return -1;
    if (!output)
        return 1;
    std::memset(output, 0, 512);
    std::u16string units;
    if (!read(*engine, units))
        return 1;
    PutUnits(units, output);
    return 0;
}

} // namespace RKDrawDetail

using namespace RKDrawDetail;

RKDraw::RKDraw()
    : m_outlineX(kInitialOutlineCapacity), m_outlineY(kInitialOutlineCapacity),
      m_outlineTypes(kInitialOutlineCapacity), m_self(std::make_shared<RKDraw*>(this))
{
}

RKDraw::~RKDraw()
{
    m_styleManager.Release();
    CloseEngine();
    *m_self = nullptr;
}

bool RKDraw::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKDraw))
        return Answer(static_cast<IRKDraw*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKDrawShape))
        return Answer(static_cast<IRKDrawShape*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKDrawText))
        return Answer(static_cast<IRKDrawText*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKDrawFontFileNames))
        return Answer(static_cast<IRKDrawFontFileNames*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKDraw::CloseEngine()
{
    m_engine.reset();
    m_currentFont = -1;
}

// ---- IRKDraw ----

int32_t RKDraw::Open(const int32_t* value, const RKDrawEnginePaths*)
{
    if (m_engine)
        return 2;
    auto engine = std::make_unique<RKSysFontEngine>();
    if (!engine->IsValid())
        return 1;
    engine->SetOpenValue(Or(value));
    m_engine = std::move(engine);
    if (m_outlineX.empty()) {
        m_outlineX.assign(kInitialOutlineCapacity, 0.0);
        m_outlineY.assign(kInitialOutlineCapacity, 0.0);
        m_outlineTypes.assign(kInitialOutlineCapacity, 0);
        m_outlineCapacity = kInitialOutlineCapacity;
    }
    return 0;
}

int32_t RKDraw::OpenFromName(const char*)
{
    const int32_t value = 0;
    return Open(&value, nullptr);
}

void RKDraw::Close()
{
    m_styleManager.Release();
    CloseEngine();
    m_outlineX.clear();
    m_outlineY.clear();
    m_outlineTypes.clear();
    m_outlineX.shrink_to_fit();
    m_outlineY.shrink_to_fit();
    m_outlineTypes.shrink_to_fit();
    m_outlineCapacity = 0;
    RKReleaseSharedDraw();
}

int32_t RKDraw::SetOutputSize(const int16_t* width, const int16_t* height, const int16_t* bitsPerPixel)
{
    if (!m_engine)
        return -1;
    if (!width || !height || !bitsPerPixel)
        return 1;
    return m_engine->SetOutputSize(*width, *height, *bitsPerPixel) ? 0 : 1;
}

int32_t RKDraw::SetOutputValues(const int32_t* value, const int16_t* a, const int16_t* b, const int16_t* c,
                                const int16_t* d)
{
    return OnEngine(m_engine.get(),
                    [&](RKSysFontEngine& e) { e.SetOutputValues(Or(value), Or(a), Or(b), Or(c), Or(d)); });
}

int32_t RKDraw::SetOutputArea(const RKDrawBitmapDescriptor* bitmap, const int16_t* x, const int16_t* y,
                              const int16_t* width, const int16_t* height, const int16_t* bitsPerPixel,
                              const int16_t* flag)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        RKSysFontTarget target;
        if (bitmap) {
            target.bits = bitmap->bits;
            target.pitch = bitmap->pitch;
            target.height = bitmap->height;
        }
        target.x = Or(x);
        target.y = Or(y);
        target.width = Or(width);
        target.height16 = Or(height);
        target.bitsPerPixel = Or(bitsPerPixel, int16_t(8));
        target.flag = Or(flag, int16_t(1));
        e.SetTarget(target);
        if (m_styleManager) {
            const int16_t again = -1;
            m_styleManager->SelectCurrent(again);
        }
    });
}

int32_t RKDraw::InvertBuffer(void* buffer, const uint32_t* bytes)
{
    if (!buffer || !bytes)
        return 1;
    auto* p = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i + 4 <= *bytes; i += 4) {
        uint32_t word;
        std::memcpy(&word, p + i, 4);
        word = ~word;
        std::memcpy(p + i, &word, 4);
    }
    return 0;
}

int16_t RKDraw::AddStyleRecord(const int16_t* kind, const int16_t* value, const int16_t* extra, const uint8_t* red,
                               const uint8_t* green, const uint8_t* blue)
{
    if (!m_engine)
        return -1;
    RKSysFontStyleRecord record;
    record.kind = Or(kind);
    record.value = Or(value);
    record.extra = Or(extra);
    record.red = Or(red);
    record.green = Or(green);
    record.blue = Or(blue);
    return m_engine->AddStyleRecord(record);
}

int32_t RKDraw::ApplyStyleRecord(const int16_t* record)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        if (record)
            e.ApplyStyleRecord(*record);
    });
}

int32_t RKDraw::GetStyleRecord(const int16_t* record, int16_t* kind, int16_t* value, int16_t* extra, uint8_t* red,
                               uint8_t* green, uint8_t* blue)
{
    if (!m_engine)
        return -1;
    RKSysFontStyleRecord r;
    if (!record || !m_engine->GetStyleRecord(*record, &r))
        return 1;
    Put(kind, r.kind);
    Put(value, r.value);
    Put(extra, r.extra);
    Put(red, r.red);
    Put(green, r.green);
    Put(blue, r.blue);
    return 0;
}

int32_t RKDraw::ResetStyleRecords()
{
    return OnEngine(m_engine.get(), [](RKSysFontEngine& e) { e.ResetStyleRecords(); });
}

void RKDraw::DeleteStyleRecord(const int16_t* record)
{
    if (m_engine && record)
        m_engine->DeleteStyleRecord(*record);
}

void RKDraw::CreateStyleManager()
{
    RKInterfacePtr<IRKDrawStyleMan> manager;
    manager.Attach(new RKDrawStyleMan(this));
    m_styleManager = manager;
    const int16_t zero = 0;
    const uint32_t black = 0;
    IRKDrawStyle* style = RKDrawStyle::Create(this, &zero, &zero, &black, &zero);
    if (!style)
        return;
    RKInterfacePtr<IRKDrawObject> object;
    if (style->QueryInterface(IID_IRKDrawObject, object.GetVoidAddressOf()))
        m_styleManager->Add(object.Get());
    static_cast<IRKReferenceClass2*>(style)->Release();
}

IRKUnknown* RKDraw::GetStyleManager()
{
    if (!m_styleManager)
        return nullptr;
    m_styleManager->AddRef();
    return static_cast<IRKDrawObjectMan*>(m_styleManager.Get());
}

// ---- IRKDrawShape ----

int32_t RKDraw::DrawShapes(const int16_t* record, const void* data, const int32_t* x, const int32_t* y,
                           int32_t value, uint8_t flag)
{
    if (!m_engine)
        return -1;
    if (!data || !x || !y)
        return 0;
    const auto& shapes = *static_cast<const RKSysFontShapeData*>(data);
    if (flag) {
        m_engine->DrawShapes(shapes, *x, *y, value);
        return 0;
    }
    // Drawn under the record's style, then the style in use before is back.
    const int16_t before = m_engine->GetAppliedStyleRecord();
    if (record)
        m_engine->ApplyStyleRecord(*record);
    m_engine->DrawShapes(shapes, *x, *y, value);
    m_engine->RestoreAppliedStyleRecord(before);
    return 0;
}

int32_t RKDraw::FreeShapeData(void*)
{
    // This engine hands out no shape data, so nothing given here is its to free.
    return m_engine ? 1 : -1;
}

// ---- IRKDrawText ----

int32_t RKDraw::SetScaleFactor(const double* factor)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        if (factor)
            e.SetScaleFactor(*factor);
    });
}

int32_t RKDraw::SetTypesetterValue(const double* value)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        if (value)
            e.SetTypesetterValue(*value);
    });
}

int32_t RKDraw::SetOutputMode(const int16_t* mode)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        if (mode)
            e.SetFileAccessMode(*mode);
    });
}

int32_t RKDraw::SetFraction(const float* fraction)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        if (fraction)
            e.SetFraction(static_cast<double>(*fraction));
    });
}

int32_t RKDraw::SetRotation(const int16_t* degrees, const int16_t* tenths)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) { e.SetRotation(Or(degrees), Or(tenths)); });
}

int16_t RKDraw::AddFontFile(const int16_t* format, const char* path, const int16_t* option)
{
    if (!m_engine || !path)
        return -1;
    const size_t length = std::strlen(path);
    if (length < 1 || length > 259)
        return -1;
    return m_engine->AddFontFile(Or(format), path, Or(option));
}

int16_t RKDraw::AddFontData(int32_t format, const void* data, int32_t size, int16_t* keep)
{
    if (!m_engine || !data || size <= 0)
        return -1;
    return m_engine->AddFontData(static_cast<int16_t>(format), data, static_cast<size_t>(size), keep);
}

int16_t RKDraw::AddFontFromRecord(const int16_t* format, const RKDrawFontSource* source)
{
    if (!m_engine || !source)
        return -1;
    if (source->path && (std::strlen(source->path) < 1 || std::strlen(source->path) > 259))
        return -1;
    RKSysFontSource s;
    s.path = source->path;
    s.data = source->data;
    s.size = source->size;
    s.option = source->option;
    return m_engine->AddFontFromSource(Or(format), s);
}

int32_t RKDraw::GetFontData(const int16_t* slot, char* nameText, const RKDrawFontRecord** record,
                            uint16_t* designValue, uint16_t* unitsPerEm, int16_t* xMin, int16_t* yMin, int16_t* xMax,
                            int16_t* yMax, int16_t* format)
{
    if (!m_engine)
        return -1;
    RKSysFontInfo info;
    if (!slot || !m_engine->GetFontInfo(*slot, &info))
        return 1;
    static_assert(sizeof(RKDrawFontRecord) == sizeof(RKSysFontRecord));
    if (nameText)
        PutText(info.nameText, nameText, 512);
    Put(record, reinterpret_cast<const RKDrawFontRecord*>(info.record));
    Put(designValue, info.designValue);
    Put(unitsPerEm, info.unitsPerEm);
    Put(xMin, info.xMin);
    Put(yMin, info.yMin);
    Put(xMax, info.xMax);
    Put(yMax, info.yMax);
    Put(format, info.format);
    return 0;
}

int32_t RKDraw::LookupFontTable(const int16_t* slot, const int16_t* selector)
{
    if (!m_engine)
        return -1;
    if (!slot || !selector)
        return -1;
    return m_engine->GetFontValue(*slot, *selector);
}

int32_t RKDraw::GetFontName(const int16_t* slot, const char* path, uint8_t output[512], int32_t nameId)
{
    if (m_engine && output && slot && path) {
        std::memset(output, 0, 512);
        std::string text;
        if (!m_engine->ReadFileNameText(*slot, path, &text))
            return 1;
        PutText(text, reinterpret_cast<char*>(output), 512);
        return 0;
    }
    return ReadNameInto(m_engine.get(), output, [&](RKSysFontEngine& e, std::u16string& units) {
        return slot && e.ReadFontName(*slot, nameId, &units);
    });
}

int32_t RKDraw::GetFontFileName(const char* path, uint8_t output[512], int32_t nameId)
{
    return ReadNameInto(m_engine.get(), output, [&](RKSysFontEngine& e, std::u16string& units) {
        return path && *path && e.ReadFileName(path, nameId, &units);
    });
}

void RKDraw::ReadFontFileNames(const int16_t* format, const char* path, uint8_t text[512], int32_t* textResult,
                               const int32_t* nameIds, int32_t count, uint8_t (*names)[512], int32_t* results)
{
    // Each answer as its own call gives it: -1 without an engine, 1 for no
    // buffer, a missing argument or a name not found.
    const int32_t none = m_engine ? 1 : -1;
    *textResult = none;
    for (int32_t i = 0; i < count; ++i)
        results[i] = none;
    if (!m_engine)
        return;
    if (text)
        std::memset(text, 0, 512);
    if (names && count > 0)
        std::memset(names, 0, size_t(count) * 512);
    const bool wantText = text && format;
    std::string nameText;
    bool textFound = false;
    const size_t n = size_t(std::max(0, count));
    std::vector<std::u16string> units(n);
    std::unique_ptr<bool[]> found(new bool[n + 1]());
    m_engine->ReadFileNames(wantText ? *format : int16_t(0), path, wantText ? &nameText : nullptr, &textFound, nameIds,
                            n, units.data(), found.get());
    if (wantText && textFound) {
        PutText(nameText, reinterpret_cast<char*>(text), 512);
        *textResult = 0;
    }
    for (int32_t i = 0; i < count; ++i)
        if (names && found[size_t(i)]) {
            PutUnits(units[size_t(i)], names[i]);
            results[i] = 0;
        }
}

int32_t RKDraw::GetFontMemoryName(const void* data, int32_t size, uint8_t output[512], int32_t nameId)
{
    return ReadNameInto(m_engine.get(), output, [&](RKSysFontEngine& e, std::u16string& units) {
        return data && size > 0 && e.ReadDataName(data, static_cast<size_t>(size), nameId, &units);
    });
}

int32_t RKDraw::RemoveFontSlot(const int16_t* slot)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        if (slot)
            e.RemoveFont(*slot);
    });
}

int32_t RKDraw::ResetFontSlots()
{
    return OnEngine(m_engine.get(), [](RKSysFontEngine& e) { e.ClearFonts(); });
}

int32_t RKDraw::SetTypeTransform(const int32_t* share, const int16_t values[7])
{
    if (!m_engine)
        return -1;
    if (!values || values[6] == 0)
        return -1;
    const double d = -static_cast<double>(values[6]);
    RKSysFontMatrix m{values[2] / d, values[3] / d, values[4] / d, values[5] / d};
    return m_engine->RegisterAttributes(values[0], values[1], m, share && *share != 0);
}

int32_t RKDraw::SetTypeRecord(const int16_t* slot, const int16_t* weight, const RKDrawTypeMatrix* matrix,
                              uint8_t flag)
{
    if (!m_engine)
        return -1;
    if (!slot || !matrix)
        return -1;
    RKSysFontMatrix m{matrix->m00, matrix->m01, matrix->m10, matrix->m11};
    if (flag)
        return m_engine->RegisterAttributes(*slot, Or(weight), m, true);
    // Without the flag the engine works on a copy: always a set of its own.
    const RKSysFontMatrix copy = m;
    return m_engine->RegisterAttributes(*slot, Or(weight), copy, false);
}

bool RKDraw::MakeCurrent(int16_t font)
{
    if (!m_engine->SelectAttributes(font))
        return false;
    m_currentFont = font;
    return true;
}

int32_t RKDraw::SelectFont(const int16_t* font)
{
    if (!m_engine) {
        m_currentFont = -1;
        return -1;
    }
    if (!font || !MakeCurrent(*font))
        return 1;
    return 0;
}

int32_t RKDraw::GetFontInfo(const int16_t* font, RKDrawTypeAttributes* out)
{
    if (!m_engine)
        return -1;
    RKSysFontAttributes a;
    if (!font || !out || !m_engine->ReadAttributes(*font, &a))
        return 1;
    const double k = -static_cast<double>(a.divisor);
    out->font = a.font;
    out->weight = a.weight;
    out->divisor = a.divisor;
    out->values[0] = a.matrix.m00 * k;
    out->values[1] = a.matrix.m11 * k;
    out->values[2] = a.matrix.m01 * k;
    out->values[3] = a.matrix.m10 * k;
    return 0;
}

int32_t RKDraw::RemoveAllFonts()
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        e.RemoveAllAttributes();
        m_currentFont = -1;
    });
}

int32_t RKDraw::RemoveFont(const int16_t* font)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        if (!font)
            return;
        e.RemoveAttributes(*font);
        if (*font == m_currentFont)
            m_currentFont = -1;
    });
}

int32_t RKDraw::OutputText(const int32_t* x, const int32_t* y, const int32_t* extra, const char* text,
                           const int16_t* font)
{
    if (!m_engine)
        return -1;
    return OutputTextW(x, y, extra, Wide(text).c_str(), font);
}

int32_t RKDraw::OutputTextW(const int32_t* x, const int32_t* y, const int32_t* extra, const char16_t* text,
                            const int16_t* font)
{
    if (!m_engine)
        return -1;
    if (font && *font != -1)
        MakeCurrent(*font);
    return m_engine->DrawText(Or(x), Or(y), Or(extra), WideView(text), -1);
}

float RKDraw::OutputTextFloat(const float* x, const float* y, const uint8_t* quality, const char16_t* text,
                              const int16_t* font)
{
    if (!m_engine)
        return -1.0f;
    if (font && *font != -1)
        MakeCurrent(*font);
    return m_engine->DrawTextFloat(Or(x), Or(y), WideView(text), -1, quality ? *quality : 1);
}

int32_t RKDraw::SetFontPair(const float* a, const float* b, const int16_t* font)
{
    return SetFontPairEx(a, b, font, 0);
}

void RKDraw::GetFontRect(RKRect& out, const int32_t* x, const int32_t* y, const int16_t* font)
{
    out = RKRect(0, 0, -1, -1);
    if (!m_engine)
        return;
    int32_t box[4];
    if (m_engine->GetFontRect(font ? *font : int16_t(-1), Or(x), Or(y), box))
        out = RKRect(box[0], box[1], box[2], box[3]);
}

int32_t RKDraw::SetFontPairEx(const float* a, const float* b, const int16_t* font, uint8_t flag)
{
    return OnEngine(m_engine.get(), [&](RKSysFontEngine& e) {
        const int16_t id = !font || *font == -1 ? m_currentFont : *font;
        e.SetAttributeSpacing(id, Or(a), Or(b), flag != 0);
    });
}

int16_t RKDraw::QueryFontValue(int32_t slot, int32_t code, const RKDrawGlyphRecord** out)
{
    Put(out, nullptr);
    if (!m_engine)
        return -2;
    if (slot < INT16_MIN || slot > INT16_MAX || m_engine->GetFontValue(static_cast<int16_t>(slot), 1) < 0)
        return -1;
    static_assert(sizeof(RKDrawGlyphRecord) == sizeof(RKSysFontGlyphRecord));
    const RKSysFontGlyphRecord* record = m_engine->GetGlyph(static_cast<int16_t>(slot), static_cast<uint32_t>(code));
    Put(out, reinterpret_cast<const RKDrawGlyphRecord*>(record));
    return record ? 0 : 1;
}

int32_t RKDraw::GetTextExtentW(uint8_t flag, const int32_t* extra, int16_t font, const char16_t* text,
                               int32_t out[4])
{
    if (!m_engine)
        return 0;
    int32_t box[4] = {0, 0, -1, -1};
    const int32_t result = m_engine->MeasureText(flag, Or(extra), WideView(text), font, box);
    if (out)
        std::copy(box, box + 4, out);
    return result;
}

int32_t RKDraw::GetTextExtent(uint8_t flag, const int32_t* extra, int16_t font, const char* text, int32_t out[4])
{
    if (!m_engine)
        return 0;
    return GetTextExtentW(flag, extra, font, Wide(text).c_str(), out);
}

int32_t RKDraw::GetGlyphOutline(int32_t code, IRKPolygon* polygon)
{
    if (!m_engine)
        return -1;
    if (!polygon || m_outlineCapacity <= 0)
        return 1;
    int32_t box[4];
    int32_t count = m_engine->GetGlyphOutline(static_cast<uint32_t>(code), m_outlineCapacity, m_outlineX.data(),
                                              m_outlineY.data(), m_outlineTypes.data(), box);
    if (count < 0) {
        // The buffers are too small: they grow to what the engine asks and
        // the request is made once more.
        const int32_t needed = -count + 1;
        m_outlineX.assign(static_cast<size_t>(needed), 0.0);
        m_outlineY.assign(static_cast<size_t>(needed), 0.0);
        m_outlineTypes.assign(static_cast<size_t>(needed), 0);
        m_outlineCapacity = needed;
        count = m_engine->GetGlyphOutline(static_cast<uint32_t>(code), m_outlineCapacity, m_outlineX.data(),
                                          m_outlineY.data(), m_outlineTypes.data(), box);
    }
    if (count <= 0)
        return 1;
    const double* px = m_outlineX.data();
    const double* py = m_outlineY.data();
    const uint8_t* types = m_outlineTypes.data();
    // Contours start at the points of type 16; a cubic's two following points
    // and a quadratic's end point belong to it.
    std::vector<int32_t>& starts = m_outlineStarts;
    starts.clear();
    for (int32_t i = 0; i < count;) {
        if (types[i] == RKSysFontEngine::kMoveTo)
            starts.push_back(i);
        if (types[i] == RKSysFontEngine::kCubic)
            i += 3;
        else if (types[i] == RKSysFontEngine::kQuadratic)
            i += 2;
        else
            ++i;
    }
    if (starts.empty())
        return 1;
    starts.push_back(count);
    for (size_t c = 0; c + 1 < starts.size(); ++c) {
        const int32_t first = starts[c], end = std::min(starts[c + 1], count);
        int32_t quadratics = 0;
        for (int32_t i = first; i < end; ++i)
            quadratics += types[i] == RKSysFontEngine::kQuadratic;
        float* x = nullptr;
        float* y = nullptr;
        uint8_t* t = nullptr;
        const int32_t n = end - first + quadratics;
        polygon->AddSizedContour(&x, &y, &t, n, true, false);
        if (!x || !y || !t)
            return 1;
        int32_t k = 0;
        auto put = [&](double vx, double vy, uint8_t type) {
            if (k < n) {
                x[k] = static_cast<float>(vx);
                y[k] = static_cast<float>(vy);
                t[k] = type;
                ++k;
            }
        };
        for (int32_t i = first; i < end;) {
            const uint8_t type = types[i];
            if (type == RKSysFontEngine::kCubic && i + 2 < end) {
                put(px[i], py[i], 24);
                put(px[i + 1], py[i + 1], 24);
                put(px[i + 2], py[i + 2], 20);
                i += 3;
            } else if (type == RKSysFontEngine::kQuadratic && i > first && i + 1 < end) {
                // The quadratic P0, C, P2 as the cubic with controls
                // (P0 + 2C) / 3 and (2C + P2) / 3.
                const double x0 = px[i - 1], y0 = py[i - 1], cx = px[i], cy = py[i], x2 = px[i + 1], y2 = py[i + 1];
                put((x0 + 2 * cx) / 3, (y0 + 2 * cy) / 3, 24);
                put((2 * cx + x2) / 3, (2 * cy + y2) / 3, 24);
                put(x2, y2, 20);
                i += 2;
            } else {
                put(px[i], py[i], i == first ? 16 : 20);
                ++i;
            }
        }
        // A short tail (only in damaged data) repeats the last point.
        while (k < n && k > 0)
            put(x[k - 1], y[k - 1], 20);
    }
    const float dx = static_cast<float>(box[0]);
    const float dy = static_cast<float>(-box[1]);
    polygon->Offset(&dx, &dy);
    return 0;
}

void RKDraw::SetOutputFlag(uint8_t flag)
{
    if (m_engine)
        m_engine->SetTextMode(flag);
}

// ---- the module's shared object ----

IRKUnknown* RKCreateDraw(void* argument)
{
    const uint8_t fresh = argument ? *static_cast<const uint8_t*>(argument) : 0;
    std::lock_guard<std::mutex> hold(g_sharedLock);
    RKInterfacePtr<IRKDrawText>& shared = Shared();
    if (shared && fresh == 0) {
        shared->AddRef();
        return static_cast<IRKDraw*>(shared.Get());
    }
    auto* draw = new RKDraw();
    if (!shared)
        shared = static_cast<IRKDrawText*>(draw);
    return static_cast<IRKDraw*>(draw);
}

void RKReleaseSharedDraw()
{
    RKInterfacePtr<IRKDrawText> old;
    {
        std::lock_guard<std::mutex> hold(g_sharedLock);
        old = Shared();
        Shared().Release();
    }
}

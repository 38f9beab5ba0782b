#include "platform/RKSysFontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TYPE1_TABLES_H
#include FT_FONT_FORMATS_H

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysPath.h"

namespace RKSysFontEngineDetail {

void Trace(const char* format, const char* text = "")
{
    if (!RKSysIsTracing())
        return;
    char line[512];
    std::snprintf(line, sizeof line, format, text);
    RKSysOutputDebugString(line);
}

constexpr size_t kMaxFontBytes = size_t{256} << 20;
constexpr size_t kMaxCachedShapes = 4096;
constexpr int32_t kMaxOutlinePoints = 1 << 20;
// Points of the outlines kept as handed over, per attribute set (17 bytes a
// point): a quarter of what one outline may hold.
constexpr size_t kMaxSegmentedPoints = size_t(1) << 18;
// Coordinates beyond this many pixels are not rendered (26.6 must not overflow).
constexpr double kMaxPixel = 1 << 22;

int16_t Saturate16(long value)
{
    return static_cast<int16_t>(std::clamp<long>(value, -32768, 32767));
}

bool Finite(const RKSysFontMatrix& m)
{
    return std::isfinite(m.m00) && std::isfinite(m.m01) && std::isfinite(m.m10) && std::isfinite(m.m11);
}

std::string CleanName(std::string text)
{
    // The name text separates its fields with '|'.
    for (char& c : text)
        if (c == '|' || c == '\0')
            c = ' ';
    if (text.size() > 150)
        text.resize(150);
    return text;
}

bool SfntName(FT_Face face, FT_UShort platform, FT_UShort language, int32_t nameId, std::u16string* out)
{
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0)
            continue;
        if (name.platform_id != platform || name.name_id != static_cast<FT_UShort>(nameId))
            continue;
        if (language != 0xFFFF && name.language_id != language)
            continue;
        out->clear();
        if (platform == TT_PLATFORM_MICROSOFT) {
            // Stored high byte first; kept to 255 units so a NUL still fits.
            for (FT_UInt k = 0; k + 1 < name.string_len && out->size() < 255; k += 2)
                out->push_back(static_cast<char16_t>((name.string[k] << 8) | name.string[k + 1]));
        } else {
            for (FT_UInt k = 0; k < name.string_len && out->size() < 255; ++k)
                out->push_back(static_cast<char16_t>(name.string[k]));
        }
        return true;
    }
    return false;
}

std::string NameField(FT_Face face, int32_t nameId, const char* fallback)
{
    std::u16string text;
    if ((SfntName(face, TT_PLATFORM_MICROSOFT, 0x409, nameId, &text) ||
         SfntName(face, TT_PLATFORM_MICROSOFT, 0xFFFF, nameId, &text) ||
         SfntName(face, TT_PLATFORM_MACINTOSH, 0xFFFF, nameId, &text)) &&
        !text.empty())
        return CleanName(RKSysUtf16ToAnsi(text));
    return CleanName(fallback ? RKSysUtf8ToAnsi(fallback) : std::string());
}

std::string NameTextOf(FT_Face face)
{
    std::string full;
    PS_FontInfoRec info;
    if (FT_IS_SFNT(face))
        full = NameField(face, 4, nullptr);
    else if (FT_Get_PS_Font_Info(face, &info) == 0 && info.full_name)
        full = CleanName(RKSysUtf8ToAnsi(info.full_name));
    std::string family = FT_IS_SFNT(face) ? NameField(face, 1, face->family_name)
                                           : CleanName(face->family_name ? face->family_name : "");
    std::string style = FT_IS_SFNT(face) ? NameField(face, 2, face->style_name)
                                          : CleanName(face->style_name ? face->style_name : "");
    if (full.empty())
        full = style.empty() || style == "Regular" ? family : family + " " + style;
    return full + "|" + family + "|" + style + "|0";
}

bool HasTable(FT_Face face, FT_ULong tag)
{
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

bool UsableAs(FT_Face face, int16_t format)
{
    switch (std::abs(format)) {
    case RKSysFontEngine::kFormatTrueType:
        return FT_IS_SFNT(face) && HasTable(face, TTAG_glyf);
    case RKSysFontEngine::kFormatSfnt:
        return FT_IS_SFNT(face) && FT_IS_SCALABLE(face);
    case RKSysFontEngine::kFormatAny:
        return FT_IS_SCALABLE(face);
    case RKSysFontEngine::kFormatType1: {
        const char* kind = FT_Get_Font_Format(face);
        return kind && std::strcmp(kind, "Type 1") == 0;
    }
    default:
        return false;
    }
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxFontBytes)
        return false;
    out->resize(static_cast<size_t>(size));
    file.seekg(0);
    return static_cast<bool>(file.read(reinterpret_cast<char*>(out->data()), size));
}

// Opens a face of bytes only for reading its names; null on failure.
FT_Face OpenMemoryFace(FT_Library library, const void* data, size_t size)
{
    FT_Face face = nullptr;
    if (!data || size == 0 || size > kMaxFontBytes)
        return nullptr;
    if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), 0, &face) != 0)
        return nullptr;
    return face;
}

} // namespace

using namespace RKSysFontEngineDetail;

struct RKSysFontEngine::NameFace {
    std::string path; // as asked for
    std::string native;
    int64_t size = -1;
    int64_t modifiedNs = -1;
    FT_Face face = nullptr;
    ~NameFace()
    {
        if (face)
            FT_Done_Face(face);
    }
};

template <class Use>
bool RKSysFontEngine::WithNameFace(const char* path, Use use) const
{
    if (!m_library || !path || !*path)
        return false;
    std::lock_guard<std::mutex> guard(m_nameLock);
    NameFace* kept = m_nameFace.get();
    // A font's names are read one after another: the path asked for last
    // time resolves as it did while its file is still there, so only the
    // file is looked at again.
    std::string native;
    struct stat st {};
    if (kept && kept->path == path && ::stat(kept->native.c_str(), &st) == 0) {
        native = kept->native;
    } else {
        if (!RKSysResolvePath(path, native) || ::stat(native.c_str(), &st) != 0)
            return false;
    }
    const int64_t modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The same file unchanged since it was opened: its face answers again.
    if (!kept || kept->native != native || kept->size != int64_t(st.st_size) || kept->modifiedNs != modified) {
        m_nameFace.reset();
        auto opened = std::make_unique<NameFace>();
        if (FT_New_Face(static_cast<FT_Library>(m_library), native.c_str(), 0, &opened->face) != 0) {
            opened->face = nullptr;
            return false;
        }
        opened->path = path;
        opened->native = native;
        opened->size = int64_t(st.st_size);
        opened->modifiedNs = modified;
        m_nameFace = std::move(opened);
        kept = m_nameFace.get();
    }
    return use(kept->face);
}

struct RKSysFontEngine::Font {
    FT_Face face = nullptr;
    std::shared_ptr<std::vector<uint8_t>> bytes; // memory fonts and files read whole
    std::string path;
    int16_t format = 0;
    int16_t option = 0;
    RKSysFontInfo info;
    RKSysFontRecord record;
    uint32_t codePages = 0;
    // A Type 1 face's own encoding when it is no standard one (the Symbol
    // and dingbat faces): its bytes name the glyphs the Unicode map lacks.
    FT_CharMap ownEncoding = nullptr;
    std::unordered_map<uint32_t, RKSysFontGlyphRecord> glyphs;
    std::unordered_map<uint32_t, bool> missing;
    // Glyphs' outlines in font units as the face gives them, by glyph index:
    // a glyph drawn under a new matrix is not loaded from the face again.
    struct UnitOutline {
        std::vector<FT_Vector> points;
        std::vector<char> tags;
        std::vector<short> ends;
        FT_Pos advance = 0;
    };
    std::unordered_map<FT_UInt, UnitOutline> outlines;
    size_t outlinePoints = 0; // held in outlines, bounded
    // The glyph for a character: the face's Unicode map first; a face with
    // an encoding of its own takes a byte (or a symbol code, U+F020 on, as
    // the symbol code page gives them) as the byte of that encoding, as the
    // system draws such faces.
    FT_UInt GlyphIndex(uint32_t code) const
    {
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (index || !ownEncoding)
            return index;
        const uint32_t byte = code >= 0xF020 && code <= 0xF0FF ? code - 0xF000 : code;
        if (byte < 0x20 || byte > 0xFF)
            return 0;
        FT_CharMap active = face->charmap;
        if (FT_Set_Charmap(face, ownEncoding) != 0)
            return 0;
        index = FT_Get_Char_Index(face, byte);
        FT_Set_Charmap(face, active);
        return index;
    }
    ~Font()
    {
        if (face)
            FT_Done_Face(face);
    }
};

// A glyph's outline in pixels relative to the origin, y down.
struct RKSysFontEngine::Shape {
    std::vector<double> x, y;
    std::vector<uint8_t> types;
    // The font's own outline, its points scaled to pixels (y down) with
    // their tags and contour ends: rasterised as it stands, so that implied
    // on-curve points fall where FreeType's own rendering puts them.
    std::vector<double> ox, oy;
    std::vector<char> tags;
    std::vector<short> ends;
    double advanceX = 0, advanceY = 0;
    uint64_t serial = 0; // set when kept in a set's cache: keys its coverages
    // Set with the serial: every point within reach, and the least x and
    // greatest y of the points rounded to 1/64 pixel (the placed box's
    // corner less the origin).
    bool placeable = false;
    long minX64 = 0, maxY64 = 0;
    // Rendered once already: a coverage is kept only from the second
    // rendering on, as an outline drawn once (a letter under a matrix that
    // changes every frame) would only push others out.
    mutable bool renderedOnce = false;
};

struct RKSysFontEngine::AttributeSet {
    int16_t font = -1;
    int16_t weight = 0;
    RKSysFontMatrix matrix;
    float spacePerCharacter = 0, spacePerSpace = 0;
    bool spacingInFontUnits = false;
    std::unordered_map<uint32_t, Shape> shapes; // cached outlines at rotation 0
    // Outlines as GetGlyphOutline hands them over (segments, moved to the
    // box's corner), kept under the same rotation and scale as the shapes.
    struct Segmented {
        std::vector<double> x, y;
        std::vector<uint8_t> types;
        int32_t box[4] = {0, 0, 0, 0};
    };
    std::unordered_map<uint32_t, Segmented> segmented;
    size_t segmentedPoints = 0; // held in segmented, bounded
    void ClearShapes()
    {
        shapes.clear();
        segmented.clear();
        segmentedPoints = 0;
    }
};

RKSysFontEngine::RKSysFontEngine()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        m_library = library;
    SetTypesetterValue(1.0);
}

RKSysFontEngine::~RKSysFontEngine()
{
    m_sets.clear();
    m_fonts.clear();
    m_nameFace.reset();
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

// ---- output ----

bool RKSysFontEngine::SetOutputSize(int16_t width, int16_t height, int16_t bitsPerPixel)
{
    if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 32))
        return false;
    m_outputSize[0] = width;
    m_outputSize[1] = height;
    m_outputSize[2] = bitsPerPixel;
    return true;
}

void RKSysFontEngine::SetOutputValues(int32_t value, int16_t a, int16_t b, int16_t c, int16_t d)
{
    m_outputValue = value;
    m_outputValues[0] = a;
    m_outputValues[1] = b;
    m_outputValues[2] = c;
    m_outputValues[3] = d;
}

void RKSysFontEngine::GetOutputSize(int16_t out[3]) const
{
    std::copy(m_outputSize, m_outputSize + 3, out);
}

void RKSysFontEngine::GetOutputValues(int32_t* value, int16_t out[4]) const
{
    *value = m_outputValue;
    std::copy(m_outputValues, m_outputValues + 4, out);
}

void RKSysFontEngine::SetTarget(const RKSysFontTarget& target)
{
    m_target = target;
}

void RKSysFontEngine::SetTextMode(uint8_t mode)
{
    if (m_textMode != 0 && mode != m_textMode)
        for (auto& set : m_sets)
            if (set)
                set->ClearShapes();
    m_textMode = mode;
}

// ---- style records ----

int16_t RKSysFontEngine::AddStyleRecord(const RKSysFontStyleRecord& record)
{
    for (size_t i = 0; i < m_styleUsed.size(); ++i)
        if (!m_styleUsed[i]) {
            m_styles[i] = record;
            m_styleUsed[i] = 1;
            return static_cast<int16_t>(i);
        }
    if (m_styles.size() >= 32767)
        return -1;
    m_styles.push_back(record);
    m_styleUsed.push_back(1);
    return static_cast<int16_t>(m_styles.size() - 1);
}

bool RKSysFontEngine::ApplyStyleRecord(int16_t number)
{
    if (number < 0 || static_cast<size_t>(number) >= m_styles.size() || !m_styleUsed[number])
        return false;
    m_appliedStyle = number;
    return true;
}

bool RKSysFontEngine::GetStyleRecord(int16_t number, RKSysFontStyleRecord* out) const
{
    if (number < 0 || static_cast<size_t>(number) >= m_styles.size() || !m_styleUsed[number])
        return false;
    *out = m_styles[number];
    return true;
}

bool RKSysFontEngine::DeleteStyleRecord(int16_t number)
{
    if (number < 0 || static_cast<size_t>(number) >= m_styles.size() || !m_styleUsed[number])
        return false;
    m_styleUsed[number] = 0;
    if (m_appliedStyle == number)
        m_appliedStyle = -1;
    return true;
}

void RKSysFontEngine::ResetStyleRecords()
{
    m_styles.clear();
    m_styleUsed.clear();
    m_appliedStyle = -1;
}

int32_t RKSysFontEngine::GetStyleRecordCount() const
{
    return static_cast<int32_t>(std::count(m_styleUsed.begin(), m_styleUsed.end(), uint8_t{1}));
}

// ---- typesetter ----

void RKSysFontEngine::SetTypesetterValue(double value)
{
    m_gamma = std::isfinite(value) ? std::clamp(value, 0.1, 10.0) : 1.0;
    // Every engine (one an application) starts with the same value: the
    // table last worked out on this thread is taken when it is of the same.
    struct Kept {
        double gamma = 0;
        bool made = false;
        bool identity = true;
        uint8_t table[256];
    };
    thread_local Kept kept;
    if (!kept.made || kept.gamma != m_gamma) {
        kept.identity = true;
        for (int i = 0; i < 256; ++i) {
            kept.table[i] = static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / m_gamma)));
            kept.identity = kept.identity && kept.table[i] == i;
        }
        kept.gamma = m_gamma;
        kept.made = true;
    }
    std::memcpy(m_gammaTable, kept.table, sizeof kept.table);
    m_gammaIdentity = kept.identity;
}

void RKSysFontEngine::SetRotation(int16_t degrees, int16_t tenths)
{
    const double angle = degrees + tenths / 10.0;
    if (angle != m_rotation)
        for (auto& set : m_sets)
            if (set)
                set->ClearShapes();
    m_rotation = angle;
}

// ---- fonts ----

std::unique_ptr<RKSysFontEngine::Font> RKSysFontEngine::OpenFace(int16_t format, const char* path,
                                                                 std::shared_ptr<std::vector<uint8_t>> bytes,
                                                                 int16_t option) const
{
    if (!m_library)
        return nullptr;
    if (std::abs(format) == kFormatDtf || std::abs(format) > kFormatAny) {
        Trace("RKSysFontEngine.cpp: font format %s has no reader\n", std::to_string(format).c_str());
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    FT_Library library = static_cast<FT_Library>(m_library);
    if (path) {
        std::string native;
        if (!*path || !RKSysResolvePath(path, native))
            return nullptr;
        font->path = path;
        if (m_fileAccessMode == 2) {
            auto whole = std::make_shared<std::vector<uint8_t>>();
            if (!ReadWholeFile(native, whole.get()))
                return nullptr;
            bytes = std::move(whole);
        } else if (FT_New_Face(library, native.c_str(), 0, &font->face) != 0) {
            Trace("RKSysFontEngine.cpp: cannot open the font %s\n", native.c_str());
            return nullptr;
        }
    }
    if (!font->face) {
        if (!bytes || bytes->empty())
            return nullptr;
        font->bytes = std::move(bytes);
        if (FT_New_Memory_Face(library, font->bytes->data(), static_cast<FT_Long>(font->bytes->size()), 0,
                               &font->face) != 0) {
            Trace("RKSysFontEngine.cpp: font data not readable\n");
            return nullptr;
        }
    }
    FT_Face face = font->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        Trace("RKSysFontEngine.cpp: font has no outlines\n");
        return nullptr;
    }
    if (!face->charmap && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    if (face->charmap && face->charmap->encoding == FT_ENCODING_UNICODE && !FT_IS_SFNT(face))
        for (FT_Int i = 0; i < face->num_charmaps; ++i)
            if (face->charmaps[i]->encoding == FT_ENCODING_ADOBE_CUSTOM)
                font->ownEncoding = face->charmaps[i];
    font->format = format;
    font->option = option;
    font->info.nameText = NameTextOf(face);
    font->info.unitsPerEm = face->units_per_EM;
    font->info.xMin = Saturate16(face->bbox.xMin);
    font->info.yMin = Saturate16(face->bbox.yMin);
    font->info.xMax = Saturate16(face->bbox.xMax);
    font->info.yMax = Saturate16(face->bbox.yMax);
    font->info.format = format;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        font->info.designValue = os2->usWeightClass;
        if (os2->version >= 1)
            font->codePages = static_cast<uint32_t>(os2->ulCodePageRange1);
    } else {
        font->info.designValue = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    }
    auto& v = font->record.values;
    v[RKSysFontRecord::kAscender] = face->ascender;
    v[RKSysFontRecord::kDescender] = face->descender;
    v[RKSysFontRecord::kLineGap] = Saturate16(face->height - face->ascender + face->descender);
    v[RKSysFontRecord::kUnitsPerEm] = Saturate16(face->units_per_EM);
    v[RKSysFontRecord::kUnderlinePosition] = face->underline_position;
    v[RKSysFontRecord::kUnderlineThickness] = face->underline_thickness;
    v[RKSysFontRecord::kGlyphCount] = Saturate16(face->num_glyphs);
    return font;
}

int16_t RKSysFontEngine::InsertFont(std::unique_ptr<Font> font)
{
    if (!font)
        return -1;
    size_t slot = 0;
    while (slot < m_fonts.size() && m_fonts[slot])
        ++slot;
    if (slot >= 32767)
        return -1;
    if (slot == m_fonts.size())
        m_fonts.emplace_back();
    Font* f = font.get();
    m_fonts[slot] = std::move(font);
    f->info.record = &f->record;
    if (const RKSysFontGlyphRecord* space = GetGlyph(static_cast<int16_t>(slot), 0x20))
        f->record.values[RKSysFontRecord::kSpaceAdvance] = space->advance;
    return static_cast<int16_t>(slot);
}

int16_t RKSysFontEngine::AddFontFile(int16_t format, const char* path, int16_t option)
{
    if (!path || !*path)
        return -1;
    return InsertFont(OpenFace(format, path, nullptr, option));
}

int16_t RKSysFontEngine::AddFontData(int16_t format, const void* data, size_t size, int16_t* keep)
{
    if (!data || size == 0 || size > kMaxFontBytes)
        return -1;
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                        static_cast<const uint8_t*>(data) + size);
    const int16_t id = InsertFont(OpenFace(format, nullptr, std::move(bytes), 0));
    if (id >= 0 && keep)
        *keep = 0;
    return id;
}

int16_t RKSysFontEngine::AddFontFromSource(int16_t format, const RKSysFontSource& source)
{
    if (source.path)
        return AddFontFile(format, source.path, source.option);
    if (source.size <= 0)
        return -1;
    return AddFontData(format, source.data, static_cast<size_t>(source.size), nullptr);
}

RKSysFontEngine::Font* RKSysFontEngine::FindFont(int16_t id) const
{
    if (id < 0 || static_cast<size_t>(id) >= m_fonts.size())
        return nullptr;
    return m_fonts[id].get();
}

bool RKSysFontEngine::GetFontInfo(int16_t font, RKSysFontInfo* out) const
{
    const Font* f = FindFont(font);
    if (!f)
        return false;
    *out = f->info;
    return true;
}

int32_t RKSysFontEngine::GetFontValue(int16_t font, int16_t selector) const
{
    const Font* f = FindFont(font);
    if (!f)
        return -1;
    switch (selector) {
    case -2:
        return UsableAs(f->face, f->format) ? 1 : 0;
    case 0:
        return static_cast<int32_t>(f->face->num_glyphs);
    case 1:
        return f->face->units_per_EM;
    case 2:
        return static_cast<int32_t>(f->codePages);
    default:
        return -1;
    }
}

bool RKSysFontEngine::RemoveFont(int16_t font)
{
    if (!FindFont(font))
        return false;
    m_fonts[font].reset();
    return true;
}

void RKSysFontEngine::ClearFonts()
{
    m_fonts.clear();
    std::lock_guard<std::mutex> guard(m_nameLock);
    m_nameFace.reset();
}

int32_t RKSysFontEngine::GetFontCount() const
{
    return static_cast<int32_t>(std::count_if(m_fonts.begin(), m_fonts.end(), [](auto& f) { return f != nullptr; }));
}

const RKSysFontGlyphRecord* RKSysFontEngine::GetGlyph(int16_t font, uint32_t code)
{
    Font* f = FindFont(font);
    if (!f)
        return nullptr;
    if (auto it = f->glyphs.find(code); it != f->glyphs.end())
        return &it->second;
    if (f->missing.count(code))
        return nullptr;
    const FT_UInt index = f->GlyphIndex(code);
    if (index == 0 ||
        FT_Load_Glyph(f->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP |
                                          FT_LOAD_IGNORE_TRANSFORM) != 0) {
        if (f->missing.size() < 65536)
            f->missing.emplace(code, true);
        return nullptr;
    }
    FT_GlyphSlot slot = f->face->glyph;
    RKSysFontGlyphRecord record;
    record.advance = Saturate16(slot->metrics.horiAdvance);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        record.xMin = Saturate16(box.xMin);
        record.yMin = Saturate16(box.yMin);
        record.xMax = Saturate16(box.xMax);
        record.yMax = Saturate16(box.yMax);
    }
    return &f->glyphs.emplace(code, record).first->second;
}

namespace {
// The names of font files read before, for every engine of the process: each
// start-up registers every installed font by its names, and a file that has
// not changed names itself as it did. Keyed by the path as asked for; the
// file it resolved to is looked at again on every use.
struct RKSysFontFileNames {
    std::string native;
    int64_t size = -1;
    int64_t modifiedNs = -1;
    bool hasText = false;
    std::string text;
    std::unordered_map<int32_t, std::pair<bool, std::u16string>> records; // name id: found, text
};
std::mutex g_fontFileNamesLock;
std::unordered_map<std::string, RKSysFontFileNames>& FontFileNames()
{
    // Never destroyed: engines of static objects may ask while the program ends.
    static auto* names = new std::unordered_map<std::string, RKSysFontFileNames>();
    return *names;
}
// The entry of the path while its file is as it was read; null otherwise.
// Under the lock.
RKSysFontFileNames* KnownFontFile(const char* path)
{
    auto it = FontFileNames().find(path);
    if (it == FontFileNames().end())
        return nullptr;
    struct stat st {};
    RKSysFontFileNames& known = it->second;
    if (::stat(known.native.c_str(), &st) != 0 || known.size != int64_t(st.st_size) ||
        known.modifiedNs != int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
        return nullptr;
    return &known;
}
// The entry of the path for the file just read (a changed file starts anew).
// Under the lock.
RKSysFontFileNames& FontFileRead(const char* path, const std::string& native, int64_t size, int64_t modifiedNs)
{
    RKSysFontFileNames& entry = FontFileNames()[path];
    if (entry.native != native || entry.size != size || entry.modifiedNs != modifiedNs) {
        entry = RKSysFontFileNames();
        entry.native = native;
        entry.size = size;
        entry.modifiedNs = modifiedNs;
    }
    return entry;
}
} // namespace

bool RKSysFontEngine::ReadFontName(int16_t font, int32_t nameId, std::u16string* out) const
{
    const Font* f = FindFont(font);
    return f && SfntName(f->face, TT_PLATFORM_MICROSOFT, 0x409, nameId, out);
}

bool RKSysFontEngine::ReadFileName(const char* path, int32_t nameId, std::u16string* out) const
{
    if (!m_library || !path || !*path)
        return false;
    {
        std::lock_guard<std::mutex> guard(g_fontFileNamesLock);
        if (RKSysFontFileNames* known = KnownFontFile(path)) {
            auto record = known->records.find(nameId);
            if (record != known->records.end()) {
                if (record->second.first)
                    *out = record->second.second;
                return record->second.first;
            }
        }
    }
    return WithNameFace(path, [&](FT_Face face) {
        std::u16string text;
        const bool found = SfntName(face, TT_PLATFORM_MICROSOFT, 0x409, nameId, &text);
        std::lock_guard<std::mutex> guard(g_fontFileNamesLock);
        RKSysFontFileNames& entry = FontFileRead(path, m_nameFace->native, m_nameFace->size, m_nameFace->modifiedNs);
        entry.records[nameId] = {found, text};
        if (found)
            *out = std::move(text);
        return found;
    });
}

bool RKSysFontEngine::ReadDataName(const void* data, size_t size, int32_t nameId, std::u16string* out) const
{
    if (!m_library || !data)
        return false;
    FT_Face face = OpenMemoryFace(static_cast<FT_Library>(m_library), data, size);
    if (!face)
        return false;
    const bool found = SfntName(face, TT_PLATFORM_MICROSOFT, 0x409, nameId, out);
    FT_Done_Face(face);
    return found;
}

bool RKSysFontEngine::ReadFileNameText(int16_t format, const char* path, std::string* out) const
{
    if (std::abs(format) == kFormatDtf || std::abs(format) > kFormatAny)
        return false;
    if (!m_library || !path || !*path)
        return false;
    {
        std::lock_guard<std::mutex> guard(g_fontFileNamesLock);
        if (RKSysFontFileNames* known = KnownFontFile(path); known && known->hasText) {
            *out = known->text;
            return true;
        }
    }
    return WithNameFace(path, [&](FT_Face face) {
        *out = NameTextOf(face);
        std::lock_guard<std::mutex> guard(g_fontFileNamesLock);
        RKSysFontFileNames& entry = FontFileRead(path, m_nameFace->native, m_nameFace->size, m_nameFace->modifiedNs);
        entry.hasText = true;
        entry.text = *out;
        return true;
    });
}

void RKSysFontEngine::ReadFileNames(int16_t format, const char* path, std::string* text, bool* textFound,
                                    const int32_t* nameIds, size_t count, std::u16string* names, bool* found) const
{
    if (textFound)
        *textFound = false;
    for (size_t i = 0; i < count; ++i)
        found[i] = false;
    if (!m_library || !path || !*path)
        return;
    const bool wantText = text && textFound && std::abs(format) != kFormatDtf && std::abs(format) <= kFormatAny;
    {
        std::lock_guard<std::mutex> guard(g_fontFileNamesLock);
        if (RKSysFontFileNames* known = KnownFontFile(path)) {
            bool all = !wantText || known->hasText;
            for (size_t i = 0; i < count && all; ++i)
                all = known->records.count(nameIds[i]) != 0;
            if (all) {
                if (wantText) {
                    *text = known->text;
                    *textFound = true;
                }
                for (size_t i = 0; i < count; ++i) {
                    const auto& record = known->records.find(nameIds[i])->second;
                    found[i] = record.first;
                    if (record.first)
                        names[i] = record.second;
                }
                return;
            }
        }
    }
    WithNameFace(path, [&](FT_Face face) {
        std::lock_guard<std::mutex> guard(g_fontFileNamesLock);
        RKSysFontFileNames& entry = FontFileRead(path, m_nameFace->native, m_nameFace->size, m_nameFace->modifiedNs);
        if (wantText) {
            *text = NameTextOf(face);
            *textFound = true;
            entry.hasText = true;
            entry.text = *text;
        }
        for (size_t i = 0; i < count; ++i) {
            std::u16string name;
            found[i] = SfntName(face, TT_PLATFORM_MICROSOFT, 0x409, nameIds[i], &name);
            entry.records[nameIds[i]] = {found[i], name};
            if (found[i])
                names[i] = std::move(name);
        }
        return true;
    });
}

// ---- type attributes ----

RKSysFontEngine::AttributeSet* RKSysFontEngine::FindSet(int16_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= m_sets.size())
        return nullptr;
    return m_sets[id].get();
}

const RKSysFontEngine::AttributeSet* RKSysFontEngine::FindSet(int16_t id) const
{
    if (id < 0 || static_cast<size_t>(id) >= m_sets.size())
        return nullptr;
    return m_sets[id].get();
}

int16_t RKSysFontEngine::RegisterAttributes(int16_t font, int16_t weight, const RKSysFontMatrix& matrix, bool share)
{
    if (!FindFont(font) || !Finite(matrix))
        return -1;
    if (share)
        for (size_t i = 0; i < m_sets.size(); ++i) {
            const AttributeSet* s = m_sets[i].get();
            if (s && s->font == font && s->weight == weight && s->matrix.m00 == matrix.m00 &&
                s->matrix.m01 == matrix.m01 && s->matrix.m10 == matrix.m10 && s->matrix.m11 == matrix.m11)
                return static_cast<int16_t>(i);
        }
    size_t slot = 0;
    while (slot < m_sets.size() && m_sets[slot])
        ++slot;
    if (slot >= 32767)
        return -1;
    if (slot == m_sets.size())
        m_sets.emplace_back();
    auto set = std::make_unique<AttributeSet>();
    set->font = font;
    set->weight = weight;
    set->matrix = matrix;
    m_sets[slot] = std::move(set);
    return static_cast<int16_t>(slot);
}

bool RKSysFontEngine::SelectAttributes(int16_t id)
{
    if (!FindSet(id))
        return false;
    m_currentAttributes = id;
    return true;
}

bool RKSysFontEngine::ReadAttributes(int16_t id, RKSysFontAttributes* out) const
{
    const AttributeSet* s = FindSet(id);
    if (!s)
        return false;
    out->font = s->font;
    out->weight = s->weight;
    out->divisor = -1;
    out->matrix = s->matrix;
    return true;
}

bool RKSysFontEngine::RemoveAttributes(int16_t id)
{
    if (!FindSet(id))
        return false;
    m_sets[id].reset();
    if (m_currentAttributes == id)
        m_currentAttributes = -1;
    return true;
}

void RKSysFontEngine::RemoveAllAttributes()
{
    m_sets.clear();
    m_currentAttributes = -1;
}

bool RKSysFontEngine::SetAttributeSpacing(int16_t id, float perCharacter, float perSpace, bool fontUnits)
{
    AttributeSet* s = FindSet(id);
    if (!s || !std::isfinite(perCharacter) || !std::isfinite(perSpace))
        return false;
    s->spacePerCharacter = perCharacter;
    s->spacePerSpace = perSpace;
    s->spacingInFontUnits = fontUnits;
    return true;
}

// ---- outlines and rendering ----

namespace RKSysFontEngineDetail {

struct Decomposer {
    const RKSysFontMatrix* m;
    double scale;
    std::vector<double>* x;
    std::vector<double>* y;
    std::vector<uint8_t>* types;
    size_t contourStart = 0;
    bool overflow = false;

    void Add(const FT_Vector* v, uint8_t type)
    {
        if (x->size() >= static_cast<size_t>(kMaxOutlinePoints)) {
            overflow = true;
            return;
        }
        // Font units, y up, to pixels, y down.
        const double fx = static_cast<double>(v->x);
        const double fy = -static_cast<double>(v->y);
        x->push_back(scale * (m->m00 * fx + m->m01 * fy));
        y->push_back(scale * (m->m10 * fx + m->m11 * fy));
        types->push_back(type);
    }
    void CloseContour()
    {
        // The decomposer closes every contour with a line back to its start;
        // the contours are closed anyway, so an exact repeat is dropped.
        const size_t n = x->size();
        if (n >= contourStart + 2 && (*types)[n - 1] == RKSysFontEngine::kLineTo &&
            (*types)[n - 2] != RKSysFontEngine::kCubic && (*types)[n - 2] != RKSysFontEngine::kQuadratic &&
            (*x)[n - 1] == (*x)[contourStart] && (*y)[n - 1] == (*y)[contourStart]) {
            x->pop_back();
            y->pop_back();
            types->pop_back();
        }
    }
    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decomposer*>(user);
        if (!d->x->empty())
            d->CloseContour();
        d->contourStart = d->x->size();
        d->Add(to, RKSysFontEngine::kMoveTo);
        return d->overflow;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decomposer*>(user);
        d->Add(to, RKSysFontEngine::kLineTo);
        return d->overflow;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decomposer*>(user);
        d->Add(control, RKSysFontEngine::kQuadratic);
        d->Add(to, RKSysFontEngine::kLineTo);
        return d->overflow;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decomposer*>(user);
        d->Add(c1, RKSysFontEngine::kCubic);
        d->Add(c2, RKSysFontEngine::kCubic);
        d->Add(to, RKSysFontEngine::kLineTo);
        return d->overflow;
    }
};

// To 1/64 pixel, half away from zero (as FT_MulFix rounds).
inline long RoundTo64th(double value)
{
    return value < 0 ? -static_cast<long>(-value * 64.0 + 0.5) : static_cast<long>(value * 64.0 + 0.5);
}

struct SpanTarget {
    const RKSysFontTarget* target;
    const uint8_t* gamma;
    bool antialias;
    int32_t rows;
    // Where the rasterised outline's pixel (0, 0) lies in target pixels (y up).
    int32_t shiftX, shiftY;
    // The clip in target pixels: no span is written outside it, whatever
    // the rasteriser hands over.
    int32_t cx0, cy0, cx1, cy1;
};

void WriteSpans(int y, int count, const FT_Span* spans, void* user)
{
    auto* t = static_cast<SpanTarget*>(user);
    const int64_t row = -(int64_t{y} + t->shiftY) - 1;
    if (row < 0 || row >= t->rows || row < t->cy0 || row >= t->cy1)
        return;
    const RKSysFontTarget& target = *t->target;
    const int64_t bufferRow = target.height < 0 ? row : t->rows - 1 - row;
    uint8_t* line = target.bits + static_cast<ptrdiff_t>(bufferRow) * target.pitch;
    for (int i = 0; i < count; ++i) {
        uint8_t c = t->gamma[spans[i].coverage];
        if (!t->antialias)
            c = c >= 128 ? 255 : 0;
        if (c == 0)
            continue;
        const int64_t x0 = std::max<int64_t>(int64_t{spans[i].x} + t->shiftX, t->cx0);
        const int64_t x1 = std::min<int64_t>(int64_t{spans[i].x} + t->shiftX + spans[i].len, t->cx1);
        uint8_t* p = line + x0;
        const int64_t n = x1 - x0;
        // The flag tested once a span, so that the loops vectorise.
        if (target.flag) {
            const uint8_t v = static_cast<uint8_t>(255 - c);
            for (int64_t k = 0; k < n; ++k)
                p[k] = std::min(p[k], v);
        } else {
            for (int64_t k = 0; k < n; ++k)
                p[k] = std::max(p[k], c);
        }
    }
}

} // namespace

bool RKSysFontEngine::LoadOutline(Font& font, uint32_t code, const AttributeSet& set, Shape* out, bool decompose)
{
    const FT_UInt index = font.GlyphIndex(code);
    if (index == 0)
        return false;
    constexpr FT_Int32 kFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
    const Font::UnitOutline* kept = nullptr;
    if (!decompose) {
        if (auto it = font.outlines.find(index); it != font.outlines.end()) {
            kept = &it->second;
        } else {
            if (FT_Load_Glyph(font.face, index, kFlags) != 0)
                return false;
            const FT_GlyphSlot slot = font.face->glyph;
            Font::UnitOutline unit;
            unit.advance = slot->metrics.horiAdvance;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
                const FT_Outline& outline = slot->outline;
                // The count's type is FreeType's: wider in later versions.
                const int64_t points = outline.n_points;
                if (points > kMaxOutlinePoints)
                    return false;
                unit.points.assign(outline.points, outline.points + outline.n_points);
                unit.tags.assign(outline.tags, outline.tags + outline.n_points);
                unit.ends.assign(outline.contours, outline.contours + outline.n_contours);
            }
            if (font.outlines.size() >= kMaxCachedShapes ||
                font.outlinePoints + unit.points.size() > size_t(kMaxOutlinePoints)) {
                font.outlines.clear();
                font.outlinePoints = 0;
            }
            font.outlinePoints += unit.points.size();
            kept = &font.outlines.emplace(index, std::move(unit)).first->second;
        }
    } else if (FT_Load_Glyph(font.face, index, kFlags) != 0) {
        return false;
    }
    FT_GlyphSlot slot = font.face->glyph;
    const RKSysFontMatrix m = Effective(set);
    out->x.clear();
    out->y.clear();
    out->types.clear();
    out->ox.clear();
    out->oy.clear();
    out->tags.clear();
    out->ends.clear();
    const size_t count = kept ? kept->points.size()
                         : slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0
                             ? size_t(slot->outline.n_points)
                             : 0;
    if (count > 0) {
        if (!kept && int64_t(count) > kMaxOutlinePoints)
            return false;
        const FT_Vector* from = kept ? kept->points.data() : slot->outline.points;
        const char* tags = kept ? kept->tags.data() : slot->outline.tags;
        const double scale = m_scaleFactor;
        // The font's own points are what rendering takes; an outline handed
        // over as segments needs only those.
        if (!decompose) {
            out->ox.reserve(count);
            out->oy.reserve(count);
            out->tags.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                const double fx = static_cast<double>(from[i].x);
                const double fy = -static_cast<double>(from[i].y);
                out->ox.push_back(scale * (m.m00 * fx + m.m01 * fy));
                out->oy.push_back(scale * (m.m10 * fx + m.m11 * fy));
                out->tags.push_back(static_cast<char>(FT_CURVE_TAG(tags[i])));
            }
            if (kept)
                out->ends = kept->ends;
            else
                out->ends.assign(slot->outline.contours, slot->outline.contours + slot->outline.n_contours);
        } else {
            FT_Outline& outline = slot->outline;
            // The decomposer makes implied on-curve points as integer midpoints;
            // doubled coordinates keep them exact.
            for (short i = 0; i < outline.n_points; ++i) {
                outline.points[i].x *= 2;
                outline.points[i].y *= 2;
            }
            Decomposer d{&m, scale * 0.5, &out->x, &out->y, &out->types};
            FT_Outline_Funcs funcs{};
            funcs.move_to = &Decomposer::MoveTo;
            funcs.line_to = &Decomposer::LineTo;
            funcs.conic_to = &Decomposer::ConicTo;
            funcs.cubic_to = &Decomposer::CubicTo;
            if (FT_Outline_Decompose(&slot->outline, &funcs, &d) != 0 || d.overflow)
                return false;
            if (!out->x.empty())
                d.CloseContour();
        }
    }
    const double adv = static_cast<double>(kept ? kept->advance : slot->metrics.horiAdvance);
    out->advanceX = m_scaleFactor * m.m00 * adv;
    out->advanceY = m_scaleFactor * m.m10 * adv;
    return true;
}

void RKSysFontEngine::RenderShape(const Shape& shape, double originX, double originY, bool antialias,
                                  int16_t weight)
{
    const RKSysFontTarget& t = m_target;
    if (!t.bits || t.bitsPerPixel != 8 || t.pitch <= 0 || t.height == 0 || shape.ox.empty())
        return;
    const int32_t rows = std::abs(t.height);
    const int32_t cx0 = std::max<int32_t>(0, t.x), cy0 = std::max<int32_t>(0, t.y);
    const int32_t cx1 = std::min<int32_t>(t.pitch, int32_t{t.x} + t.width);
    const int32_t cy1 = std::min<int32_t>(rows, int32_t{t.y} + t.height16);
    if (cx0 >= cx1 || cy0 >= cy1)
        return;
    const size_t n = shape.ox.size();
    if (n == 0 || n > 32767 || shape.ends.empty())
        return;
    if (!(std::fabs(originX) < kMaxPixel && std::fabs(originY) < kMaxPixel))
        return;
    // As FreeType places a scaled glyph: its points rounded to 1/64 pixel
    // about the glyph's origin, then moved by the origin in 1/64 pixels.
    const long baseX = RoundTo64th(originX), baseY = RoundTo64th(originY);
    // A kept outline whose coverage at this place is kept: its placed box,
    // and so where the coverage goes, follows from the kept corner without
    // placing every point.
    if (weight == 0 && shape.renderedOnce && shape.serial != 0 && shape.placeable && m_coverage.IsEnabled()) {
        const FT_Pos minX = shape.minX64 + baseX, minY = -(shape.maxY64 + baseY);
        const RKSysGlyphCoverageKey key{shape.serial, uint8_t(baseX & 63), uint8_t(baseY & 63), weight};
        RKSysGlyphCoverageView coverage;
        if (m_coverage.FindView(key, &coverage)) {
            RKSysCompositeCoverage(coverage, t, KeptCoverageGamma(), antialias, static_cast<int32_t>(minX >> 6),
                                   static_cast<int32_t>(minY >> 6), cx0, cy0, cx1, cy1);
            return;
        }
    }
    // Scratch room kept between glyphs; emboldening may move the points.
    thread_local std::vector<FT_Vector> points;
    thread_local std::vector<char> tags;
    thread_local std::vector<short> ends;
    points.resize(n);
    FT_Pos minX = 0, minY = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!(std::fabs(shape.ox[i]) < kMaxPixel && std::fabs(shape.oy[i]) < kMaxPixel))
            return;
        const FT_Pos px = RoundTo64th(shape.ox[i]) + baseX, py = -(RoundTo64th(shape.oy[i]) + baseY);
        points[i].x = px;
        points[i].y = py;
        if (i == 0 || px < minX)
            minX = px;
        if (i == 0 || py < minY)
            minY = py;
    }
    tags.assign(shape.tags.begin(), shape.tags.end());
    ends.assign(shape.ends.begin(), shape.ends.end());
    FT_Outline outline{};
    outline.n_points = static_cast<short>(n);
    outline.n_contours = static_cast<short>(ends.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    outline.flags = FT_OUTLINE_NONE;
    if (FT_Outline_Check(&outline) != 0)
        return;
    if (weight != 0) {
        const FT_Pos strength = std::lround(std::abs(weight) * 64.0 / 100.0);
        FT_Outline_EmboldenXY(&outline, strength, strength);
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        minX = box.xMin;
        minY = box.yMin;
    }
    // The rasteriser's rounding is not the same at every place: the outline
    // is moved so that its box starts at pixel (0, 0), where FreeType
    // renders a glyph into its bitmap, and the spans are moved back.
    const int32_t shiftX = static_cast<int32_t>(minX >> 6), shiftY = static_cast<int32_t>(minY >> 6);
    for (FT_Vector& point : points) {
        point.x -= FT_Pos{shiftX} * 64;
        point.y -= FT_Pos{shiftY} * 64;
    }
    const bool keep = shape.renderedOnce;
    shape.renderedOnce = true;
    if (keep && shape.serial != 0 && m_coverage.IsEnabled()) {
        const RKSysGlyphCoverageKey key{shape.serial, uint8_t(baseX & 63), uint8_t(baseY & 63), weight};
        const RKSysGlyphCoverage* coverage = m_coverage.Find(key);
        RKSysGlyphCoverage made;
        if (!coverage && RKSysRasteriseCoverage(m_library, outline, &made))
            coverage = m_coverage.Insert(key, std::move(made));
        if (coverage) {
            RKSysCompositeCoverage(*coverage, t, KeptCoverageGamma(), antialias, shiftX, shiftY, cx0, cy0, cx1, cy1);
            return;
        }
    }
    SpanTarget spanTarget{&t, m_gammaTable, antialias, rows, shiftX, shiftY, cx0, cy0, cx1, cy1};
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = &WriteSpans;
    params.user = &spanTarget;
    params.clip_box.xMin = cx0 - shiftX;
    params.clip_box.xMax = cx1 - shiftX;
    params.clip_box.yMin = -cy1 - shiftY;
    params.clip_box.yMax = -cy0 - shiftY;
    FT_Outline_Render(static_cast<FT_Library>(m_library), &outline, &params);
}

RKSysFontMatrix RKSysFontEngine::Effective(const AttributeSet& set) const
{
    const RKSysFontMatrix& m = set.matrix;
    if (m_rotation == 0.0)
        return m;
    // The baseline turns counter-clockwise on the screen (y down).
    const double a = m_rotation * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return {c * m.m00 + s * m.m10, c * m.m01 + s * m.m11, -s * m.m00 + c * m.m10, -s * m.m01 + c * m.m11};
}

void RKSysFontEngine::Advance(const AttributeSet& set, uint32_t code, int32_t extra, double* dx, double* dy)
{
    const RKSysFontGlyphRecord* g = GetGlyph(set.font, code);
    double units = (g ? g->advance : 0) + static_cast<double>(extra);
    double pixels = 0;
    const double spacing = set.spacePerCharacter + (code == 0x20 ? set.spacePerSpace : 0.0f);
    if (set.spacingInFontUnits)
        units += spacing;
    else
        pixels = spacing;
    const RKSysFontMatrix m = Effective(set);
    const double a = m_rotation * M_PI / 180.0;
    *dx = m_scaleFactor * m.m00 * units + pixels * std::cos(a);
    *dy = m_scaleFactor * m.m10 * units - pixels * std::sin(a);
}

namespace RKSysFontEngineDetail {

std::u32string Codes(std::u16string_view text)
{
    std::u32string codes;
    codes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        codes.push_back(c);
    }
    return codes;
}

} // namespace

int32_t RKSysFontEngine::DrawText(int32_t x, int32_t y, int32_t extra, std::u16string_view text, int16_t attributes)
{
    const int16_t id = attributes == -1 ? m_currentAttributes : attributes;
    AttributeSet* set = FindSet(id);
    Font* font = set ? FindFont(set->font) : nullptr;
    if (!font)
        return -1;
    double penX = x, penY = y, total = 0;
    Shape fresh;
    for (char32_t code : Codes(text)) {
        double ox = penX, oy = penY;
        if (m_outputFlag) {
            ox = std::nearbyint(ox);
            oy = std::nearbyint(oy);
        }
        if (code != 0x20)
            if (const Shape* shape = FindShape(*font, *set, code, &fresh))
                RenderShape(*shape, ox, oy, true, set->weight);
        double dx = 0, dy = 0;
        Advance(*set, code, extra, &dx, &dy);
        penX += dx;
        penY += dy;
        total += std::hypot(dx, dy) * (dx < 0 ? -1 : 1);
    }
    return static_cast<int32_t>(std::lround(total));
}

float RKSysFontEngine::DrawTextFloat(float x, float y, std::u16string_view text, int16_t attributes, uint8_t quality)
{
    const int16_t id = attributes == -1 ? m_currentAttributes : attributes;
    AttributeSet* set = FindSet(id);
    Font* font = set ? FindFont(set->font) : nullptr;
    if (!font || !std::isfinite(x) || !std::isfinite(y))
        return -1.0f;
    double penX = x, penY = y, total = 0;
    Shape fresh;
    const std::u32string codes = Codes(text);
    for (size_t i = 0; i < codes.size(); ++i) {
        const char32_t code = codes[i];
        const Shape* shape = code != 0x20 ? FindShape(*font, *set, code, &fresh) : nullptr;
        double dx = 0, dy = 0;
        Advance(*set, code, 0, &dx, &dy);
        // The next letter's kept coverage starts loading while this one is
        // drawn: drawing a page of text waited mostly on finding each one.
        if (i + 1 < codes.size())
            PrefetchCoverage(*set, codes[i + 1], penX + dx, penY + dy);
        if (shape)
            RenderShape(*shape, penX, penY, quality != 0, set->weight);
        penX += dx;
        penY += dy;
        total += dx;
    }
    return static_cast<float>(total);
}

void RKSysFontEngine::PrefetchCoverage(const AttributeSet& set, uint32_t code, double originX, double originY) const
{
    if (code == 0x20 || set.weight != 0 || m_rotation != 0.0 || !m_coverage.IsEnabled() ||
        !(std::fabs(originX) < kMaxPixel && std::fabs(originY) < kMaxPixel))
        return;
    const auto it = set.shapes.find(code);
    if (it == set.shapes.end() || !it->second.renderedOnce || it->second.serial == 0)
        return;
    m_coverage.Prefetch(RKSysGlyphCoverageKey{it->second.serial, uint8_t(RoundTo64th(originX) & 63),
                                              uint8_t(RoundTo64th(originY) & 63), 0});
}

const RKSysFontEngine::Shape* RKSysFontEngine::FindShape(Font& font, AttributeSet& set, uint32_t code, Shape* fresh)
{
    const bool cache = m_rotation == 0.0;
    if (cache)
        if (auto it = set.shapes.find(code); it != set.shapes.end())
            return &it->second;
    if (!LoadOutline(font, code, set, fresh))
        return nullptr;
    if (!cache)
        return fresh;
    if (set.shapes.size() >= kMaxCachedShapes)
        set.shapes.clear();
    Shape& kept = set.shapes.emplace(code, std::move(*fresh)).first->second;
    kept.serial = ++m_shapeSerial;
    kept.placeable = !kept.ox.empty() && kept.ox.size() == kept.oy.size();
    for (size_t i = 0; kept.placeable && i < kept.ox.size(); ++i) {
        if (!(std::fabs(kept.ox[i]) < kMaxPixel && std::fabs(kept.oy[i]) < kMaxPixel)) {
            kept.placeable = false;
            break;
        }
        const long x = RoundTo64th(kept.ox[i]), y = RoundTo64th(kept.oy[i]);
        kept.minX64 = i == 0 ? x : std::min(kept.minX64, x);
        kept.maxY64 = i == 0 ? y : std::max(kept.maxY64, y);
    }
    return &kept;
}

bool RKSysFontEngine::DrawShapes(const RKSysFontShapeData& data, int32_t x, int32_t y, int32_t quality)
{
    if (data.count <= 0 || data.count > 32767 || !data.x || !data.y || !data.types || data.types[0] != kMoveTo)
        return false;
    // Into the rasteriser's own form: on-curve, conic and cubic tags.
    constexpr char kOn = 1, kConic = 0, kCubicTag = 2;
    Shape shape;
    const size_t n = size_t(data.count);
    shape.ox.reserve(n);
    shape.oy.reserve(n);
    shape.tags.reserve(n);
    auto add = [&](size_t i, char tag) {
        if (!std::isfinite(data.x[i]) || !std::isfinite(data.y[i]))
            return false;
        shape.ox.push_back(data.x[i]);
        shape.oy.push_back(data.y[i]);
        shape.tags.push_back(tag);
        return true;
    };
    for (size_t i = 0; i < n;) {
        switch (data.types[i]) {
        case kMoveTo:
            if (i > 0)
                shape.ends.push_back(short(shape.ox.size() - 1));
            if (!add(i, kOn))
                return false;
            i += 1;
            break;
        case kLineTo:
            if (!add(i, kOn))
                return false;
            i += 1;
            break;
        case kCubic:
            if (i + 2 >= n || !add(i, kCubicTag) || !add(i + 1, kCubicTag) || !add(i + 2, kOn))
                return false;
            i += 3;
            break;
        case kQuadratic:
            if (i + 1 >= n || !add(i, kConic) || !add(i + 1, kOn))
                return false;
            i += 2;
            break;
        default:
            return false;
        }
    }
    shape.ends.push_back(short(shape.ox.size() - 1));
    RenderShape(shape, double(x), double(y), quality != 0, 0);
    return true;
}

bool RKSysFontEngine::DrawGlyph(float x, float y, uint32_t code, uint8_t quality)
{
    AttributeSet* set = FindSet(m_currentAttributes);
    Font* font = set ? FindFont(set->font) : nullptr;
    if (!font || !std::isfinite(x) || !std::isfinite(y))
        return false;
    Shape fresh;
    const Shape* shape = FindShape(*font, *set, code, &fresh);
    if (!shape)
        return false;
    RenderShape(*shape, x, y, quality != 0, set->weight);
    return true;
}

int32_t RKSysFontEngine::MeasureText(uint8_t flag, int32_t extra, std::u16string_view text, int16_t attributes,
                                     int32_t out[4])
{
    const int16_t id = attributes == -1 ? m_currentAttributes : attributes;
    AttributeSet* set = FindSet(id);
    Font* font = set ? FindFont(set->font) : nullptr;
    if (!font)
        return 0;
    double penX = 0, penY = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    Shape shape;
    for (char32_t code : Codes(text)) {
        if (flag & 1) {
            if (LoadOutline(*font, code, *set, &shape))
                for (size_t i = 0; i < shape.ox.size(); ++i) {
                    const double px = shape.ox[i] + penX, py = shape.oy[i] + penY;
                    if (!any) {
                        minX = maxX = px;
                        minY = maxY = py;
                        any = true;
                    }
                    minX = std::min(minX, px);
                    maxX = std::max(maxX, px);
                    minY = std::min(minY, py);
                    maxY = std::max(maxY, py);
                }
        }
        double dx = 0, dy = 0;
        Advance(*set, code, extra, &dx, &dy);
        penX += dx;
        penY += dy;
    }
    if (!(flag & 1)) {
        const FT_Face face = font->face;
        double ascent = face->ascender, descent = -face->descender;
        if (ascent <= 0 && descent <= 0) {
            ascent = m_fraction * face->units_per_EM;
            descent = (1.0 - m_fraction) * face->units_per_EM;
        }
        const double v = m_scaleFactor * set->matrix.m11;
        minX = std::min(0.0, penX);
        maxX = std::max(0.0, penX);
        minY = std::min(-ascent * v, descent * v);
        maxY = std::max(-ascent * v, descent * v);
    }
    auto clampInt = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483520.0, 2147483520.0)); };
    out[0] = clampInt(std::floor(minX));
    out[1] = clampInt(std::floor(minY));
    out[2] = clampInt(std::ceil(maxX));
    out[3] = clampInt(std::ceil(maxY));
    return clampInt(std::nearbyint(penX));
}

bool RKSysFontEngine::GetFontRect(int16_t attributes, int32_t x, int32_t y, int32_t out[4])
{
    const int16_t id = attributes == -1 ? m_currentAttributes : attributes;
    const AttributeSet* set = FindSet(id);
    const Font* font = set ? FindFont(set->font) : nullptr;
    if (!font)
        return false;
    const FT_BBox& b = font->face->bbox;
    const double xs[2] = {static_cast<double>(b.xMin), static_cast<double>(b.xMax)};
    const double ys[2] = {-static_cast<double>(b.yMax), -static_cast<double>(b.yMin)};
    const RKSysFontMatrix& m = set->matrix;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const double fx = xs[i & 1], fy = ys[i >> 1];
        const double px = m_scaleFactor * (m.m00 * fx + m.m01 * fy), py = m_scaleFactor * (m.m10 * fx + m.m11 * fy);
        minX = i ? std::min(minX, px) : px;
        maxX = i ? std::max(maxX, px) : px;
        minY = i ? std::min(minY, py) : py;
        maxY = i ? std::max(maxY, py) : py;
    }
    auto clampInt = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483520.0, 2147483520.0)); };
    out[0] = clampInt(std::floor(minX) + x);
    out[1] = clampInt(std::floor(minY) + y);
    out[2] = clampInt(std::ceil(maxX) + x);
    out[3] = clampInt(std::ceil(maxY) + y);
    return true;
}

int32_t RKSysFontEngine::GetGlyphOutline(uint32_t code, int32_t capacity, double* x, double* y, uint8_t* types,
                                         int32_t box[4])
{
    AttributeSet* set = FindSet(m_currentAttributes);
    Font* font = set ? FindFont(set->font) : nullptr;
    box[0] = box[1] = box[2] = box[3] = 0;
    if (!font)
        return 0;
    const AttributeSet::Segmented* kept = nullptr;
    if (auto it = set->segmented.find(code); it != set->segmented.end()) {
        kept = &it->second;
    } else {
        if (!m_outlineShape)
            m_outlineShape = std::make_unique<Shape>();
        Shape& shape = *m_outlineShape;
        if (!LoadOutline(*font, code, *set, &shape, true))
            return 0;
        const size_t n = shape.x.size();
        if (n == 0)
            return 0;
        if (n > size_t(std::max(capacity, 0)) || !x || !y || !types)
            return -static_cast<int32_t>(n);
        const double minX = *std::min_element(shape.x.begin(), shape.x.end());
        const double maxX = *std::max_element(shape.x.begin(), shape.x.end());
        const double minY = *std::min_element(shape.y.begin(), shape.y.end());
        const double maxY = *std::max_element(shape.y.begin(), shape.y.end());
        if (!(std::fabs(minX) < kMaxPixel && std::fabs(maxX) < kMaxPixel && std::fabs(minY) < kMaxPixel &&
              std::fabs(maxY) < kMaxPixel))
            return 0;
        if (set->segmented.size() >= kMaxCachedShapes || set->segmentedPoints + n > kMaxSegmentedPoints) {
            set->segmented.clear();
            set->segmentedPoints = 0;
        }
        AttributeSet::Segmented& made = set->segmented[code];
        const double left = std::floor(minX), top = std::floor(minY);
        made.box[0] = static_cast<int32_t>(left);
        made.box[1] = static_cast<int32_t>(-top);
        made.box[2] = static_cast<int32_t>(std::ceil(maxX) - left);
        made.box[3] = static_cast<int32_t>(std::ceil(maxY) - top);
        made.x.resize(n);
        made.y.resize(n);
        for (size_t i = 0; i < n; ++i) {
            made.x[i] = shape.x[i] - left;
            made.y[i] = shape.y[i] - top;
        }
        made.types = shape.types;
        set->segmentedPoints += n;
        kept = &made;
    }
    const int32_t n = static_cast<int32_t>(kept->x.size());
    if (n > capacity || !x || !y || !types)
        return -n;
    std::copy(kept->box, kept->box + 4, box);
    std::copy(kept->x.begin(), kept->x.end(), x);
    std::copy(kept->y.begin(), kept->y.end(), y);
    std::copy(kept->types.begin(), kept->types.end(), types);
    return n;
}

void RKSysFontEngine::SetScaleFactor(double factor)
{
    if (!std::isfinite(factor))
        return;
    if (factor != m_scaleFactor)
        for (auto& set : m_sets)
            if (set)
                set->ClearShapes();
    m_scaleFactor = factor;
}


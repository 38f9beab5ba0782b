#include "rklib2/RKText/RKTextFont.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "draw/IRKDraw.h"
#include "platform/RKSysCodePage.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKText/IRKReferencedData.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/RKTextTransformMan.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKTextFontDetail {

std::atomic<int16_t> g_nextProvisionalId{RKTextFont::kFirstProvisionalId};

struct WeightWords {
    const char* words[6];
    int32_t weight;
};

// Tried top to bottom: the extra and ultra weights before "BOLD".
const WeightWords kWeights[] = {
    {{"THIN"}, 1},
    {{"EXTRALIGHT", "EXTRA LIGHT", "ULTRALIGHT", "ULTRA LIGHT"}, 2},
    {{"LIGHT", "LITE"}, 3},
    {{"NORMAL", "PLAIN", "REGULAR", "ROMAN", "BOOK"}, 4},
    {{"MEDIUM"}, 5},
    {{"SEMIBOLD", "SEMI BOLD", "SEMI", "DEMIBOLD", "DEMI BOLD", "DEMI"}, 6},
    {{"EXTRABOLD", "EXTRA BOLD", "ULTRABOLD", "ULTRA BOLD"}, 8},
    {{"BOLD"}, 7},
    {{"HEAVY", "BLACK"}, 9},
};

// Code pages by OS/2 code-page bit, in the order they are chosen.
struct CodePageBit {
    int32_t codePage;
    int bit;
};
const CodePageBit kCodePages[] = {{1252, 0}, {1250, 1}, {1251, 2}, {1253, 3}, {1254, 4},  {1255, 5},
                                  {1256, 6}, {1257, 7}, {1258, 8}, {874, 16}, {932, 17},  {936, 18},
                                  {949, 19}, {950, 20}, {1361, 21}};

std::string AsciiUpper(const char* text)
{
    std::string upper = text ? text : "";
    for (char& c : upper)
        c = RKSysAsciiUpper(c);
    return upper;
}

// The fields of a name text, split at '|'.
std::vector<std::string> SplitFields(const char* text)
{
    std::vector<std::string> fields;
    if (!text || !*text)
        return fields;
    std::string current;
    for (const char* p = text; *p; ++p) {
        if (*p == '|') {
            fields.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    fields.push_back(current);
    return fields;
}

// A decimal count; anything else (or a negative or huge value) is 0.
int16_t ParseCount(const std::string& field)
{
    if (field.empty())
        return 0;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(field.c_str(), &end, 10);
    if (errno || !end || *end != '\0' || value < 0 || value > 32767)
        return 0;
    return int16_t(value);
}

// The file name of a path without its folder and extension.
RKString BaseName(const char* path)
{
    std::string p = path ? path : "";
    size_t slash = p.find_last_of("/\\");
    if (slash != std::string::npos)
        p.erase(0, slash + 1);
    size_t dot = p.find_last_of('.');
    if (dot != std::string::npos)
        p.erase(dot);
    return RKString(p.c_str());
}

} // namespace RKTextFontDetail

using namespace RKTextFontDetail;

RKTextFont::RKTextFont(IRKDrawText* drawText) : m_drawText(drawText)
{
    if (m_drawText)
        m_drawText->AddRef();
    m_transformMan = new RKTextTransformMan(this);
}

RKTextFont::~RKTextFont()
{
    // A font only registered holds a provisional id the drawing module never
    // gave: only a loaded font is removed there.
    if (m_drawText && IsLoaded() && GetId() >= 0) {
        int16_t id = GetId();
        m_drawText->RemoveFontSlot(&id);
    }
    if (m_transformMan) {
        m_transformMan->RemoveAll();
        m_transformMan->Release();
    }
    ReleaseData();
    FreeAlternateNames();
    if (m_drawText)
        m_drawText->Release();
}

bool RKTextFont::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTextFont))
        return Answer(static_cast<IRKTextFont*>(this), out);
    return RKDrawObject::QueryInterface(iid, out);
}

void RKTextFont::ReleaseData()
{
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
}

void RKTextFont::FreeAlternateNames()
{
    while (!m_alternateNames.IsEmpty())
        delete m_alternateNames.RemoveHead();
    m_alternateCount = 0;
}

int16_t RKTextFont::TakeProvisionalId()
{
    int16_t id = g_nextProvisionalId.load();
    int16_t next;
    do {
        next = id >= 0x7FFF || id < kFirstProvisionalId ? kFirstProvisionalId : int16_t(id + 1);
    } while (!g_nextProvisionalId.compare_exchange_weak(id, next));
    return id < kFirstProvisionalId ? kFirstProvisionalId : id;
}

void RKTextFont::SetNextProvisionalId(int16_t id)
{
    g_nextProvisionalId.store(id);
}

int16_t RKTextFont::FormatFromExtension(const char* path)
{
    if (!path)
        return -1;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    if (!dot || (slash && slash > dot) || (back && back > dot))
        return -1;
    if (RKSysStrCmpNoCase(dot, ".ttf") == 0)
        return kFormatTrueType;
    if (RKSysStrCmpNoCase(dot, ".dtf") == 0)
        return kFormatDtf;
    // Debian installs Type 1 faces in the ".t1" form (the Symbol clone among
    // them); they read as ".pfb" does.
    if (RKSysStrCmpNoCase(dot, ".pfb") == 0 || RKSysStrCmpNoCase(dot, ".t1") == 0)
        return kFormatType1;
    return -1;
}

bool RKTextFont::RegisterFile(const char* path, const int16_t* loadOption)
{
    RKCriticalSectionLock lock(m_lock);
    int16_t format = FormatFromExtension(path);
    if (format == -1)
        return false;
    m_format = format;
    m_notLoaded = 1;
    m_loadOption = loadOption ? *loadOption : 0;
    m_path = path;
    uint8_t buffer[512] = {};
    // The name text and the name records, with the file looked at once
    // where the drawing module can; otherwise one call each.
    ReadNames read;
    IRKDrawFontFileNames* together = nullptr;
    if (m_drawText && !m_data && format == kFormatTrueType)
        m_drawText->QueryInterface(IID_IRKDrawFontFileNames, reinterpret_cast<void**>(&together));
    int32_t textResult = 1;
    if (together) {
        together->ReadFontFileNames(&format, path, buffer, &textResult, kNameRecordIds, 3, read.buffers,
                                    read.results);
        together->Release();
        m_readNames = &read;
    } else if (m_drawText) {
        textResult = m_drawText->ReadFontFileInfo(&format, path, buffer);
    }
    if (textResult == 0) {
        int16_t id = TakeProvisionalId();
        SetId(id);
        m_provisionalId = id;
    } else {
        RKTRACE("Cannot read the font file %s\n", path);
        buffer[0] = 0;
    }
    buffer[511] = 0;
    ParseNames(reinterpret_cast<const char*>(buffer));
    m_readNames = nullptr;
    return true;
}

bool RKTextFont::LoadFromFile(const char* path, const int16_t* loadOption)
{
    RKCriticalSectionLock lock(m_lock);
    int16_t format = FormatFromExtension(path);
    if (format == -1)
        return false;
    m_format = format;
    m_loadOption = loadOption ? *loadOption : 0;
    m_path = path;
    if (!m_drawText)
        return false;
    int16_t mode = 2;
    m_drawText->SetFileAccessMode(&mode);
    int16_t asked = int16_t(-format);
    int16_t id = m_drawText->AddFontFile(&asked, path, &m_loadOption);
    SetId(id);
    if (id == -1) {
        RKTRACE("Cannot load the font file %s\n", path);
        return false;
    }
    const int16_t usable = -2;
    if (format == kFormatTrueType) {
        if (m_drawText->GetFontValue(&id, &usable) == 0) {
            m_drawText->RemoveFontSlot(&id);
            int16_t fallback = kFormatSfnt;
            id = m_drawText->AddFontFile(&fallback, path, &m_loadOption);
            SetId(id);
            m_format = kFormatSfnt;
        }
        // No bits from a font that did not load (-1 would read as every page).
        const int16_t codePages = 2;
        m_codePageBits = id >= 0 ? uint32_t(m_drawText->GetFontValue(&id, &codePages)) : 0;
    }
    if (id == -1) {
        m_path = "";
        RKTRACE("Cannot load the font file %s as TrueType\n", path);
        return false;
    }
    if (m_format == kFormatSfnt && m_drawText->GetFontValue(&id, &usable) == 0) {
        m_drawText->RemoveFontSlot(&id);
        int16_t any = kFormatAny;
        id = m_drawText->AddFontFile(&any, path, &m_loadOption);
        SetId(id);
        m_format = kFormatAny;
        if (id == -1) {
            m_path = "";
            RKTRACE("Cannot load the font file %s in any format\n", path);
            return false;
        }
    }
    char nameText[512] = {};
    m_drawText->GetFontInfo(&id, nameText, &m_record, &m_designValue, &m_unitsPerEm, &m_xMin, &m_yMin, &m_xMax,
                            &m_yMax);
    nameText[511] = 0;
    ParseNames(nameText);
    if (m_xMin == 0 && m_yMin == 0 && m_xMax == 0 && m_yMax == 0)
        GatherBox();
    if (m_format == kFormatSfnt || m_format == kFormatTrueType) {
        const int16_t property = 0;
        m_engineProperty = m_drawText->GetFontValue(&id, &property);
    }
    m_notLoaded = 0;
    return true;
}

void RKTextFont::GatherBox()
{
    if (!m_drawText)
        return;
    int32_t first = IsSymbolFont() ? 0xF000 : 0;
    bool found = false;
    for (int32_t code = first; code < first + 256; ++code) {
        const RKDrawGlyphRecord* record = nullptr;
        m_drawText->GetGlyph(GetId(), int16_t(code), &record);
        if (!record)
            continue;
        if (!found) {
            m_xMin = record->xMin;
            m_yMin = record->yMin;
            m_xMax = record->xMax;
            m_yMax = record->yMax;
            found = true;
            continue;
        }
        if (record->xMin < m_xMin)
            m_xMin = record->xMin;
        if (record->yMin < m_yMin)
            m_yMin = record->yMin;
        if (record->xMax > m_xMax)
            m_xMax = record->xMax;
        if (record->yMax > m_yMax)
            m_yMax = record->yMax;
    }
}

bool RKTextFont::LoadFromData(IRKReferencedData* data, int16_t engineFormat, int16_t format)
{
    RKCriticalSectionLock lock(m_lock);
    if (!data || !m_drawText)
        return false;
    // The font keeps its block for its whole life, so that it loads again
    // after an eviction (the drawing module's copy goes with the eviction).
    if (m_data != data) {
        data->AddRef();
        ReleaseData();
        m_data = data;
    }
    m_notLoaded = 0;
    m_format = format;
    m_engineFormat = engineFormat;
    int16_t keep = 1;
    int16_t id = m_drawText->AddFontData(engineFormat, data->GetData(), data->GetSize(), &keep);
    SetId(id);
    if ((engineFormat == 3 || engineFormat == -3) && id >= 0) {
        const int16_t codePages = 2;
        m_codePageBits = uint32_t(m_drawText->GetFontValue(&id, &codePages));
    }
    if (id == -1) {
        m_notLoaded = 1;
        ReleaseData();
        RKTRACE("Cannot load a font from %d bytes of data\n", int(data->GetSize()));
        return false;
    }
    char nameText[512] = {};
    m_drawText->GetFontInfo(&id, nameText, &m_record, &m_designValue, &m_unitsPerEm, &m_xMin, &m_yMin, &m_xMax,
                            &m_yMax);
    nameText[511] = 0;
    ParseNames(nameText);
    return true;
}

void RKTextFont::ReadNameRecords()
{
    if (!m_drawText)
        return;
    RKString* const targets[] = {&m_familyName, &m_fullName, &m_styleName};
    static_assert(std::size(targets) == std::size(kNameRecordIds));
    for (size_t i = 0; i < std::size(targets); ++i) {
        const int32_t nameId = kNameRecordIds[i];
        uint8_t buffer[512] = {};
        int32_t result = 0;
        if (m_readNames && !m_data) {
            result = m_readNames->results[i];
            std::memcpy(buffer, m_readNames->buffers[i], sizeof buffer);
        } else {
            result = m_data ? m_drawText->ReadDataName(m_data->GetData(), m_data->GetSize(), buffer, nameId)
                            : m_drawText->ReadFileName(m_path.GetText(), buffer, nameId);
        }
        if (result != 0)
            continue;
        char16_t units[257] = {};
        std::memcpy(units, buffer, 512);
        units[256] = 0;
        char narrow[512] = {};
        int written = RKSysWideCharToMultiByte(RK_CP_ACP, units, -1, narrow, int(sizeof narrow));
        if (written > 0) {
            narrow[sizeof narrow - 1] = 0;
            *targets[i] = narrow;
        }
    }
}

void RKTextFont::ParseNames(const char* nameText)
{
    RKCriticalSectionLock lock(m_lock);
    std::vector<std::string> fields = SplitFields(nameText);
    auto field = [&](size_t index) { return index < fields.size() ? fields[index].c_str() : ""; };
    m_fullName = field(0);
    m_familyName = field(1);
    m_styleName = field(2);
    if (m_format == kFormatTrueType)
        ReadNameRecords();
    m_weightCode = ParseWeight(m_styleName.GetText(), m_weightCode);
    if (RKSysStrCmpNoCase(m_familyName.GetText(), "Untitled") == 0) {
        m_fullName = BaseName(m_path.GetText());
        m_familyName = m_fullName;
    }
    FreeAlternateNames();
    int16_t count = fields.size() > 3 ? ParseCount(fields[3]) : 0;
    for (int16_t i = 0; i < count && size_t(4 + i) < fields.size(); ++i) {
        m_alternateNames.AddTail(new RKString(fields[size_t(4 + i)].c_str()));
        ++m_alternateCount;
    }
    if (m_format == kFormatType1)
        m_familyName = m_fullName;
}

int32_t RKTextFont::ParseWeight(const char* styleName, int32_t code)
{
    std::string upper = AsciiUpper(styleName);
    int32_t weight = code & 0xF;
    bool found = false;
    for (const WeightWords& row : kWeights) {
        for (const char* word : row.words) {
            if (word && upper.find(word) != std::string::npos) {
                weight = row.weight;
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    int32_t result = weight;
    if (upper.find("ITALIC") != std::string::npos)
        result |= 16;
    else if (upper.find("OBLIQUE") != std::string::npos)
        result |= 32;
    return result;
}

int32_t RKTextFont::SelectCodePageFor(uint32_t bits, int32_t wanted)
{
    if (bits == 0)
        return 0;
    if (bits & 0x80000000u)
        return 42;
    if (wanted >= 1250 && wanted <= 1258) {
        int bit = wanted == 1252 ? 0 : wanted == 1250 ? 1 : wanted == 1251 ? 2 : wanted - 1250;
        if (bits & (1u << bit))
            return wanted;
    }
    for (const CodePageBit& page : kCodePages) {
        if (bits & (1u << page.bit))
            return page.codePage;
    }
    if (bits & (1u << 30))
        return 1;
    return 0;
}

int32_t RKTextFont::SelectCodePage(int32_t wanted)
{
    return SelectCodePageFor(m_codePageBits, wanted);
}

const char* RKTextFont::GetFirstAlternateName(RKTextFontNamePosition* position)
{
    *position = m_alternateNames.GetHeadPosition();
    return GetNextAlternateName(position);
}

const char* RKTextFont::GetNextAlternateName(RKTextFontNamePosition* position)
{
    if (!*position)
        return nullptr;
    return m_alternateNames.GetNext(*position)->GetText();
}

int16_t RKTextFont::GetEngineValue(int16_t selector)
{
    if (!m_record || selector < 0 || selector >= int16_t(sizeof m_record->values / sizeof m_record->values[0]))
        return 1;
    return m_record->values[selector];
}

IRKTextTransformMan* RKTextFont::GetTransformMan()
{
    if (m_transformMan)
        m_transformMan->AddRef();
    return m_transformMan;
}

bool RKTextFont::HasGlyph(int16_t code)
{
    if (!m_drawText)
        return false;
    const RKDrawGlyphRecord* record = nullptr;
    m_drawText->GetGlyph(GetId(), code, &record);
    return record != nullptr;
}

bool RKTextFont::IsEqual(IRKDrawObject* other)
{
    auto* font = dynamic_cast<RKTextFont*>(other);
    if (!font)
        return false;
    return font->m_fullName == m_fullName && font->m_familyName == m_familyName &&
           font->m_styleName == m_styleName && font->m_alternateCount == m_alternateCount &&
           font->m_designValue == m_designValue && font->m_unitsPerEm == m_unitsPerEm && font->m_xMin == m_xMin &&
           font->m_yMin == m_yMin && font->m_xMax == m_xMax && font->m_yMax == m_yMax;
}

void RKTextFont::AddUse()
{
    if (m_useCount == 0) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKTextFontMan> manager;
        if (app && app->GetSingleton(CLSID_RKTextFontMan, IID_IRKTextFontMan, manager, nullptr, true) && manager)
            manager->AcquireFont(this);
    }
    ++m_useCount;
}

void RKTextFont::ReleaseUse()
{
    if (m_useCount <= 0)
        return;
    if (--m_useCount == 0) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKTextFontMan> manager;
        if (app && app->GetSingleton(CLSID_RKTextFontMan, IID_IRKTextFontMan, manager, nullptr, true) && manager)
            manager->ReleaseFont(this);
    }
}

bool RKTextFont::Load()
{
    if (!m_path.IsEmpty())
        return LoadFromFile(m_path.GetText(), &m_loadOption);
    if (m_data)
        return LoadFromData(m_data, m_engineFormat, m_format);
    return false;
}

void RKTextFont::Unload()
{
    if (m_drawText && IsLoaded() && GetId() >= 0) {
        int16_t id = GetId();
        m_drawText->RemoveFontSlot(&id);
    }
    m_notLoaded = 1;
    SetId(m_provisionalId);
}

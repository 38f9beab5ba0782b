#include "platform/RKSysFontConfig.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>

#include <algorithm>

#include "platform/RKSysFontAlias.h"
#include "platform/RKSysFontsConf.inc"

std::string RKSysFontConfig::GetConfigurationText()
{
    std::string text = kRKSysFontsConf;
    static const std::string kMarker = "<!--RK_FONT_ALIASES-->";
    size_t at = text.find(kMarker);
    if (at != std::string::npos)
        text.replace(at, kMarker.size(), RKSysFontAlias::MakeFontconfigRules());
    return text;
}

RKSysFontConfig& RKSysFontConfig::Get()
{
    static RKSysFontConfig config;
    return config;
}

RKSysFontConfig::RKSysFontConfig()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        m_library = library;
    FcConfig* config = FcConfigCreate();
    const std::string text = GetConfigurationText();
    if (config && FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) &&
        FcConfigBuildFonts(config)) {
        m_config = config;
    } else if (config) {
        FcConfigDestroy(config);
    }
}

RKSysFontConfig::~RKSysFontConfig()
{
    // Kept for the life of the process: fonts may be used by static objects.
}

int RKSysFontConfig::AddFaces(const std::string& path, std::shared_ptr<std::vector<uint8_t>> memory)
{
    auto* library = static_cast<FT_Library>(m_library);
    if (!library)
        return 0;
    int added = 0;
    for (FT_Long index = 0;; ++index) {
        FT_Face face = nullptr;
        FT_Error error = memory ? FT_New_Memory_Face(library, memory->data(), static_cast<FT_Long>(memory->size()), index, &face)
                                : FT_New_Face(library, path.c_str(), index, &face);
        if (error)
            break;
        if (face->family_name) {
            m_private.push_back({path, memory, static_cast<int>(index), face->family_name,
                                 (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                                 (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0});
            ++added;
        }
        FT_Long count = face->num_faces;
        FT_Done_Face(face);
        if (index + 1 >= count)
            break;
    }
    return added;
}

int RKSysFontConfig::AddFontFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return AddFaces(path, nullptr);
}

int RKSysFontConfig::AddFontMemory(const void* data, size_t size)
{
    if (!data || size == 0 || size > (size_t{1} << 28))
        return 0;
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                        static_cast<const uint8_t*>(data) + size);
    std::lock_guard<std::mutex> guard(m_lock);
    return AddFaces(std::string(), bytes);
}

int RKSysFontConfig::AddFontMemory(std::shared_ptr<std::vector<uint8_t>> bytes)
{
    if (!bytes || bytes->empty() || bytes->size() > (size_t{1} << 28))
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    return AddFaces(std::string(), std::move(bytes));
}

bool RKSysFontConfig::RemoveFontFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    size_t before = m_private.size();
    std::erase_if(m_private, [&](const Private& p) { return !p.memory && p.path == path; });
    return m_private.size() != before;
}

bool RKSysFontConfig::Find(const std::string& family, int weight, bool italic, uint8_t pitchAndFamily, Match* match)
{
    std::lock_guard<std::mutex> guard(m_lock);
    bool wantBold = weight >= 600;
    // The program's own fonts first, best style match.
    const Private* best = nullptr;
    int bestScore = -1;
    for (const Private& p : m_private) {
        if (strcasecmp(p.family.c_str(), family.c_str()) != 0)
            continue;
        int score = (p.bold == wantBold ? 2 : 0) + (p.italic == italic ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            best = &p;
        }
    }
    if (best) {
        match->path = best->path;
        match->memory = best->memory.get();
        match->index = best->index;
        match->family = best->family;
        match->bold = best->bold;
        match->italic = best->italic;
        return true;
    }
    auto* config = static_cast<FcConfig*>(m_config);
    if (!config)
        return false;
    std::string name = family;
    if (name.empty()) {
        uint8_t ff = pitchAndFamily & 0xF0;
        if (ff == 0x10)
            name = "serif";
        else if (ff == 0x30 || (pitchAndFamily & 3) == 1)
            name = "monospace";
        else
            name = "sans-serif";
    }
    // A face named by its full name ("Liberation Sans Bold") is that face.
    if (!name.empty()) {
        FcPattern* byName = FcPatternCreate();
        FcPatternAddString(byName, FC_FULLNAME, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
        FcFontSet* set = FcFontList(config, byName, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(byName);
        bool found = false;
        if (set && set->nfont > 0) {
            FcPattern* face = set->fonts[0];
            FcChar8* file = nullptr;
            FcChar8* fam = nullptr;
            int index = 0, w = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (FcPatternGetString(face, FC_FILE, 0, &file) == FcResultMatch && file) {
                FcPatternGetInteger(face, FC_INDEX, 0, &index);
                FcPatternGetInteger(face, FC_WEIGHT, 0, &w);
                FcPatternGetInteger(face, FC_SLANT, 0, &slant);
                FcPatternGetString(face, FC_FAMILY, 0, &fam);
                match->path = reinterpret_cast<const char*>(file);
                match->memory = nullptr;
                match->index = index;
                match->family = fam ? reinterpret_cast<const char*>(fam) : "";
                match->bold = w >= FC_WEIGHT_DEMIBOLD;
                match->italic = slant != FC_SLANT_ROMAN;
                found = true;
            }
        }
        if (set)
            FcFontSetDestroy(set);
        if (found)
            return true;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, wantBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found)
        return false;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0, w = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &w);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        FcPatternGetString(found, FC_FAMILY, 0, &fam);
        match->path = reinterpret_cast<const char*>(file);
        match->memory = nullptr;
        match->index = index;
        match->family = fam ? reinterpret_cast<const char*>(fam) : "";
        match->bold = w >= FC_WEIGHT_DEMIBOLD;
        match->italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(found);
    return ok;
}

std::vector<std::string> RKSysFontConfig::GetFontFiles()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::string> files;
    auto* config = static_cast<FcConfig*>(m_config);
    FcFontSet* set = config ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    // The same order on every machine; a file of several faces once.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

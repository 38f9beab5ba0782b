#include "platform/RKSysStringTable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <string>

#include "platform/RKSysCodePage.h"

namespace {
struct Tables {
    std::mutex lock;
    // Keyed by module, then (language, id).
    std::map<RKSysInstance, std::map<std::pair<uint16_t, uint32_t>, const char*>> byModule;
};
std::atomic<uint16_t> g_languageOverride{0};
Tables& GetTables()
{
    static Tables tables;
    return tables;
}
char g_programInstance;

const char* Find(RKSysInstance module, uint32_t id)
{
    Tables& t = GetTables();
    std::lock_guard<std::mutex> lock(t.lock);
    auto m = t.byModule.find(module);
    if (m == t.byModule.end())
        return nullptr;
    const uint16_t order[] = {RKSysGetUserLanguage(), RK_LANG_ENGLISH, RK_LANG_NEUTRAL};
    for (uint16_t language : order) {
        auto e = m->second.find({language, id});
        if (e != m->second.end())
            return e->second;
    }
    return nullptr;
}

// At most capacity - 1 characters of the text and a terminator into the
// buffer; answers the number copied.
template <class C>
int CopyCut(const C* text, size_t n, C* buffer, int capacity)
{
    if (n > static_cast<size_t>(capacity - 1))
        n = static_cast<size_t>(capacity - 1);
    std::memcpy(buffer, text, n * sizeof(C));
    buffer[n] = 0;
    return static_cast<int>(n);
}
}

RKSysInstance RKSysGetProgramInstance()
{
    return &g_programInstance;
}

uint16_t RKSysGetUserLanguage()
{
    if (uint16_t forced = g_languageOverride.load())
        return forced;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        if (std::strncmp(value, "it", 2) == 0)
            return RK_LANG_ITALIAN;
        if (std::strncmp(value, "pt_BR", 5) == 0)
            return RK_LANG_PORTUGUESE_BRAZIL;
        return RK_LANG_ENGLISH;
    }
    return RK_LANG_ENGLISH;
}

void RKSysSetUserLanguage(uint16_t language)
{
    g_languageOverride.store(language);
}

void RKSysRegisterStrings(RKSysInstance module, const RKSysStringEntry* entries, int count, uint16_t language)
{
    Tables& t = GetTables();
    std::lock_guard<std::mutex> lock(t.lock);
    auto& table = t.byModule[module];
    for (int i = 0; i < count; ++i)
        table[{language, entries[i].id}] = entries[i].text;
}

void RKSysRegisterStrings(RKSysInstance module, const RKSysStringEntry* entries, int count)
{
    RKSysRegisterStrings(module, entries, count, RK_LANG_NEUTRAL);
}

int RKSysLoadString(RKSysInstance module, uint32_t id, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = 0;
    const char* text = Find(module, id);
    if (!text)
        return 0;
    return CopyCut(text, std::strlen(text), buffer, capacity);
}

int RKSysLoadStringW(RKSysInstance module, uint32_t id, char16_t* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = 0;
    const char* text = Find(module, id);
    if (!text)
        return 0;
    std::u16string wide = RKSysAnsiToUtf16(text);
    return CopyCut(wide.data(), wide.size(), buffer, capacity);
}

RKSysStringTableRegistrar::RKSysStringTableRegistrar(const RKSysStringEntry* entries, int count, RKSysInstance module,
                                                     uint16_t language)
{
    RKSysRegisterStrings(module ? module : RKSysGetProgramInstance(), entries, count, language);
}

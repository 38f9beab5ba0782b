#include "platform/RKSysStringTable.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/RKSysCodePage.h"

namespace {
struct Tables {
    std::mutex lock;
    std::map<RKSysInstance, std::map<uint32_t, const char*>> byModule;
};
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
    auto e = m->second.find(id);
    return e == m->second.end() ? nullptr : e->second;
}
}

RKSysInstance RKSysGetProgramInstance()
{
    return &g_programInstance;
}

void RKSysRegisterStrings(RKSysInstance module, const RKSysStringEntry* entries, int count)
{
    Tables& t = GetTables();
    std::lock_guard<std::mutex> lock(t.lock);
    auto& table = t.byModule[module];
    for (int i = 0; i < count; ++i)
        table[entries[i].id] = entries[i].text;
}

int RKSysLoadString(RKSysInstance module, uint32_t id, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = 0;
    const char* text = Find(module, id);
    if (!text)
        return 0;
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(capacity - 1))
        n = static_cast<size_t>(capacity - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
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
    size_t n = wide.size();
    if (n > static_cast<size_t>(capacity - 1))
        n = static_cast<size_t>(capacity - 1);
    std::memcpy(buffer, wide.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return static_cast<int>(n);
}

RKSysStringTableRegistrar::RKSysStringTableRegistrar(const RKSysStringEntry* entries, int count, RKSysInstance module)
{
    RKSysRegisterStrings(module ? module : RKSysGetProgramInstance(), entries, count);
}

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

RKSysStringTableRegistrar::RKSysStringTableRegistrar(const RKSysStringEntry* entries, int count, RKSysInstance module)
{
    RKSysRegisterStrings(module ? module : RKSysGetProgramInstance(), entries, count);
}

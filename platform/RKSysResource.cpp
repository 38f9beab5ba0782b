#include "platform/RKSysResource.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

namespace RKSysResourceImpl {

struct Entry {
    const uint8_t* data;
    size_t size;
};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::tuple<RKSysInstance, uint32_t, int32_t>, Entry>& Entries()
{
    static std::map<std::tuple<RKSysInstance, uint32_t, int32_t>, Entry> entries;
    return entries;
}

std::map<std::tuple<RKSysInstance, std::string, std::string>, Entry>& NamedEntries()
{
    static std::map<std::tuple<RKSysInstance, std::string, std::string>, Entry> entries;
    return entries;
}

std::string Folded(const char* text)
{
    std::string out(text ? text : "");
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

RKSysInstance Module(RKSysInstance module)
{
    return module ? module : RKSysGetProgramInstance();
}

constexpr uint32_t kFixedSignature = 0xFEEF04BDu;
constexpr char16_t kKey[] = u"VS_VERSION_INFO";
constexpr size_t kKeyBytes = sizeof kKey; // with its terminator
constexpr size_t kFixedBytes = 13 * 4;

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Offset of the fixed part: the 6-byte header and the key, padded to 4.
constexpr size_t FixedOffset()
{
    return (6 + kKeyBytes + 3) & ~size_t{3};
}

} // namespace RKSysResourceImpl

void RKSysRegisterResource(RKSysInstance module, uint32_t type, int32_t id, const void* data, size_t size)
{
    using namespace RKSysResourceImpl;
    std::lock_guard<std::mutex> guard(Lock());
    Entries()[{module, type, id}] = Entry{static_cast<const uint8_t*>(data), size};
}

bool RKSysFindResource(RKSysInstance module, uint32_t type, int32_t id, const uint8_t** data, size_t* size)
{
    using namespace RKSysResourceImpl;
    std::lock_guard<std::mutex> guard(Lock());
    auto found = Entries().find({module, type, id});
    if (found == Entries().end())
        return false;
    if (data)
        *data = found->second.data;
    if (size)
        *size = found->second.size;
    return true;
}

void RKSysRegisterNamedResource(RKSysInstance module, const char* type, const char* name, const void* data,
                                size_t size)
{
    using namespace RKSysResourceImpl;
    std::lock_guard<std::mutex> guard(Lock());
    NamedEntries()[{Module(module), Folded(type), Folded(name)}] = Entry{static_cast<const uint8_t*>(data), size};
}

bool RKSysFindNamedResource(RKSysInstance module, const char* type, const char* name, const uint8_t** data,
                            size_t* size)
{
    using namespace RKSysResourceImpl;
    std::lock_guard<std::mutex> guard(Lock());
    auto found = NamedEntries().find({Module(module), Folded(type), Folded(name)});
    if (found == NamedEntries().end())
        return false;
    if (data)
        *data = found->second.data;
    if (size)
        *size = found->second.size;
    return true;
}

size_t RKSysBuildVersionBlock(const RKSysFixedFileInfo& info, uint8_t* out, size_t capacity)
{
    using namespace RKSysResourceImpl;
    const size_t total = FixedOffset() + kFixedBytes;
    if (!out || capacity < total)
        return 0;
    std::memset(out, 0, total);
    Put16(out, static_cast<uint16_t>(total));
    Put16(out + 2, static_cast<uint16_t>(kFixedBytes));
    Put16(out + 4, 0); // binary
    for (size_t i = 0; i < kKeyBytes / 2; ++i)
        Put16(out + 6 + 2 * i, static_cast<uint16_t>(kKey[i]));
    uint8_t* fixed = out + FixedOffset();
    const uint32_t words[13] = {kFixedSignature,       0x00010000u,           info.fileVersionMS, info.fileVersionLS,
                                info.productVersionMS, info.productVersionLS, 0x3Fu,              info.fileFlags,
                                info.fileOS,           info.fileType,         0,                  0,
                                0};
    for (int i = 0; i < 13; ++i)
        Put32(fixed + 4 * i, words[i]);
    return total;
}

bool RKSysGetModuleVersion(RKSysInstance module, RKSysFixedFileInfo& info)
{
    using namespace RKSysResourceImpl;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!RKSysFindResource(module, RK_RT_VERSION, 1, &data, &size) || size < FixedOffset() + kFixedBytes)
        return false;
    const size_t length = size_t{data[0]} | size_t{data[1]} << 8;
    const size_t valueLength = size_t{data[2]} | size_t{data[3]} << 8;
    if (length > size || length < FixedOffset() + kFixedBytes || valueLength != kFixedBytes)
        return false;
    for (size_t i = 0; i < kKeyBytes / 2; ++i)
        if ((uint16_t{data[6 + 2 * i]} | uint16_t{data[7 + 2 * i]} << 8) != static_cast<uint16_t>(kKey[i]))
            return false;
    const uint8_t* fixed = data + FixedOffset();
    if (Get32(fixed) != kFixedSignature)
        return false;
    info.fileVersionMS = Get32(fixed + 8);
    info.fileVersionLS = Get32(fixed + 12);
    info.productVersionMS = Get32(fixed + 16);
    info.productVersionLS = Get32(fixed + 20);
    info.fileFlags = Get32(fixed + 28);
    info.fileOS = Get32(fixed + 32);
    info.fileType = Get32(fixed + 36);
    return true;
}

int RKSysGetCommonControlsVersion(RKSysInstance module)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!RKSysFindResource(module, RK_RT_MANIFEST, 1, &data, &size))
        return 5;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t name = text.find("Microsoft.Windows.Common-Controls");
    if (name == std::string_view::npos)
        return 5;
    const size_t version = text.find("version=\"6.", name);
    const size_t end = text.find("/>", name);
    return version != std::string_view::npos && version < end ? 6 : 5;
}

#include "platform/RKSysVersion.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysPath.h"

namespace RKSysVersionImpl {

// Larger files are not PE files a publication ships.
constexpr size_t kMaxImage = size_t(256) << 20;
constexpr uint32_t kResourceTypeVersion = 16;

uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Section {
    uint32_t address, virtualSize, rawSize, rawOffset;
};

class Image {
public:
    Image(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Has(size_t offset, size_t count) const { return offset <= m_size && count <= m_size - offset; }
    const uint8_t* At(size_t offset) const { return m_data + offset; }

    // The file offset of count bytes at a relative address; false when they
    // lie outside one section's raw data.
    bool Map(uint32_t rva, uint32_t count, size_t& offset) const
    {
        for (const Section& s : m_sections) {
            const uint32_t span = s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
            if (rva >= s.address && rva - s.address <= span && count <= span - (rva - s.address)) {
                offset = size_t(s.rawOffset) + (rva - s.address);
                return Has(offset, count);
            }
        }
        return false;
    }

    // The bytes of raw data from a relative address to the end of its section.
    uint32_t Available(uint32_t rva) const
    {
        for (const Section& s : m_sections) {
            const uint32_t span = s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
            if (rva >= s.address && rva - s.address < span) {
                const size_t offset = size_t(s.rawOffset) + (rva - s.address);
                if (offset >= m_size)
                    return 0;
                return uint32_t(std::min<size_t>(span - (rva - s.address), m_size - offset));
            }
        }
        return 0;
    }

    bool ReadHeaders(uint32_t& resourceRva, uint32_t& resourceSize)
    {
        if (!Has(0, 64) || m_data[0] != 'M' || m_data[1] != 'Z')
            return false;
        const size_t pe = Get32(At(0x3C));
        if (!Has(pe, 24) || std::memcmp(At(pe), "PE\0\0", 4) != 0)
            return false;
        const uint16_t sections = Get16(At(pe + 6));
        const uint16_t optionalSize = Get16(At(pe + 20));
        const size_t optional = pe + 24;
        if (!Has(optional, optionalSize) || optionalSize < 2)
            return false;
        const uint16_t magic = Get16(At(optional));
        // The data directories follow the count of them.
        size_t countAt = 0;
        if (magic == 0x10B)
            countAt = 92;
        else if (magic == 0x20B)
            countAt = 108;
        else
            return false;
        if (optionalSize < countAt + 4)
            return false;
        const uint32_t directories = Get32(At(optional + countAt));
        const size_t resourceEntry = countAt + 4 + 2 * 8;
        if (directories < 3 || optionalSize < resourceEntry + 8)
            return false;
        resourceRva = Get32(At(optional + resourceEntry));
        resourceSize = Get32(At(optional + resourceEntry + 4));
        const size_t table = optional + optionalSize;
        if (!Has(table, size_t(sections) * 40))
            return false;
        for (uint16_t i = 0; i < sections; ++i) {
            const uint8_t* s = At(table + size_t(i) * 40);
            m_sections.push_back({Get32(s + 12), Get32(s + 8), Get32(s + 16), Get32(s + 20)});
        }
        return resourceRva != 0 && resourceSize != 0;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    std::vector<Section> m_sections;
};

// The first entry of a resource directory (of the type when wanted is not 0):
// its offset inside the resource data, and whether it is a subdirectory.
bool FirstEntry(const Image& image, size_t base, uint32_t resourceSize, uint32_t directory, uint32_t wanted,
                uint32_t& target, bool& subdirectory)
{
    if (directory > resourceSize || resourceSize - directory < 16 || !image.Has(base + directory, 16))
        return false;
    const uint8_t* d = image.At(base + directory);
    const uint32_t count = uint32_t(Get16(d + 12)) + Get16(d + 14);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = uint64_t(directory) + 16 + uint64_t(i) * 8;
        if (entry + 8 > resourceSize || !image.Has(base + size_t(entry), 8))
            return false;
        const uint8_t* e = image.At(base + size_t(entry));
        const uint32_t name = Get32(e);
        if (wanted && name != wanted)
            continue;
        const uint32_t value = Get32(e + 4);
        target = value & 0x7FFFFFFFu;
        subdirectory = (value & 0x80000000u) != 0;
        return true;
    }
    return false;
}

std::string ReadFileBytes(const char* path)
{
    std::string native;
    if (!path || !RKSysResolvePath(path, native))
        return {};
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || size_t(size) > kMaxImage)
        return {};
    in.seekg(0);
    std::string bytes(size_t(size), '\0');
    in.read(bytes.data(), size);
    return in ? bytes : std::string();
}

// One node of the version tree: its key, value and children.
struct Node {
    std::u16string key;
    size_t valueAt = 0, valueBytes = 0;
    size_t childrenAt = 0, end = 0;
    uint16_t valueLength = 0, type = 0;
};

size_t Align4(size_t at)
{
    return (at + 3) & ~size_t(3);
}

bool ReadNode(const uint8_t* raw, size_t size, size_t at, Node& node)
{
    if (at + 6 > size)
        return false;
    const uint16_t length = Get16(raw + at);
    node.valueLength = Get16(raw + at + 2);
    node.type = Get16(raw + at + 4);
    if (length < 6 || length > size - at)
        return false;
    node.end = at + length;
    node.key.clear();
    size_t p = at + 6;
    for (;; p += 2) {
        if (p + 2 > node.end)
            return false;
        const char16_t c = char16_t(Get16(raw + p));
        if (c == 0)
            break;
        node.key.push_back(c);
    }
    node.valueAt = Align4(p + 2);
    // Text values count characters, binary ones bytes.
    node.valueBytes = node.type == 1 ? size_t(node.valueLength) * 2 : node.valueLength;
    if (node.valueAt > node.end || node.valueBytes > node.end - node.valueAt)
        node.valueBytes = node.valueAt > node.end ? 0 : node.end - node.valueAt;
    node.childrenAt = std::min(node.end, Align4(node.valueAt + node.valueBytes));
    return true;
}

bool KeyEquals(const std::u16string& key, std::string_view name)
{
    if (key.size() != name.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        char16_t a = key[i], b = char16_t(static_cast<unsigned char>(name[i]));
        if (a >= 'A' && a <= 'Z')
            a = char16_t(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = char16_t(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

} // namespace RKSysVersionImpl

bool RKSysFindVersionResource(const uint8_t* data, size_t size, std::string& resource)
{
    using namespace RKSysVersionImpl;
    resource.clear();
    if (!data)
        return false;
    Image image(data, size);
    uint32_t rva = 0, resourceSize = 0;
    size_t base = 0;
    if (!image.ReadHeaders(rva, resourceSize) || !image.Map(rva, 16, base))
        return false;
    // The resource data may claim more than its section holds: keep to what is there.
    const uint32_t limit = std::min(resourceSize, image.Available(rva));
    // Type, then name, then language: three levels, the first entry of each.
    uint32_t at = 0;
    bool sub = false;
    if (!FirstEntry(image, base, limit, 0, kResourceTypeVersion, at, sub) || !sub)
        return false;
    if (!FirstEntry(image, base, limit, at, 0, at, sub) || !sub)
        return false;
    if (!FirstEntry(image, base, limit, at, 0, at, sub) || sub)
        return false;
    if (at > limit || limit - at < 16)
        return false;
    const uint8_t* entry = image.At(base + at);
    const uint32_t dataRva = Get32(entry), dataSize = Get32(entry + 4);
    size_t offset = 0;
    if (dataSize == 0 || !image.Map(dataRva, dataSize, offset))
        return false;
    resource.assign(reinterpret_cast<const char*>(image.At(offset)), dataSize);
    return true;
}

uint32_t RKSysGetFileVersionInfoSizeA(const char* path, uint32_t* handle)
{
    if (handle)
        *handle = 0;
    const std::string bytes = RKSysVersionImpl::ReadFileBytes(path);
    std::string resource;
    if (!RKSysFindVersionResource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), resource))
        return 0;
    // The resource's length, the resource, and as much again for the
    // texts queries hand out as ANSI.
    return uint32_t(4 + 2 * resource.size());
}

bool RKSysGetFileVersionInfoA(const char* path, uint32_t, uint32_t size, void* data)
{
    const std::string bytes = RKSysVersionImpl::ReadFileBytes(path);
    std::string resource;
    if (!data || !RKSysFindVersionResource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), resource) ||
        size < 4 + 2 * resource.size())
        return false;
    auto* out = static_cast<uint8_t*>(data);
    const uint32_t n = uint32_t(resource.size());
    std::memcpy(out, &n, 4);
    std::memcpy(out + 4, resource.data(), n);
    std::memset(out + 4 + n, 0, n);
    return true;
}

bool RKSysVerQueryValueA(const void* block, const char* subBlock, void** buffer, uint32_t* length)
{
    using namespace RKSysVersionImpl;
    if (!block || !subBlock || !buffer || !length)
        return false;
    auto* whole = static_cast<uint8_t*>(const_cast<void*>(block));
    uint32_t size = 0;
    std::memcpy(&size, whole, 4);
    uint8_t* raw = whole + 4;
    Node node;
    if (!ReadNode(raw, size, 0, node) || !KeyEquals(node.key, "VS_VERSION_INFO"))
        return false;
    std::string_view path(subBlock);
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty()) {
        const size_t slash = path.find('\\');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty())
            continue;
        bool found = false;
        for (size_t at = node.childrenAt; at < node.end;) {
            Node child;
            if (!ReadNode(raw, node.end, at, child))
                break;
            if (KeyEquals(child.key, part)) {
                node = child;
                found = true;
                break;
            }
            at = Align4(child.end);
        }
        if (!found)
            return false;
    }
    if (node.type == 1 && node.valueBytes > 0) {
        // Text: handed out as ANSI in the buffer's second half.
        std::u16string text;
        for (size_t i = 0; i + 2 <= node.valueBytes; i += 2) {
            const char16_t c = char16_t(Get16(raw + node.valueAt + i));
            if (c == 0)
                break;
            text.push_back(c);
        }
        const std::string ansi = RKSysUtf16ToAnsi(text);
        uint8_t* place = raw + size + node.valueAt;
        const size_t room = size - node.valueAt;
        if (ansi.size() + 1 > room)
            return false;
        std::memcpy(place, ansi.c_str(), ansi.size() + 1);
        *buffer = place;
        *length = uint32_t(ansi.size() + 1);
        return true;
    }
    *buffer = raw + node.valueAt;
    *length = uint32_t(node.valueBytes);
    return node.valueBytes > 0;
}

void RKSysRegisterVersionLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RKSysRegisterBuiltinLibrary("Version", "GetFileVersionInfoSizeA",
                                    reinterpret_cast<void*>(static_cast<RKSysGetFileVersionInfoSizeProc>(
                                        RKSysGetFileVersionInfoSizeA)));
        RKSysRegisterBuiltinLibrary("Version", "GetFileVersionInfoA",
                                    reinterpret_cast<void*>(static_cast<RKSysGetFileVersionInfoProc>(
                                        RKSysGetFileVersionInfoA)));
        RKSysRegisterBuiltinLibrary("Version", "VerQueryValueA",
                                    reinterpret_cast<void*>(static_cast<RKSysVerQueryValueProc>(RKSysVerQueryValueA)));
    });
}

#include "player/PLXPlayerLoadReport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <strings.h>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKGUID.h"

namespace PLXPlayerLoadReportImpl {

// The container's head: the format id (16 bytes), the signature, the
// format version and the folder count, then one offset per folder from the
// end of that table; a folder record is its length, its key and its data.
constexpr uint64_t kHeadSize = 28;
constexpr uint32_t kAbsentFolder = 0xFFFFFFFFu;

uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The file a location names; "" for an address that is not a local file.
std::string LocalPath(const std::string& location)
{
    if (strncasecmp(location.c_str(), "file://", 7) == 0)
        return location.substr(7);
    if (location.find("://") != std::string::npos)
        return std::string();
    return location;
}

std::string CutAt(uint64_t size, const char* where)
{
    char text[160];
    std::snprintf(text, sizeof text, "cut short at byte %llu (%s)", static_cast<unsigned long long>(size), where);
    return text;
}

bool StartsLike(const unsigned char* bytes, size_t count, const RKGUID& format)
{
    uint8_t id[16];
    RKGUIDToBytes(format, id);
    return std::memcmp(bytes, id, count) == 0;
}

} // namespace PLXPlayerLoadReportImpl

std::string PLXPlayerLoadReport::DescribeUnopened(const std::string& location)
{
    using namespace PLXPlayerLoadReportImpl;
    const std::string path = LocalPath(location);
    if (path.empty())
        return "the address could not be opened";
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return "no such file";
        return std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode))
        return "a folder, not a publication file";
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (st.st_size == 0)
        return "the file is empty";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::strerror(errno ? errno : EACCES);
    unsigned char head[kHeadSize] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const uint64_t got = uint64_t(in.gcount());
    const uint64_t size = uint64_t(st.st_size);

    const size_t idBytes = size_t(std::min<uint64_t>(got, 16));
    const bool plain = StartsLike(head, idBytes, RK_CONTAINER_PLAIN);
    const bool compressed = StartsLike(head, idBytes, RK_CONTAINER_COMPRESSED);
    if (!plain && !compressed)
        return "not a publication (no container format id at its start)";
    if (got < 16)
        return CutAt(size, "inside the container format id");
    if (got < 20)
        return CutAt(size, "before the signature");
    if (Get32(head + 16) != RKFileSignature("plxc"))
        return "damaged header (its signature is not \"plxc\")";
    if (got < 24)
        return CutAt(size, "before the format version");
    if (got < kHeadSize)
        return "cannot be opened";
    const uint32_t count = Get32(head + 24);
    const uint64_t tableEnd = kHeadSize + 4 * uint64_t(count);
    if (tableEnd > size) {
        char where[120];
        std::snprintf(where, sizeof where, "its folder table of %u entries ends at byte %llu", count,
                      static_cast<unsigned long long>(tableEnd));
        // More entries than the file has bytes: no cut leaves that.
        if (count > size)
            return std::string("damaged header (") + where + ")";
        return CutAt(size, where);
    }
    return "cannot be opened";
}

std::string PLXPlayerLoadReport::DescribeCut(const std::string& location)
{
    using namespace PLXPlayerLoadReportImpl;
    const std::string path = LocalPath(location);
    if (path.empty())
        return std::string();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::string();
    const uint64_t size = uint64_t(std::streamoff(in.tellg()));
    in.seekg(0);
    unsigned char head[kHeadSize];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return std::string();
    const uint32_t count = Get32(head + 24);
    const uint64_t dataStart = kHeadSize + 4 * uint64_t(count);
    if (dataStart > size)
        return std::string();
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char word[4];
        in.seekg(std::streamoff(kHeadSize + 4 * uint64_t(i)));
        if (!in.read(reinterpret_cast<char*>(word), 4))
            return std::string();
        const uint32_t offset = Get32(word);
        if (offset == kAbsentFolder)
            continue;
        const uint64_t start = dataStart + offset;
        char where[120];
        if (start + 4 > size) {
            std::snprintf(where, sizeof where, "folder %u starts at byte %llu", i,
                          static_cast<unsigned long long>(start));
            return CutAt(size, where);
        }
        in.seekg(std::streamoff(start));
        if (!in.read(reinterpret_cast<char*>(word), 4))
            return std::string();
        const uint64_t end = start + 4 + Get32(word);
        if (end > size) {
            std::snprintf(where, sizeof where, "folder %u runs to byte %llu", i, static_cast<unsigned long long>(end));
            return CutAt(size, where);
        }
    }
    return std::string();
}

void PLXPlayerLoadReport::Write(const std::string& location, const std::string& cause)
{
    if (location.empty())
        std::fprintf(stderr, "player: %s\n", cause.c_str());
    else
        std::fprintf(stderr, "player: %s: %s\n", location.c_str(), cause.c_str());
    std::fflush(stderr);
}

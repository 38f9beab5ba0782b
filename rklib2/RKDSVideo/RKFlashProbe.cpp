#include "rklib2/RKDSVideo/RKFlashProbe.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <zlib.h>

#include "platform/RKSysFile.h"
#include "rklib2/RKUtil2/RKUrlParts.h"

namespace RKFlashProbeImpl {

constexpr uint32_t kHeaderBytes = 200, kPackedBytes = 1024;

// Bits of a byte array, most significant first; bits past its end are 0.
struct BitReader {
    const uint8_t* data;
    uint32_t size;
    uint32_t bit = 0;
    // At most 32 bits: they lie within the five bytes from the present one.
    uint32_t Unsigned(uint32_t count)
    {
        if (count == 0)
            return 0;
        const uint32_t byte = bit / 8;
        uint64_t window = 0;
        for (uint32_t i = 0; i < 5; ++i)
            window = (window << 8) | (byte + i < size ? data[byte + i] : 0u);
        const uint32_t shift = 40 - bit % 8 - count;
        bit += count;
        return uint32_t((window >> shift) & ((uint64_t(1) << count) - 1));
    }
    int32_t Signed(uint32_t count)
    {
        if (count == 0)
            return 0;
        const uint32_t v = Unsigned(count);
        const uint32_t sign = 1u << (count - 1);
        return int32_t(int64_t(v ^ sign) - int64_t(sign));
    }
};

// The Flash movie header after the file's first 8 bytes.
void ParseMovieHeader(const uint8_t* h, RKFlashMovieInfo& info)
{
    BitReader bits{h, kHeaderBytes};
    const uint32_t n = bits.Unsigned(5);
    const int32_t xMin = bits.Signed(n), xMax = bits.Signed(n), yMin = bits.Signed(n), yMax = bits.Signed(n);
    info.movieRect = RKRect(xMin / 20, yMin / 20, xMax / 20, yMax / 20);
    const uint32_t at = (bits.bit + 7) / 8;
    info.frameRate = h[at + 1];
    info.frameCount = int32_t(uint32_t(h[at + 2]) | uint32_t(h[at + 3]) << 8);
    info.sourceKind = RKFlashMovieInfo::kSourceMovie;
}

bool ReadAt(RKSysFile& file, uint64_t at, uint8_t* buffer, uint32_t count)
{
    uint32_t got = 0;
    return file.ReadAt(at, buffer, count, &got) && got == count;
}

// One read takes the 8 bytes of the kind and all a movie's header needs;
// an FLV reads its last tag after.
bool ProbeFile(RKSysFile& file, RKFlashMovieInfo& info)
{
    uint8_t bytes[8 + kPackedBytes] = {};
    uint32_t got = 0;
    if (!file.ReadAt(0, bytes, sizeof bytes, &got) || got < 8)
        return false;
    if (std::memcmp(bytes, "FLV", 3) == 0) {
        info.sourceKind = RKFlashMovieInfo::kSourceFLV;
        const int64_t size = file.GetSize();
        uint8_t b[8];
        if (size < 4 || uint64_t(size) > UINT32_MAX || !ReadAt(file, uint64_t(size) - 4, b, 4))
            return false;
        const uint32_t lastTag = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        info.bytesTotal = int32_t(uint32_t(size));
        // A tag larger than the file would start before it.
        if (uint64_t(lastTag) + 4 > uint64_t(size) || !ReadAt(file, uint64_t(size) - lastTag - 4, b, 8))
            return false;
        info.durationMs = int32_t(uint32_t(b[4]) << 16 | uint32_t(b[5]) << 8 | b[6] | uint32_t(b[7]) << 24);
        info.movieRect = RKRect(0, 0, 320, 240);
        info.frameRate = 25;
        return true;
    }
    uint8_t header[kHeaderBytes] = {};
    if (std::memcmp(bytes, "CWS", 3) == 0) {
        if (got < 8 + kPackedBytes)
            return false;
        uLongf out = kHeaderBytes;
        const int r = uncompress(header, &out, bytes + 8, kPackedBytes);
        if (r != Z_OK && !(r == Z_BUF_ERROR && out == kHeaderBytes))
            return false;
    } else if (got < 8 + kHeaderBytes) {
        // Plain movies and files of any other kind, which play as movies.
        return false;
    } else {
        std::memcpy(header, bytes + 8, kHeaderBytes);
    }
    ParseMovieHeader(header, info);
    return true;
}

} // namespace RKFlashProbeImpl

std::string RKFlashVideoSitePrefix()
{
    const char* site = std::getenv("RK_VIDEO_SITE");
    return site && *site ? site : "http://www.youtube.com/";
}

bool RKFlashProbeMovie(const char* name, RKFlashMovieInfo& info)
{
    info = RKFlashMovieInfo();
    if (!name || !*name)
        return false;
    RKUrlParts parts;
    parts.Split(name);
    if (parts.kind != RK_URL_FILE) {
        info.bytesTotal = RKFlashMovieInfo::kOnlineBytes;
        info.movieRect = RKRect(0, 0, 320, 240);
        info.frameRate = 25;
        const std::string prefix = RKFlashVideoSitePrefix();
        if (strncasecmp(name, prefix.c_str(), prefix.size()) == 0) {
            info.sourceKind = RKFlashMovieInfo::kSourceVideoSite;
            return true;
        }
        if (strcasecmp(parts.extension, ".flv") == 0) {
            info.sourceKind = RKFlashMovieInfo::kSourceFLV;
            info.durationMs = RKFlashMovieInfo::kOnlineDurationMs;
            return true;
        }
        return false;
    }
    // The file itself, without a buffered file object: the probe reads a
    // few bytes once.
    RKSysFile file;
    if (!file.Create(name, RK_GENERIC_READ, RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE, RK_OPEN_EXISTING, 0))
        return false;
    return RKFlashProbeImpl::ProbeFile(file, info);
}

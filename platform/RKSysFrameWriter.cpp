#include "platform/RKSysFrameWriter.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

RKSysFrameWriter::RKSysFrameWriter(std::string folder) : m_folder(std::move(folder)) {}

RKSysFrameWriter::~RKSysFrameWriter()
{
    if (m_list)
        std::fclose(m_list);
}

bool RKSysFrameWriter::WritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                                int32_t pitchBytes, std::string& error)
{
    if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 4) {
        error = "frame: no pixels";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "frame: cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
    } else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Fast settings: frames are many and compared, not archived.
        png_set_compression_level(png, 1);
        png_set_filter(png, 0, PNG_FILTER_SUB);
        png_write_info(png, info);
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitchBytes);
            uint8_t* d = row.data();
            for (int32_t x = 0; x < width; ++x) {
                uint32_t p = src[x];
                d[0] = static_cast<uint8_t>(p >> 16);
                d[1] = static_cast<uint8_t>(p >> 8);
                d[2] = static_cast<uint8_t>(p);
                d += 3;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok)
        error = "frame: writing " + path + " failed";
    return ok;
}

bool RKSysFrameWriter::Write(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes, uint64_t timeMs,
                             const std::string& titleUtf8)
{
    if (!m_list) {
        // The folder and its parents, as "mkdir -p".
        for (size_t at = 1; at <= m_folder.size(); ++at)
            if (at == m_folder.size() || m_folder[at] == '/')
                ::mkdir(m_folder.substr(0, at).c_str(), 0777);
        m_list = std::fopen((m_folder + "/frames.txt").c_str(), "w");
        if (!m_list) {
            m_error = "frames: cannot create " + m_folder + "/frames.txt: " + std::strerror(errno);
            return false;
        }
    }
    if (m_count >= 999999) {
        m_error = "frames: more than 999999 frames";
        return false;
    }
    char name[16];
    std::snprintf(name, sizeof(name), "%06u", m_count + 1);
    if (!WritePng(m_folder + "/" + name + ".png", pixels, width, height, pitchBytes, m_error))
        return false;
    ++m_count;
    // Titles stay on their line.
    std::string title = titleUtf8;
    for (auto& c : title)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(m_list, "%s %llu %dx%d %s\n", name, static_cast<unsigned long long>(timeMs), width, height, title.c_str());
    std::fflush(m_list);
    return true;
}

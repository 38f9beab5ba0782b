#pragma once
// The code of the kind of medium a resource identifier names. The numbers
// are stored in publications and fixed.
#include <cstdint>

class PLXResourceType {
public:
    enum : uint32_t {
        None = 0, File = 1, Bitmap = 2, Metafile = 3, EnhancedMetafile = 4, Wave = 5, Avi = 6, Flc = 7, Midi = 8,
        Text = 9, Mpeg = 10, QuickTime = 11, InternalImage = 12, InternalVideo = 13, Metafile2 = 14, RichText = 15,
        Mp3 = 16, RealMedia = 17, RealAudio = 18, Flash = 19, Vector = 20, Mng = 21, Ogg = 22, Cursor = 23,
        AnimatedCursor = 24, Icon = 25, Mp4 = 26, WindowsMedia = 27, Flv = 28,
    };

    constexpr PLXResourceType() = default;
    constexpr PLXResourceType(uint32_t code) : m_code(code) {}
    constexpr bool operator==(const PLXResourceType& o) const { return m_code == o.m_code; }
    constexpr bool operator!=(const PLXResourceType& o) const { return m_code != o.m_code; }
    constexpr bool Is(uint32_t code) const { return m_code == code; }
    constexpr uint32_t GetCode() const { return m_code; }

private:
    uint32_t m_code = 0;
};

// The type from the end of a file name (letter case ignored).
PLXResourceType PLXGetResourceTypeFromPath(const char* path);

// Font bytes as a publication embeds them: any bytes must load or be refused
// without a crash. The first byte picks the engine format (bit 0: 3 or 1),
// whether the rest is also read as the engine's name text (bit 1), and
// whether it is also registered and loaded as a file (bit 2; bit 3: as a
// ".pfb" rather than a ".ttf"). A
// font that loads is measured through a transform, unloaded and loaded
// again from the bytes it keeps, and must give the same names and metrics.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "draw/RKDraw.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKText/RKReferencedData.h"
#include "rklib2/RKText/RKTextFont.h"

namespace {

RKDraw* Drawing()
{
    static RKDraw* draw = [] {
        auto* d = new RKDraw;
        int32_t value = 650000;
        d->Open(&value, nullptr);
        return d;
    }();
    return draw;
}

struct Snapshot {
    std::string full, family, style;
    uint16_t upem = 0;
    int16_t box[4] = {};
    int16_t weight = 0;
};

Snapshot Take(RKTextFont* font)
{
    Snapshot s;
    s.full = font->GetFullName();
    s.family = font->GetFamilyName();
    s.style = font->GetStyleName();
    s.upem = font->GetUnitsPerEm();
    s.box[0] = font->GetBoxXMin();
    s.box[1] = font->GetBoxYMin();
    s.box[2] = font->GetBoxXMax();
    s.box[3] = font->GetBoxYMax();
    s.weight = font->GetWeightCode();
    return s;
}

bool Same(const Snapshot& a, const Snapshot& b)
{
    return a.full == b.full && a.family == b.family && a.style == b.style && a.upem == b.upem &&
           std::memcmp(a.box, b.box, sizeof a.box) == 0 && a.weight == b.weight;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    RKDraw* draw = Drawing();

    if (mode & 2) {
        // The engine's name text: fields split at '|', read to the end.
        RKInterfacePtr<RKTextFont> names;
        names.Attach(new RKTextFont(draw));
        std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        names->ParseNames(text.c_str());
        RKTextFontNamePosition position = nullptr;
        int16_t count = 0;
        for (const char* n = names->GetFirstAlternateName(&position); n; n = names->GetNextAlternateName(&position))
            ++count;
        if (count != names->GetAlternateNameCount())
            std::abort();
    }

    if (mode & 4) {
        // The same bytes as a font file of the folder: registered, asked its
        // names (the engine answers them from one face), then loaded.
        static const std::string path = [] {
            char name[] = "/tmp/FontData_fuzz_XXXXXX";
            // Only the unique name is wanted; the files are made beside it.
            const int fd = mkstemp(name);
            if (fd >= 0) {
                close(fd);
                unlink(name);
            }
            return std::string(name);
        }();
        const std::string file = path + ((mode & 8) ? ".pfb" : ".ttf");
        if (FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fwrite(data + 1, 1, size - 1, out);
            std::fclose(out);
            RKInterfacePtr<RKTextFont> registered;
            registered.Attach(new RKTextFont(draw));
            if (registered->RegisterFile(file.c_str(), nullptr)) {
                RKInterfacePtr<RKTextFont> loaded;
                loaded.Attach(new RKTextFont(draw));
                if (loaded->LoadFromFile(file.c_str(), nullptr))
                    loaded->Unload();
            }
            std::remove(file.c_str());
        }
    }

    auto* block = static_cast<uint8_t*>(std::malloc(size - 1 ? size - 1 : 1));
    if (!block)
        return 0;
    std::memcpy(block, data + 1, size - 1);
    RKInterfacePtr<RKReferencedData> bytes;
    bytes.Attach(new RKReferencedData);
    bytes->SetData(block, int32_t(size - 1));

    RKInterfacePtr<RKTextFont> font;
    font.Attach(new RKTextFont(draw));
    const int16_t engineFormat = (mode & 1) ? 1 : 3;
    if (!font->LoadFromData(bytes.Get(), engineFormat, engineFormat)) {
        if (font->IsLoaded())
            std::abort(); // refused bytes never read as a loaded font
        return 0;
    }
    const Snapshot first = Take(font.Get());
    font->SelectCodePage(1252);
    for (int16_t code = 0; code < 256; code += 7)
        font->HasGlyph(code);

    RKInterfacePtr<IRKTextTransformMan> transforms;
    transforms.Attach(font->GetTransformMan());
    if (transforms) {
        const float points = 12.0f;
        const int16_t weight = 0, dpi = 96;
        RKInterfacePtr<IRKTextTransform> t;
        t.Attach(transforms->CreateTransform(&points, &weight, &dpi));
        if (t) {
            const RKDrawGlyphRecord* record = nullptr;
            t->GetAdvance(int16_t('A'), &record);
            t->SetOutlineOn(0);
            t->GetAdvance(int16_t('a'), &record);
        }
    }

    font->Unload();
    if (font->IsLoaded() || !font->Load())
        std::abort(); // the font keeps its bytes and loads again
    if (!Same(first, Take(font.Get())))
        std::abort();
    return 0;
}

// Font bytes from outside: the data is added as a font under each format,
// its names read, and a few glyphs measured, drawn into a small target and
// traced as outlines (the buffers first too small, then large enough).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/RKSysFontEngine.h"

namespace RKFontEngineDataFuzz {

void Exercise(RKSysFontEngine& engine, int16_t font, uint8_t flags)
{
    RKSysFontInfo info;
    engine.GetFontInfo(font, &info);
    for (int16_t selector = -2; selector <= 2; ++selector)
        engine.GetFontValue(font, selector);
    std::u16string name;
    engine.ReadFontName(font, 1, &name);
    engine.ReadFontName(font, 4, &name);
    const double scale = (flags & 1) ? 1.0 / 64 : 1.0 / 8;
    const int16_t set = engine.RegisterAttributes(font, (flags & 2) ? 150 : 0, {scale, 0, (flags & 4) ? 0.3 : 0, scale}, true);
    if (set < 0 || !engine.SelectAttributes(set))
        return;
    std::vector<uint8_t> bits(64 * 64, 0);
    RKSysFontTarget target;
    target.bits = bits.data();
    target.pitch = 64;
    target.height = -64;
    target.width = 64;
    target.height16 = 64;
    engine.SetTarget(target);
    engine.SetOutputSize(64, 64, 8);
    const char16_t text[] = {u'A', u'g', u' ', u'\u00e9', u'\uffff'};
    int32_t box[4];
    engine.MeasureText(flags & 1, 0, std::u16string_view(text, 5), set, box);
    engine.DrawText(4, 40, 0, std::u16string_view(text, 5), set);
    std::vector<double> x(4096), y(4096);
    std::vector<uint8_t> t(4096);
    for (uint32_t code : {0x41u, 0x67u, 0x20u, 0u, 0x10FFFFu}) {
        engine.DrawGlyph(10.5f, 30.25f, code, flags & 8);
        const int32_t n = engine.GetGlyphOutline(code, 2, x.data(), y.data(), t.data(), box);
        if (n < 0 && -n <= 4096)
            engine.GetGlyphOutline(code, -n, x.data(), y.data(), t.data(), box);
    }
}

} // namespace RKFontEngineDataFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t flags = data[0];
    static RKSysFontEngine* engine = new RKSysFontEngine();
    if (!engine->IsValid())
        return 0;
    std::u16string name;
    engine->ReadDataName(data + 1, size - 1, 1, &name);
    static const int16_t kFormats[] = {3, 1, 4, 2, 0, -3};
    int16_t keep = 1;
    const int16_t font = engine->AddFontData(kFormats[(flags >> 4) % 6], data + 1, size - 1, &keep);
    if (font >= 0)
        RKFontEngineDataFuzz::Exercise(*engine, font, flags);
    engine->RemoveAllAttributes();
    engine->ClearFonts();
    return 0;
}

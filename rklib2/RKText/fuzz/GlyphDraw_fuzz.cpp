// Glyphs of a font from outside drawn as text runs draw them: the bytes are
// loaded as an embedded font, a transform of any size, weight, width scale,
// shear or outline mode is filed with the drawing module, and characters are
// drawn at sub-pixel positions into a small target whose clip rectangle may
// reach past the buffer, measured, and traced as outlines. Nothing may
// crash, read or write outside the target, or grow without bound.
//
// Input: 24 bytes of settings, then the font bytes.
//   0 flags: bit 0 engine format 1 (else 3), bit 1 outline mode, bit 2
//     antialiasing off, bit 3 a .pfb-style Type 1 font (engine format 1 too)
//   1-2 size in quarter points (signed), 3-4 weight, 5 width scale (x/32),
//   6-7 shear x (x/256), 8-11 the target's clip rectangle (x, y, w, h),
//   12-15 sub-pixel x and y (x/16), 16-23 four character codes
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/IRKDraw.h"
#include "draw/RKDraw.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKText/RKReferencedData.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKUtil2/IRKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKDrawObject.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace GlyphDrawFuzz {

constexpr size_t kSettings = 24;
constexpr int32_t kSide = 48, kGuard = 16;

RKDraw* Engine()
{
    static RKDraw* draw = [] {
        auto* d = new RKDraw;
        int32_t value = 650000;
        d->Open(&value, nullptr);
        return d;
    }();
    return draw;
}

int16_t I16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

// Files the transform with the drawing module and makes it current.
bool File(IRKTextFont* font, IRKTextTransform* transform)
{
    RKInterfacePtr<IRKDrawObject> object;
    RKInterfacePtr<IRKTextTransform> held(transform);
    if (!held.QueryInto(IID_IRKDrawObject, object))
        return false;
    RKInterfacePtr<IRKTextTransformMan> transforms;
    transforms.Attach(font->GetTransformMan());
    RKInterfacePtr<IRKDrawObjectMan> manager;
    if (!transforms || !transforms.QueryInto(IID_IRKDrawObjectMan, manager))
        return false;
    manager->Add(object.Get());
    auto* own = dynamic_cast<RKDrawObject*>(object.Get());
    if (!own)
        return false;
    own->Select();
    return true;
}

void Run(const uint8_t* data, size_t size)
{
    if (size <= kSettings || size > (1u << 20))
        return;
    const uint8_t flags = data[0];
    RKDraw* draw = Engine();

    auto* block = static_cast<uint8_t*>(std::malloc(size - kSettings));
    if (!block)
        return;
    std::memcpy(block, data + kSettings, size - kSettings);
    RKInterfacePtr<RKReferencedData> bytes;
    bytes.Attach(new RKReferencedData);
    bytes->SetData(block, int32_t(size - kSettings));
    RKInterfacePtr<RKTextFont> font;
    font.Attach(new RKTextFont(draw));
    const int16_t format = (flags & 9) ? 1 : 3;
    if (!font->LoadFromData(bytes.Get(), format, format))
        return;
    font->SelectCodePage(1252);

    RKInterfacePtr<IRKTextTransformMan> transforms;
    transforms.Attach(font->GetTransformMan());
    if (!transforms)
        return;
    const float points = float(I16(data + 1)) / 4.0f;
    const int16_t weight = I16(data + 3), dpi = 96;
    RKInterfacePtr<IRKTextTransform> t;
    t.Attach(transforms->CreateTransform(&points, &weight, &dpi));
    if (!t)
        return;
    const float widthScale = float(data[5]) / 32.0f;
    t->SetWidthScale(&widthScale);
    const float shearX = float(I16(data + 6)) / 256.0f, shearY = 0.0f;
    t->SetShear(&shearX, &shearY);
    if (flags & 2)
        t->SetOutlineOn(0);
    if (!File(font.Get(), t.Get()) || draw->GetCurrentFont() < 0)
        return;

    // The buffer has guard rows above and below the rows the target names
    // (a row is the pitch wide); a clip that reaches past them must be cut.
    const int32_t pitch = kSide, rows = kSide + 2 * kGuard;
    std::vector<uint8_t> pixels(size_t(pitch) * size_t(rows), 255);
    RKDrawBitmapDescriptor bitmap;
    bitmap.pitch = pitch;
    bitmap.height = -kSide;
    bitmap.bits = pixels.data() + size_t(kGuard) * size_t(pitch);
    const int16_t left = int16_t(data[8] % kSide), top = int16_t(data[9] % kSide);
    const int16_t width = int16_t(data[10] % (kSide + 8)), height = int16_t(data[11] % (kSide + 8));
    const int16_t bits = 8, inverted = 1;
    draw->SetTargetBitmap(&bitmap, &left, &top, &width, &height, &bits, &inverted);

    float x = float(int8_t(data[12])) / 16.0f + float(data[13] % kSide);
    const float y = float(int8_t(data[14])) / 16.0f + float(data[15] % kSide);
    const uint8_t quality = (flags & 4) ? 0 : 1;
    char16_t text[5] = {};
    for (int i = 0; i < 4; ++i) {
        const char16_t code = char16_t(uint16_t(data[16 + 2 * i]) | uint16_t(data[17 + 2 * i]) << 8);
        text[i] = code ? code : u'A';
        draw->DrawGlyph(&x, &y, text[i], quality);
        const RKDrawGlyphRecord* record = nullptr;
        x += float(t->GetAdvance(int16_t(text[i]), &record) % 64) / 8.0f;
        RKInterfacePtr<IRKPolygon> polygon;
        polygon.Attach(static_cast<IRKPolygon*>(new RKPolygon));
        draw->GetGlyphOutline(int32_t(text[i]), polygon.Get());
    }
    const int32_t ix = int32_t(x), iy = int32_t(y), extra = 0;
    const int16_t current = -1;
    draw->DrawTextW(&ix, &iy, &extra, &current, text);
    RKRect box;
    const int32_t measureFlag = 1;
    draw->MeasureTextW(&measureFlag, &extra, &current, text, box);

    // Ink stays inside the target's rows.
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 0; col < pitch; ++col)
            if ((row < kGuard || row >= kGuard + kSide) && pixels[size_t(row) * size_t(pitch) + size_t(col)] != 255)
                std::abort();
    const int16_t none = 0;
    draw->SetTargetBitmap(nullptr, &none, &none, &none, &none, &bits, &inverted);
}

} // namespace GlyphDrawFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GlyphDrawFuzz::Run(data, size);
    return 0;
}

// Letters of animated text drawn under matrices from random bytes (NaN,
// infinities, huge and tiny scales, any translation) for random character
// codes and style sizes, into a small target: they must draw or refuse,
// never crash or grow without bound.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/RKLetterRenderItem.h"
#include "rklib2/RKText/RKTextStyle2.h"
#include "rklib2/RKText/fuzz/TextFuzzWorld.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

namespace {

float LetterFuzzElement(TextFuzzBytes& in)
{
    switch (in.U8() % 10) {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return std::numeric_limits<float>::infinity();
    case 2:
        return 1e30f;
    case 3:
        return 1e-30f;
    case 4:
        return 0.0f;
    default:
        return (float(in.I16()) / 64.0f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextFuzzWorld& world = TheTextFuzzWorld();
    TextFuzzBytes in(data, size);
    RKInterfacePtr<RKTextStyle2> style;
    style.Attach(new RKTextStyle2);
    style->SetValues(world.font.Get(), in.Value(0.5f), 1.0f + float(in.Small(4)) * 0.25f, in.U8() & 1, in.U8() & 1,
                     in.U8() & 1, int16_t(in.Small(3)), 96, 4, nullptr);
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, world.session.Get()));
    if (!target->CreateWithDepth(RKRect(0, 0, 64, 48), 32))
        return 0;
    RKInterfacePtr<IRKGfxFill> fill;
    world.ink.QueryInto(IID_IRKGfxFill, fill);
    const RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 64, 48)), 255);
    for (int32_t letters = 1 + in.Small(4); letters > 0 && in.More(); --letters) {
        RKInterfacePtr<RKLetterRenderItem> letter;
        letter.Attach(new RKLetterRenderItem);
        const int16_t code = int16_t(in.I16());
        letter->SetLetter(&code, RKInterfacePtr<IRKTextStyle2>(style.Get()));
        letter->SetFill(fill);
        for (int32_t frames = in.Small(8); frames > 0 && in.More(); --frames) {
            RKMatrix4x4 m;
            for (int i : {0, 1, 4, 5})
                if (in.U8() & 1)
                    m[i] = LetterFuzzElement(in);
            m[3] = LetterFuzzElement(in);
            m[7] = LetterFuzzElement(in);
            letter->Draw(target.Get(), &m, &request, RKInterfacePtr<IRKPolygon>());
        }
    }
    target->Close();
    return 0;
}

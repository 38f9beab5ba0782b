// Fuzz target: a container whose folder 0 holds look records; every look
// is read, copied, and each of its elements cloned, background elements
// turned into fills and back.
#include <memory>

#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXFuzzContainer.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp;
        IRKLibraryEntryPoint* e = RKGetGfxLibraryEntryPoint();
        a->RegisterLibrary(e);
        e->Release();
        return a;
    }();
    (void)app;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    // Looks in stored order until one cannot be read at all.
    for (int i = 0; i < 64; ++i) {
        PLXGraphicalAppearance look;
        try {
            look.Read(box.File());
        } catch (const RKFileException&) {
            break;
        }
        std::unique_ptr<PLXGraphicalAppearance> copy(look.Clone());
        for (PLXAppearanceElement* e : copy->GetElements()) {
            std::unique_ptr<PLXAppearanceElement> clone(e->Clone());
            if (auto* bg = dynamic_cast<PLXBackgroundAppearance*>(clone.get())) {
                RKInterfacePtr<IRKGfxFill> fill = bg->GetFill();
                bg->SetFromFill(fill.Get());
            }
        }
    }
    return 0;
}

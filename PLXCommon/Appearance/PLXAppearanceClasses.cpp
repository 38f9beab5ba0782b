#include "PLXCommon/Appearance/PLXAppearanceClasses.h"

#include "PLXCommon/Appearance/PLXBlindTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXBlockTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXGradientAlphaTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXJigsawTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXPageCurlTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXPixelTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXRevealTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXScrollAngleTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXScrollTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXShapeTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXSimple3DTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXSlideTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Appearance/PLXZoomTransitionBlockData.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"

namespace PLXAppearanceClassesLocal {
template <class T>
PLXCodedObject* Make(uint32_t, uint32_t)
{
    return new T;
}
}

void PLXAppearanceClasses::Register()
{
    using PLXAppearanceClassesLocal::Make;
    static const bool done = [] {
        PLXClassRegistry::Register(nullptr, 3, 65, &Make<PLXTransitionsInfo>);
        PLXClassRegistry::Register(nullptr, 3, 67, &Make<PLXRevealTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 68, &Make<PLXScrollTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 69, &Make<PLXZoomTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 70, &Make<PLXGradientAlphaTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 71, &Make<PLXSimple3DTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 72, &Make<PLXShapeTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 95, &Make<PLXBlindTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 96, &Make<PLXBlockTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 97, &Make<PLXJigsawTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 98, &Make<PLXPixelTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 99, &Make<PLXScrollAngleTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 108, &Make<PLXSlideTransitionBlockData>);
        PLXClassRegistry::Register(nullptr, 3, 120, &Make<PLXPageCurlTransitionBlockData>);
        return true;
    }();
    (void)done;
}

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"

#include "PLXCommon/Appearance/PLXAlphaElement.h"
#include "PLXCommon/Appearance/PLXBlurElement.h"
#include "PLXCommon/Appearance/PLXBorderAppearance.h"
#include "PLXCommon/Appearance/PLXButtonAppearanceElement.h"
#include "PLXCommon/Appearance/PLXDeformAppearance.h"
#include "PLXCommon/Appearance/PLXFlareElement.h"
#include "PLXCommon/Appearance/PLXImageAppearance.h"
#include "PLXCommon/Appearance/PLXModifyTextAppearanceElement.h"
#include "PLXCommon/Appearance/PLXRotateAppearance.h"
#include "PLXCommon/Appearance/PLXShadowElement.h"
#include "PLXCommon/Appearance/PLXShearAppearance.h"
#include "PLXCommon/Appearance/PLXStretchAppearance.h"
#include "PLXCommon/Appearance/PLXSubObjectAppearanceElement.h"
#include "PLXCommon/Appearance/PLXTextureElement.h"
#include "PLXCommon/Appearance/PLXTransparencyElement.h"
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
        // Look elements (3/123 is looked for but never made).
        PLXClassRegistry::Register(nullptr, 3, 36, &Make<PLXBorderAppearance>);
        PLXClassRegistry::Register(nullptr, 3, 37, &Make<PLXImageAppearance>);
        PLXClassRegistry::Register(nullptr, 3, 40, &Make<PLXRotateAppearance>);
        PLXClassRegistry::Register(nullptr, 3, 41, &Make<PLXStretchAppearance>);
        PLXClassRegistry::Register(nullptr, 3, 42, &Make<PLXShearAppearance>);
        PLXClassRegistry::Register(nullptr, 3, 43, &Make<PLXDeformAppearance>);
        PLXClassRegistry::Register(nullptr, 3, 44, &Make<PLXShadowElement>);
        PLXClassRegistry::Register(nullptr, 3, 46, &Make<PLXTransparencyElement>);
        PLXClassRegistry::Register(nullptr, 3, 47, &Make<PLXButtonAppearanceElement>);
        PLXClassRegistry::Register(nullptr, 3, 80, &Make<PLXFlareElement>);
        PLXClassRegistry::Register(nullptr, 3, 100, &Make<PLXTextureElement>);
        PLXClassRegistry::Register(nullptr, 3, 101, &Make<PLXAlphaElement>);
        PLXClassRegistry::Register(nullptr, 3, 106, &Make<PLXSubObjectAppearanceElement>);
        PLXClassRegistry::Register(nullptr, 3, 124, &Make<PLXModifyTextAppearanceElement>);
        PLXClassRegistry::Register(nullptr, 3, 127, &Make<PLXBlurElement>);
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

#pragma once
// The graduated fill's own operations, and the graduated brush's interface.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKGfxGradientParams.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKGfxFillGraduated = RKMakeGUID("{8B1CA82B-81D6-4E98-BDD5-B4F0798E1175}");
inline constexpr RKGUID IID_IRKGfxBrushGraduated = RKMakeGUID("{874F8D07-6EE3-47D5-8FF4-3D2C41593F4F}");

// Gradient shapes, by stored number.
enum : int32_t {
    RK_GRADIENT_LINEAR = 0,
    RK_GRADIENT_CENTRE = 1,
    RK_GRADIENT_CIRCULAR = 2,
    RK_GRADIENT_RADIAL = 3,
    RK_GRADIENT_SPIRAL = 4,
    RK_GRADIENT_SPIRAL2 = 5,
    RK_GRADIENT_EXPONENTIAL_SPIRAL = 6,
    RK_GRADIENT_CONCENTRIC = 7,
    RK_GRADIENT_QUADRATIC_RING = 8,
    RK_GRADIENT_NONE = 9,
};

class IRKGfxFillGraduated : public virtual IRKUnknown {
public:
    virtual void Prepare(const RKRect& rect) = 0;
    virtual void BuildRamp() = 0;
    virtual int32_t GetStopCount() = 0;
    virtual void SetColours(const uint32_t* colours, int32_t n) = 0;
    virtual void GetColours(const uint32_t** colours, int32_t* n) = 0;
    virtual void SetAngle(uint16_t degrees) = 0;
    virtual uint16_t GetAngle() = 0;
    virtual void SetFrequency(double value) = 0;
    virtual float GetFrequency() = 0;
    virtual void SetArms(uint16_t value) = 0;
    virtual int32_t GetArms() = 0;
    virtual void SetPhase(double value) = 0;
    virtual float GetPhase() = 0;
    virtual void SetCentre(const RKFloatPoint& point) = 0;
    virtual void GetCentre(RKFloatPoint& point) = 0;
    virtual void SetReverse(uint8_t reverse) = 0;
    virtual uint8_t GetReverse() = 0;
    virtual int32_t GetShape() = 0;
    virtual int32_t GetPreset() = 0;
    virtual void SetShape(int32_t shape) = 0;
    virtual void SetPreset(int32_t preset) = 0;
    virtual void SetPositions(const int32_t* positions) = 0;
    virtual void GetPositions(const int32_t** positions, int32_t* n) = 0;
    virtual RKRect GetRect() = 0;
    virtual void SetUseSchemeRefs(uint8_t use) = 0;
    virtual uint8_t HasSchemeRefs() = 0;
    virtual int32_t* GetSchemeRefs() = 0;

protected:
    ~IRKGfxFillGraduated() = default;
};

// Answers its id only.
class IRKGfxBrushGraduated : public virtual IRKGfxBrush {
protected:
    ~IRKGfxBrushGraduated() = default;
};

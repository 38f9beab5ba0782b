#pragma once
// A drawable that paints its area with a fill: one colour or a gradient.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxFill;
class IRKGfxFillColour;

inline constexpr RKGUID IID_IRKGfxBackground = RKMakeGUID("{F5036BF4-258B-480E-B1BE-06F226EDF218}");

class IRKGfxBackground : public virtual IRKUnknown {
public:
    // Null empties the background. Marks the change and repaints.
    virtual void SetFill(IRKGfxFill* fill) = 0;
    // The held colour fill, or a new one that replaces any other fill.
    virtual void GetColourFill(RKInterfacePtr<IRKGfxFillColour>& out) = 0;
    // The held fill when it answers the graduated-fill interface, or a new
    // graduated fill replacing any other (none while the fills library has
    // no graduated fill class).
    virtual void GetGraduatedFill(RKInterfacePtr<IRKUnknown>& out) = 0;
    // The held fill as it is, or empty: nothing is made.
    virtual void GetFill(RKInterfacePtr<IRKGfxFill>& out) = 0;

protected:
    ~IRKGfxBackground() = default;
};

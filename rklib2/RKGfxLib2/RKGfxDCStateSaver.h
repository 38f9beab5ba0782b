#pragma once
// Saves a wrapper's origin and clip box, and puts them back when it ends.
#include "rklib2/RKGfxLib2/IRKGfxDC.h"

class RKGfxDCStateSaver {
public:
    explicit RKGfxDCStateSaver(IRKGfxDC* dc);
    ~RKGfxDCStateSaver();
    RKGfxDCStateSaver(const RKGfxDCStateSaver&) = delete;
    RKGfxDCStateSaver& operator=(const RKGfxDCStateSaver&) = delete;

private:
    IRKGfxDC* m_dc;
    RKPoint m_origin;
    RKRect m_clipBox;
};

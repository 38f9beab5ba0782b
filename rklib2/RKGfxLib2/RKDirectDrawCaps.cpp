#include "rklib2/RKGfxLib2/RKDirectDrawCaps.h"

uint32_t RKDirectDrawCaps::GetBltCaps(int32_t source, int32_t destination) const
{
    if (source == 1 && destination == 1)
        return caps.caps;
    if (source == 0 && destination == 1)
        return caps.svbCaps;
    if (source == 0 && destination == 0)
        return caps.ssbCaps;
    if (source == 1 && destination == 0)
        return caps.vsbCaps;
    if (source == 2 && destination == 1)
        return caps.nlvbCaps;
    return 0;
}

uint32_t RKDirectDrawCaps::GetFXCaps(int32_t source, int32_t destination) const
{
    if (source == 1 && destination == 1)
        return caps.fxCaps;
    if (source == 0 && destination == 1)
        return caps.svbFXCaps;
    if (source == 0 && destination == 0)
        return caps.ssbFXCaps;
    if (source == 1 && destination == 0)
        return caps.vsbFXCaps;
    if (source == 2 && destination == 1)
        return caps.nlvbFXCaps;
    return 0;
}

bool RKDirectDrawCaps::GetStretchBltCaps(int32_t source, int32_t destination) const
{
    if (!(GetBltCaps(source, destination) & RKSYS_DDCAPS_BLTSTRETCH))
        return false;
    constexpr uint32_t need = RKSYS_DDFXCAPS_BLTSHRINKX | RKSYS_DDFXCAPS_BLTSHRINKY | RKSYS_DDFXCAPS_BLTSTRETCHX |
                              RKSYS_DDFXCAPS_BLTSTRETCHY;
    return (GetFXCaps(source, destination) & need) == need;
}

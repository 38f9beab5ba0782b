#pragma once
// Alpha blits over the blit record that sit beside the blit table: 8-bit
// palette surfaces (blend through the palette's 15-bit colours and inverse
// table), error-diffused 24-to-8-bit, run-skipping 15/16-bit forms, and
// merges onto destinations that have an alpha plane.
#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"

void BlitAlphaPalette8(const RKGfxBlitParams* p);
void BlitAlphaDither24To8(const RKGfxBlitParams* p);
void BlitAlphaRuns15(const RKGfxBlitParams* p);
void BlitAlphaRuns16(const RKGfxBlitParams* p);
void BlitAlphaRuns15Mmx(const RKGfxBlitParams* p);
void BlitAlphaRuns16Mmx(const RKGfxBlitParams* p);
void BlitAlphaMerge15(const RKGfxBlitParams* p);
void BlitAlphaMerge16(const RKGfxBlitParams* p);
void BlitAlphaMerge24(const RKGfxBlitParams* p);

#pragma once
// RGB to packed YUV 4:2:2 (8-bit BT.601 studio range). One 32-bit word holds
// two pixels: "YUY2" bytes Y0 U Y1 V, "UYVY" bytes U Y0 V Y1. A row whose
// last pixel has no partner converts it alone: its luma and its chroma go
// into the word, the partner's luma byte is left as it was (nothing is read
// or written outside the clip rectangle).
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"

constexpr uint32_t RK_FOURCC_YUY2 = 0x32595559;
constexpr uint32_t RK_FOURCC_UYVY = 0x59565955;

void ConvertToYUV15(const RKGfxBlitParams* p, uint32_t fourCC);
void ConvertToYUV16(const RKGfxBlitParams* p, uint32_t fourCC);
void ConvertToYUV24(const RKGfxBlitParams* p, uint32_t fourCC);
void ConvertToYUV32(const RKGfxBlitParams* p, uint32_t fourCC);
// The MMX-set forms: each term floored by itself, chroma of the first pixel of a pair.
void ConvertToYUV24Mmx(const RKGfxBlitParams* p, uint32_t fourCC);
void ConvertToYUV32Mmx(const RKGfxBlitParams* p, uint32_t fourCC);

using RKGfxYUVRoutine = void (*)(const RKGfxBlitParams*, uint32_t);
// By the source's depth and the processor-feature word; null for other depths.
RKGfxYUVRoutine RKGfxSelectYUVRoutine(int32_t depth);
RKGfxYUVRoutine RKGfxSelectYUVRoutine(int32_t depth, uint32_t features);

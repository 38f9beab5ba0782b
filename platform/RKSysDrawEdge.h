#pragma once
// Three-dimensional edges of a rectangle in the system's button colours:
// each of the outer and inner rings is raised (light top-left, dark
// bottom-right) or sunken (the other way round), drawn on the chosen sides;
// the middle may be filled with the button face.
#include <cstdint>

#include "platform/RKSysGdiTypes.h"

class RKSysDC;

inline constexpr uint32_t RK_BDR_RAISEDOUTER = 0x1;
inline constexpr uint32_t RK_BDR_SUNKENOUTER = 0x2;
inline constexpr uint32_t RK_BDR_RAISEDINNER = 0x4;
inline constexpr uint32_t RK_BDR_SUNKENINNER = 0x8;
inline constexpr uint32_t RK_EDGE_RAISED = RK_BDR_RAISEDOUTER | RK_BDR_RAISEDINNER;
inline constexpr uint32_t RK_EDGE_SUNKEN = RK_BDR_SUNKENOUTER | RK_BDR_SUNKENINNER;
inline constexpr uint32_t RK_EDGE_ETCHED = RK_BDR_SUNKENOUTER | RK_BDR_RAISEDINNER;
inline constexpr uint32_t RK_EDGE_BUMP = RK_BDR_RAISEDOUTER | RK_BDR_SUNKENINNER;

inline constexpr uint32_t RK_BF_LEFT = 0x1;
inline constexpr uint32_t RK_BF_TOP = 0x2;
inline constexpr uint32_t RK_BF_RIGHT = 0x4;
inline constexpr uint32_t RK_BF_BOTTOM = 0x8;
inline constexpr uint32_t RK_BF_RECT = 0xF;
inline constexpr uint32_t RK_BF_MIDDLE = 0x800;
inline constexpr uint32_t RK_BF_ADJUST = 0x2000;

// The rectangle is in the context's logical units; with RK_BF_ADJUST it
// comes back shrunk by the rings drawn. False for a null context or rect.
bool RKSysDrawEdge(RKSysDC* dc, RKSysRect* rect, uint32_t edge, uint32_t flags);

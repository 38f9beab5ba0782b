#pragma once
// Colour-scheme recolouring: a tagged colour takes the hue, the saturation
// or a lightness adjustment of a palette slot. Tags: slot = tag >> 4; bit 0
// hue, bit 1 saturation, bit 2 lightness. Colours are 0x00BBGGRR.
#include <cstdint>

class IRKGfxFill;

// Packed HSL: bits 0-15 hue (0-359, 0xFFFF for grey), 16-23 lightness,
// 24-31 saturation.
uint32_t RKRgbToHsl(uint32_t colour);
uint32_t RKHslToRgb(uint32_t hsl);
uint32_t RKRecolour(uint32_t colour, uint32_t paletteColour, uint32_t tag);
// Recolours a colour fill or the stops of a graduated fill in place and
// clears their tags. A slot at or past count leaves that colour alone.
void RKRecolourFill(IRKGfxFill* fill, const uint32_t* palette, int32_t count);

#pragma once
// The resolutions (logical pixels per inch) rich text is laid out for, set
// by the publication reader; -1 means not given: the screen's own is
// measured once and stored here.
#include <cstdint>

extern int32_t RKRichTextResolutionX;
extern int32_t RKRichTextResolutionY;

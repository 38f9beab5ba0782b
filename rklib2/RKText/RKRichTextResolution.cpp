#include "rklib2/RKText/RKRichTextResolution.h"

int32_t RKRichTextResolutionX = -1;
int32_t RKRichTextResolutionY = -1;

#pragma once
// Automation strings: 16-bit text with its byte length stored just before
// the first character and a 0 after the last, freed by RKSysFreeString.
#include <cstdint>

using RKBSTR = char16_t*;

// Null for a null text.
RKBSTR RKSysAllocString(const char16_t* text);
// length characters of text (zeros when text is null).
RKBSTR RKSysAllocStringLen(const char16_t* text, uint32_t length);
void RKSysFreeString(RKBSTR text);
// Characters, from the stored length; 0 for null.
uint32_t RKSysStringLen(RKBSTR text);

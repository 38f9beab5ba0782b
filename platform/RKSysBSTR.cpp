#include "platform/RKSysBSTR.h"

#include <cstdlib>
#include <cstring>

RKBSTR RKSysAllocString(const char16_t* text)
{
    if (!text)
        return nullptr;
    uint32_t n = 0;
    while (text[n])
        ++n;
    return RKSysAllocStringLen(text, n);
}

RKBSTR RKSysAllocStringLen(const char16_t* text, uint32_t length)
{
    if (length > 0x3FFFFFF0u)
        return nullptr;
    size_t bytes = sizeof(uint32_t) + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    unsigned char* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (!block)
        return nullptr;
    uint32_t byteLength = length * static_cast<uint32_t>(sizeof(char16_t));
    std::memcpy(block, &byteLength, sizeof byteLength);
    char16_t* chars = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    if (text)
        std::memcpy(chars, text, length * sizeof(char16_t));
    else
        std::memset(chars, 0, length * sizeof(char16_t));
    chars[length] = 0;
    return chars;
}

void RKSysFreeString(RKBSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

uint32_t RKSysStringLen(RKBSTR text)
{
    if (!text)
        return 0;
    uint32_t byteLength;
    std::memcpy(&byteLength, reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t), sizeof byteLength);
    return byteLength / sizeof(char16_t);
}

#pragma once
// What the line and word counting functions ask of a text object: the
// counts of its laid-out rich text.
#include <cstdint>

class IPLXTextCounts {
public:
    virtual ~IPLXTextCounts() = default;
    virtual int32_t GetTextLineCount() = 0;
    virtual int32_t GetTextWordCount() = 0;
};

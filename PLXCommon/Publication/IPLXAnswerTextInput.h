#pragma once
// What an input text object inside a question frame offers the test
// manager: whether it takes part, the answer it is bound to, its whole text
// (read or replaced with the reader's selection kept), and arming it for
// another attempt.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

class IPLXAnswerTextInput {
public:
    virtual ~IPLXAnswerTextInput() = default;
    // The properties' input-field flag.
    virtual bool IsAnswerInput() = 0;
    // -1: matched against every answer.
    virtual int32_t GetBoundAnswer() = 0;
    // Selects all, reads it, and gives the selection back.
    virtual RKString GetAnswerText() = 0;
    // Selects all, replaces it, and clears the selection.
    virtual void SetAnswerText(const char* text) = 0;
    // The focus of its run view, the caret at the start, all its text selected.
    virtual void ArmAnswerInput() = 0;
};

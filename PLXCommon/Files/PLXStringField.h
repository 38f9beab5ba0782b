#pragma once
// The string member type of actions and triggers.
#include "PLXCommon/Files/PLXString.h"

class PLXStringField : public PLXString {
public:
    PLXStringField() = default;
    PLXStringField(const char* text) : PLXString(text) {}
    PLXStringField(const RKString& other) : PLXString(other) {}
    PLXStringField(const PLXStringField&) = default;
    PLXStringField& operator=(const PLXStringField&) = default;
    PLXStringField& operator=(const char* text)
    {
        PLXString::operator=(text);
        return *this;
    }
};

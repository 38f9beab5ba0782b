#pragma once
// The Array prototype: toString, join, reverse and sort, which work on any
// object through Get, Put, HasProperty and Delete. It is an array itself
// (the same length rule) but reports the Object family's type code.
#include <cstdint>

#include "script/RKScriptStandardPrototype.h"

class RKScriptStandardArrayPrototype : public RKScriptStandardPrototype {
public:
    RKScriptStandardArrayPrototype();

    int32_t GetObjectType() override;
    bool Put(const RKString& name, const RKScriptValue& value) override;
    void Initialise() override;

    // Sort copies at most this many elements; a longer array raises the
    // allocation failure before any element is read.
    static constexpr uint32_t MaxSortLength = 1u << 24;

private:
    uint32_t m_length = 0;
};

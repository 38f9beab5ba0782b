#pragma once
// What the "PrintFile" script method sets on the printer action, which the
// printing layer registers as class 3/20.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

class IPLXPrinterAction {
public:
    static constexpr int32_t kPrintFile = 900;
    static constexpr uint32_t kPrintFileFlags = 0x10000000;
    static constexpr uint32_t kFlagA = 0x80000000;
    static constexpr uint32_t kFlagB = 0x40000000;

    virtual void SetFileName(const RKString& name) = 0;
    virtual void SetFlags(uint32_t flags) = 0;

protected:
    ~IPLXPrinterAction() = default;
};

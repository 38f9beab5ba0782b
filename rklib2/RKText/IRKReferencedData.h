#pragma once
// A counted block of bytes handed between subsystems (an embedded font's
// file, given to the font manager).
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID CLSID_RKReferencedData = RKMakeGUID("{0049ADB1-5864-4CBD-B11E-DCED8CFEF651}");
inline constexpr RKGUID IID_IRKReferencedData = RKMakeGUID("{59F54A55-2F2E-40E4-8C19-3A960A1C0022}");

class IRKReferencedData : public virtual IRKUnknown {
public:
    // The block (from the general allocator, malloc) passes to the object,
    // which frees it with free when it goes. A block held before is not
    // freed: whoever replaces one frees the old one.
    virtual void SetData(uint8_t* data, int32_t size) = 0;
    virtual uint8_t* GetData() = 0;
    virtual int32_t GetSize() = 0;

protected:
    ~IRKReferencedData() = default;
};

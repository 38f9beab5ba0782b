#pragma once
// The process's named kerning tables, as text items and the publication
// reader use them. Names are NUL-terminated 8-bit texts; names that differ
// only by spaces, most punctuation and the digits other than 5 name the
// same table.
#include <cstdint>

#include "rklib2/RKText/RKTextKernTable.h"
#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID CLSID_RKTextKern = RKMakeGUID("{09E6F862-5978-4490-9C83-BAC30C49A4D8}");
inline constexpr RKGUID IID_IRKTextKern = RKMakeGUID("{8D331125-2DFE-4F7B-80AB-25B065A8CE61}");

class IRKTextKern : public virtual IRKUnknown {
public:
    // The table of the name, else the "Default" table, else null.
    virtual RKTextKernTable* FindTable(const char* name) = 0;
    // Makes the table on first use.
    virtual void SetPair(const char* name, int32_t key, int32_t value) = 0;
    virtual void RemovePair(const char* name, int32_t key) = 0;
    virtual int32_t GetTableCount() = 0;
    // -1 when there are tables, else 0.
    virtual intptr_t GetFirstTablePosition() = 0;
    // The table at the position; the position moves on (0 after the last).
    virtual RKTextKernTable* GetNextTable(intptr_t& position) = 0;
    virtual void RemoveTable(const char* name) = 0;
    // Without the fallback to "Default".
    virtual bool HasTable(const char* name) = 0;
    virtual void CopyTable(const char* source, const char* target) = 0;

protected:
    ~IRKTextKern() = default;
};

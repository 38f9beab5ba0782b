#pragma once
// A library module's class table, as the application object asks it.
#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKLibraryEntryPoint = RKMakeGUID("{1623E7D7-B178-46C4-A25E-2CF05FDBB7B5}");

// A creator makes a new object and returns its IRKUnknown holding one
// reference, or null. The creation argument is pointer-sized (callers pass a
// string or a record through it); almost every caller passes null.
using RKCreatorFunction = IRKUnknown* (*)(void* argument);

// One pair of a class table; a table ends with a pair whose id or creator is null.
struct RKClassTableEntry {
    const RKGUID* classId;
    RKCreatorFunction creator;
};

class IRKLibraryEntryPoint : public virtual IRKUnknown {
public:
    // Creates through the first pair of the class id whose creator gives an
    // object, and queries it for the interface (the creator's reference is
    // then dropped). False, out untouched, when no creator gives one.
    virtual bool CreateInstance(RKREFCLSID classId, RKREFIID iid, void** out, void* argument) = 0;
    // As CreateInstance, handing over the creator's IRKUnknown reference.
    virtual bool CreateObject(RKREFCLSID classId, IRKUnknown** out, void* argument) = 0;

protected:
    ~IRKLibraryEntryPoint() = default;
};

// The export a module library offers for RKApp::LoadDLL, by this name.
#define RK_LIBRARY_ENTRY_POINT_NAME "GetIRKLibraryEntryPoint"
using RKGetLibraryEntryPointFunction = IRKLibraryEntryPoint* (*)();

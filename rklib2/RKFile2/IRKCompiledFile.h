#pragma once
// The compiled container as a component: made by class id, then Init.
#include <cstdint>

#include "rklib2/RKFile2/IRKFile.h"

inline constexpr RKGUID IID_IRKCompiledFile = RKMakeGUID("{19B2A5D2-A786-4448-AF70-DE0B4B2337F8}");

class IRKCompiledFile : public virtual IRKUnknown {
public:
    virtual void Init(IRKFile* file, uint32_t version, uint32_t signature) = 0;
    virtual bool Open(bool replace, bool create, bool streaming) = 0;
    virtual bool Open(bool replace, bool create) = 0;
    virtual void Close() = 0;
    virtual void Read(void* data, uint32_t length) = 0;
    virtual void ReadSome(void* data, uint32_t length, uint32_t* countRead) = 0;
    virtual void OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData) = 0;
    virtual void CloseFolder() = 0;
    virtual void GetDataLength(uint32_t* length) = 0;

protected:
    ~IRKCompiledFile() = default;
};

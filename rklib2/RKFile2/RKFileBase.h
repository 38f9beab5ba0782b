#pragma once
// The common part of the file classes: the path, the open flags and count,
// and the recorded size.
#include <cstdint>

#include "rklib2/RKFile2/IRKFileExternal.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKFileBase : public RKUnknown, public virtual IRKFileExternal {
public:
    RKFileBase() = default;
    ~RKFileBase() override = default;

    // Answers IRKFileExternal and IRKFile; the rest goes to RKUnknown.
    bool QueryInterface(RKREFIID iid, void** out) override;

    // When the recorded size is 0, the object's own Open (read) and Close
    // learn it first.
    uint32_t GetSize(uint32_t reserved = 0) override;
    void GetPath(RKString& path) override;
    // The path cannot change while the file is open: then it throws
    // RKFileErrorException and changes nothing. An empty text leaves no path.
    uint32_t SetPath(const char* path) override;
    uint32_t GetModificationTime() override;
    bool Exists() override;
    // Another RKFileBase with the same path (byte for byte) that exists, with
    // the same size and modification time.
    bool IsSameFile(IRKFile* other) override;

    const RKString& GetPathText() const { return m_path; }
    bool HasPath() const { return !m_path.IsEmpty(); }
    uint32_t GetOpenCount() const { return m_openCount; }
    uint32_t GetOpenFlags() const { return m_openFlags; }

protected:
    RKString m_path;
    uint32_t m_openFlags = 0;
    uint32_t m_openCount = 0;
    uint32_t m_size = 0;
};

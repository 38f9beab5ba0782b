#pragma once
// What a capture filter needs of the export stream's reference clock: the
// address of its reader's blocked flag, and a recheck of the advises that
// have become due, around every wait of that reader.
#include <atomic>

class IRKReferenceClock {
public:
    virtual void RegisterWaiter(const std::atomic<bool>* blocked) = 0;
    virtual void Recheck() = 0;
    virtual void AddClockReference() = 0;
    virtual void ReleaseClockReference() = 0;

protected:
    ~IRKReferenceClock() = default;
};

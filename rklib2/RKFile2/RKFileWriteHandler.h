#pragma once
// Caller-supplied advice when a write goes wrong.
#include <cstdint>

enum : int32_t {
    RK_WRITE_PROBLEM_SHORT = 0,  // fewer bytes were written than asked (code 0)
    RK_WRITE_PROBLEM_FAILED = 1, // the write failed (code: the system's last error)
};

class RKFileWriteHandler {
public:
    // True to try again (or go on with the rest), false to give up.
    virtual bool OnWriteProblem(int32_t kind, int32_t errorCode) = 0;

protected:
    ~RKFileWriteHandler() = default;
};

#pragma once
// Thrown by value when a lost display-device surface cannot be restored
// (-1: there is no device surface at all).
#include <cstdint>

class RKDXSurfaceRestoreFailedException {
public:
    explicit RKDXSurfaceRestoreFailedException(int32_t code) : m_code(code) {}
    int32_t GetCode() const { return m_code; }

private:
    int32_t m_code;
};

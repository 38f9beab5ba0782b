#pragma once
// The graphics library's own failure: the throwing site's source file and
// line. Thrown by pointer, as the rest of the family.
#include <cstdint>

#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKString.h"

class RKGfxException : public RKException {
public:
    RKGfxException(const char* file, int32_t line) : m_file(file ? file : ""), m_line(line) {}
    void Report() override;
    // Traces the throwing site's file and line.
    virtual void TraceThrown();

    const RKString& GetFile() const { return m_file; }
    int32_t GetLine() const { return m_line; }

private:
    RKString m_file;
    int32_t m_line;
};

#pragma once
// A text that may be absent: flag 0 means the text applies, any other flag
// means "no text" (1 usually, -1 for the first property set).
#include <cstdint>
#include <cstring>

#include "rklib2/RKUtil2/RKString.h"

class RKFolderFile;

class PLXOptionalString {
public:
    PLXOptionalString() = default;
    explicit PLXOptionalString(int32_t flag) : m_flag(flag) {}
    explicit PLXOptionalString(const char* text) : m_flag(0), m_text(text) {}
    PLXOptionalString(const PLXOptionalString&) = default;
    PLXOptionalString& operator=(const PLXOptionalString&) = default;

    bool operator==(const PLXOptionalString& o) const
    {
        return m_flag == o.m_flag && m_text.GetLength() == o.m_text.GetLength() &&
               (m_text.GetLength() == 0 || std::memcmp(m_text.GetText(), o.m_text.GetText(), size_t(m_text.GetLength())) == 0);
    }
    bool operator!=(const PLXOptionalString& o) const { return !(*this == o); }

    void SetFlag(int32_t flag)
    {
        m_flag = flag;
        m_text.Empty();
    }
    void SetText(const char* text)
    {
        m_flag = 0;
        m_text = text;
    }
    int32_t GetFlag() const { return m_flag; }
    const RKString& GetText() const { return m_text; }

    // A 32-bit flag (missing: 1), then the text when the flag is 0.
    void ReadObject(RKFolderFile& file);
    void Write(RKFolderFile& file) const;

private:
    int32_t m_flag = 1;
    RKString m_text;
};

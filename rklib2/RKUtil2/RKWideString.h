#pragma once
// The 16-bit twin of RKString for the few places that hold UTF-16 text:
// exact-size buffers of length + 1 units (new[]/delete[]), none when empty.
// Case-insensitive comparison and case conversion fold ASCII letters only.
#include <cstdint>

#include "platform/RKSysStringTable.h"
#include "rklib2/RKUtil2/RKAnsiToWide.h"

class RKString;

class RKWideString {
public:
    RKWideString() = default;
    RKWideString(const char16_t* text);
    RKWideString(const char16_t* text, int32_t count);
    // Converted from the ANSI code page.
    explicit RKWideString(const char* text);
    explicit RKWideString(const RKString& text);
    RKWideString(const RKWideString& other);
    RKWideString(RKWideString&& other) noexcept;
    ~RKWideString();

    RKWideString& operator=(const char16_t* text);
    RKWideString& operator=(const RKWideString& other);
    RKWideString& operator=(RKWideString&& other) noexcept;
    RKWideString& operator=(char16_t c);

    void SetBuffer(const char16_t* source, int32_t count);
    // Takes ownership of a 0-terminated buffer from new char16_t[].
    void Attach(char16_t* buffer);
    char16_t* Detach();
    void Swap(RKWideString& other) noexcept;
    void Empty();
    bool IsValid() const;

    operator const char16_t*() const { return GetText(); }
    const char16_t* GetText() const { return m_text ? m_text : kEmptyText; }
    int32_t GetLength() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    bool HasBuffer() const { return m_text != nullptr; }

    RKWideString& operator+=(const RKWideString& other);
    RKWideString& operator+=(const char16_t* text);
    RKWideString& operator+=(char16_t c);
    RKWideString operator+(const RKWideString& other) const;
    RKWideString operator+(const char16_t* text) const;

    bool operator==(const char16_t* text) const;
    bool operator==(const RKWideString& other) const;
    bool IsBlank() const;

    char16_t GetAt(int32_t index) const { return m_text[index]; }
    void SetAt(int32_t index, char16_t c) { m_text[index] = c; }

    bool LoadResource(uint32_t resourceId);
    bool LoadString(RKSysInstance module, uint32_t resourceId);
    // Formats with an 8-bit format into 1,000 bytes (more fails and leaves the
    // string unchanged), then converts from the ANSI code page.
    int32_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int32_t Find(const char16_t* text, int32_t start = 0, bool ignoreCase = false) const;
    int32_t Find(char16_t c, int32_t start = 0, bool ignoreCase = false) const;
    int32_t ReverseFind(const char16_t* text, int32_t start = -1, bool ignoreCase = false) const;
    int32_t ReverseFind(char16_t c, int32_t start = -1, bool ignoreCase = false) const;

    RKWideString Left(int32_t count) const;
    RKWideString Right(int32_t count) const;
    RKWideString Mid(int32_t start, int32_t count = 0) const;
    int32_t GetToken(char16_t separator, RKWideString& out, int32_t start) const;
    bool SplitToken(RKWideString& out, const char16_t* separators);

    bool Replace(const char16_t* find, const char16_t* with, int16_t count);
    bool ReplaceChar(char16_t find, char16_t with);
    bool ReplaceAnyChar(const char16_t* set, char16_t with);
    bool RemoveChar(char16_t c);
    bool RemoveAnyChar(const char16_t* set);
    bool ReplaceBetween(char16_t first, char16_t second, const char16_t* text, int16_t n);
    void MakeLower();
    void MakeUpper();
    bool EnsureSuffix(const char16_t* suffix, bool caseSensitive = true);
    bool RemoveSuffix(const char16_t* suffix, bool caseSensitive = true);
    bool RemovePrefix(const char16_t* prefix, bool caseSensitive = true);
    void AppendPath(const char16_t* component);

    // Conversions and escapes.
    RKString ToAnsi() const;
    // Each unit as one, two or three bytes (surrogates are not combined).
    RKString ToUTF8() const;
    // <, >, & and " as entities, units from 128 up as "&#x%04x;".
    RKString EscapeHTML() const;
    static bool IsFormSafeChar(char16_t c);

private:
    template <class, class, class>
    friend struct RKStringAlgorithms;

    void Install(char16_t* buffer, int32_t length);
    void AppendUnits(const char16_t* text, int32_t count);

    static const char16_t kEmptyText[1];

    char16_t* m_text = nullptr;
    int32_t m_length = 0;
};

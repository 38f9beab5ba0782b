#pragma once
// The 8-bit string of the whole system: bytes in the ANSI code page, ended by
// a NUL and never containing one. A plain value: each string owns an
// exact-size buffer (length + 1 bytes) or none when empty; every change of
// length builds a new buffer. Buffers come from new[] and go with delete[]
// (Attach and Detach hand them over on those terms).
//
// Case-insensitive comparison and case conversion are the runtime library's
// plain forms: ASCII letters only, whatever the locale.
#include <cstdarg>
#include <cstdint>

#include "platform/RKSysBSTR.h"
#include "platform/RKSysStringTable.h"
#include "rklib2/RKUtil2/RKHashMap.h"

class RKWideString;

class RKString {
public:
    RKString() = default;
    RKString(const char* text);
    // The first count bytes, as SetBuffer.
    RKString(const char* text, int32_t count);
    RKString(const RKString& other);
    RKString(RKString&& other) noexcept;
    // Text of a string resource of the current application's resource module.
    explicit RKString(uint32_t resourceId);
    // Text of a string resource of the given module.
    RKString(RKSysInstance module, uint32_t resourceId);
    ~RKString();

    RKString& operator=(const char* text);
    RKString& operator=(const RKString& other);
    RKString& operator=(RKString&& other) noexcept;
    RKString& operator=(char c);

    // At most count bytes of the source, stopping at its first NUL; a count
    // below 1 or a null source empties the string.
    void SetBuffer(const char* source, int32_t count);
    // Takes ownership of a NUL-terminated buffer from new[].
    void Attach(char* buffer);
    // Hands the buffer (possibly null) to the caller, who frees it with delete[].
    char* Detach();
    void Swap(RKString& other) noexcept;
    void Empty();
    bool IsValid() const;

    operator const char*() const { return GetText(); }
    const char* GetText() const { return m_text ? m_text : kEmptyText; }
    int32_t GetLength() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    bool HasBuffer() const { return m_text != nullptr; }

    // Appending and joining.
    RKString& operator+=(const RKString& other);
    RKString& operator+=(const char* text);
    RKString& operator+=(char c);
    RKString operator+(const RKString& other) const;
    RKString operator+(const char* text) const;
    RKString operator+(char c) const;

    // Comparison: the same bytes; a string without a buffer equals one with
    // the empty text. The text must not be null.
    // (!= and the mirrored forms come from these.)
    bool operator==(const RKString& other) const;
    bool operator==(const char* text) const;
    bool EqualsNoCase(const char* text) const;
    // Byte order, for sorted containers.
    bool operator<(const RKString& other) const;
    // No buffer, or every byte a space, CR, LF or tab.
    bool IsBlank() const;

    // Formatting (printf conventions); the output must stay below 16,384
    // bytes. On failure the string is unchanged and the answer negative,
    // else the output's length.
    int32_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t FormatV(const char* format, va_list args);
    // Loads the resource text into the string, then formats it as the format
    // (the string keeps the loaded text when formatting fails). A resource
    // text with a %n conversion fails.
    int32_t FormatResource(uint32_t resourceId, ...);
    // Format from resource id; each %s or %S takes a resource id (an
    // unsigned 32-bit argument) and stands for that resource's text, which is
    // inserted as text, never read as a format. The other conversions take
    // their arguments by their own types; %n fails.
    int32_t FormatResourceTexts(uint32_t resourceId, ...);
    int32_t FormatResourceTextsV(uint32_t resourceId, va_list args);

    // Resources and system texts.
    bool LoadResource(uint32_t resourceId);
    bool LoadString(RKSysInstance module, uint32_t resourceId);
    // The system's text for an error code (the last error when 0), without
    // trailing line feeds and carriage returns.
    void FormatSystemError(int32_t code);
    // The window text of a dialog's control (at most 999 bytes).
    void LoadDialogItemText(void* dialog, int32_t controlId);
    // A new automation string of the text; null without a buffer.
    RKBSTR ToBSTR() const;

    // Character access: the index must lie in 0 .. length - 1; SetAt must
    // not store NUL.
    char GetAt(int32_t index) const { return m_text[index]; }
    void SetAt(int32_t index, char c) { m_text[index] = c; }

    // Searching; -1 when not found.
    int32_t Find(const char* text, int32_t start = 0, bool ignoreCase = false) const;
    int32_t Find(char c, int32_t start = 0, bool ignoreCase = false) const { return FindChar(c, start, ignoreCase); }
    int32_t FindChar(char c, int32_t start = 0, bool ignoreCase = false) const;
    // From start backwards; a negative start (or one past length - m) means
    // from the end.
    int32_t ReverseFind(const char* text, int32_t start = -1, bool ignoreCase = false) const;
    int32_t ReverseFind(char c, int32_t start = -1, bool ignoreCase = false) const
    {
        return ReverseFindChar(c, start, ignoreCase);
    }
    int32_t ReverseFindChar(char c, int32_t start = -1, bool ignoreCase = false) const;

    // Substrings.
    RKString Left(int32_t count) const;
    RKString Right(int32_t count) const;
    // A count of 0, or one that runs past the end, takes the rest.
    RKString Mid(int32_t start, int32_t count = 0) const;
    RKString ToUpperCopy() const;
    RKString ToLowerCopy() const;
    RKString Reverse() const;

    // Splitting.
    // Bytes from start to the first separator into out; answers the index
    // after the separator (length + 1 when there is none).
    int32_t GetToken(char separator, RKString& out, int32_t start) const;
    // The text before the first separator character into out, the string
    // keeps the rest; false when the string is empty.
    bool SplitToken(RKString& out, const char* separators);

    // Changing in place.
    // Replaces the first occurrence and, in the rest after it, up to count
    // more; replaced text is not searched again.
    bool Replace(const char* find, const char* with, int16_t count);
    bool ReplaceChar(char find, char with);
    bool ReplaceAnyChar(const char* set, char with);
    bool RemoveChar(char c);
    bool RemoveAnyChar(const char* set);
    bool RemoveChars(const char* set) { return RemoveAnyChar(set); }
    // Control characters (below 0x20) become spaces.
    void ControlsToSpaces();
    void MakeUpper();
    void MakeLower();
    bool ReplaceBetween(char first, char second, const char* text, int16_t n);
    bool EnsureSuffix(const char* suffix, bool caseSensitive = true);
    bool RemoveSuffix(const char* suffix, bool caseSensitive = true);
    bool RemovePrefix(const char* prefix, bool caseSensitive = true);
    bool RemoveEnclosing(const char* text, bool caseSensitive = true);
    // Appends a path component after a backslash (unless it starts with one).
    void AppendPath(const char* component);

    // Escapes, encodings and colours.
    static bool IsFormSafeChar(char c);
    // In place; of the string's own text when the source is null.
    void URLEncode(const char* source = nullptr);
    void URLDecode(const char* source = nullptr);
    RKString PercentEncode() const;
    RKString PercentDecode() const;
    // The text read as ISO 8859-1, as UTF-8.
    RKString ToUTF8() const;
    RKWideString UTF8ToWide() const;
    // UTF-8 to bytes; values above 255 become "?" and are counted.
    RKString UTF8ToAnsi(int32_t& replaced) const;
    RKString EscapeScriptText() const;
    RKString EscapeHTML() const;
    RKString ToIdentifier() const;
    RKString ToFileName() const;
    // "#rrggbb" or one of eight names; colours are 0x00BBGGRR.
    bool ParseColour(uint32_t& colour) const;
    static RKString FormatColour(uint32_t colour);

private:
    template <class, class, class>
    friend struct RKStringAlgorithms;

    // Installs a new buffer (or none) of the given length.
    void Install(char* buffer, int32_t length);
    void AppendBytes(const char* text, int32_t count);
    int32_t FormatChecked(const char* format, va_list args);

    static const char kEmptyText[1];

    char* m_text = nullptr;
    int32_t m_length = 0;
};

RKString operator+(const char* text, const RKString& s);

// A new string formatted like RKString::Format (empty when formatting fails).
RKString RKFormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A new string formatted from a resource text of the current application.
RKString RKFormatResourceString(uint32_t resourceId, ...);

// Percent-encoding helpers.
bool RKIsUnsafeURLChar(char c);
RKString RKPercentHex(char c);
RKString RKByteToBase(char c, int32_t base);
int32_t RKHexToInt(const char* text);

// Where RKString::LoadResource finds the calling thread's application: the
// application object installs this; it answers false when the thread has none.
using RKResourceInstanceHook = bool (*)(RKSysInstance& module);
void RKSetResourceInstanceHook(RKResourceInstanceHook hook);
// The calling thread's resource module through that hook; false without one.
bool RKGetCurrentResourceInstance(RKSysInstance& module);

template <>
struct RKHashTraits<RKString> {
    static uint32_t Hash(const RKString& key) { return RKStringHash(key.GetText()); }
};

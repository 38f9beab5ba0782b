#pragma once
// Throw-away converters between the ANSI code page and UTF-16. Each
// direction reuses one buffer (per thread): a result stays valid until the
// next conversion in the same direction, so copy it at once.
class RKAnsiToWide {
public:
    explicit RKAnsiToWide(const char* text);
    const char16_t* Get() const;
};

class RKWideToAnsi {
public:
    explicit RKWideToAnsi(const char16_t* text);
    const char* Get() const;
};

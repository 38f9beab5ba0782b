#pragma once
// The rich-text engine: runs of text, each pointing to a style, with the
// styles, bullets and small lists they own. The document's own operations
// grow here; the records it is made of are nested classes with files of
// their own.
#include <cstdint>

class RKString;

class RKRichText {
public:
    class TextStyle;
    class BulletInfo;
    class TabList;
    class IdList;
    struct Run;
};

// One run of text in the document's chain of runs.
struct RKRichText::Run {
    char16_t* text = nullptr;
    TextStyle* style = nullptr;
    Run* next = nullptr;
    int32_t length = 0;
    int32_t expression = 0;
    uint8_t flags = 0;
};

#pragma once
// The RTF text of a text object as stored, and whether the document
// already holds it: loaded when the document was filled from it or it was
// refreshed from the document.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

class RKRichText;

class PLXRTFContent {
public:
    // length -1: a terminated text.
    void SetText(const char* text, int32_t length = -1);
    const RKString& GetText() const { return m_text; }
    // The document's RTF in place of the text, unless the text was not
    // loaded and force is clear; force also leaves the pictures out.
    void Store(RKRichText& document, bool force);
    // Fills the document from the text when it is not loaded yet.
    void Apply(RKRichText& document, bool prepare);
    // Fills the document from the text again, loaded or not, converting
    // spacing as the first fill did.
    void Reload(RKRichText& document);

    uint8_t loaded = 1;
    uint8_t convertSpacing = 0;

private:
    RKString m_text;
    uint8_t m_firstConversion = 0;
};

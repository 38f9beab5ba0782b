#pragma once
// The application layer's string: an RKString that reads itself from a
// publication record (a 32-bit length, then the bytes; a zero byte inside
// ends the text).
#include "rklib2/RKUtil2/RKString.h"

class RKFolderFile;

class PLXString : public RKString {
public:
    PLXString() = default;
    PLXString(const char* text) : RKString(text) {}
    PLXString(const RKString& other) : RKString(other) {}
    PLXString(const PLXString& other) = default;
    PLXString& operator=(const PLXString& other) = default;
    PLXString& operator=(const char* text)
    {
        RKString::operator=(text);
        return *this;
    }

    void Read(RKFolderFile& file) { Read(file, *this); }

    // A missing length gives the empty text; a record that ends inside the
    // bytes passes the stream's non-fatal failure on.
    static void Read(RKFolderFile& file, RKString& text);
    // As Read, but a text cut short becomes the default.
    static void ReadOrDefault(RKFolderFile& file, RKString& text, const char* defaultText);
    // As ReadOrDefault, a text read of 1 to shortSize - 1 bytes going to
    // shortText (with its terminator) and text left empty; any other leaves
    // shortText empty. The default goes to text.
    static void ReadOrDefault(RKFolderFile& file, RKString& text, char* shortText, uint32_t shortSize,
                              const char* defaultText);
    // As Read, but a missing length passes the non-fatal failure on too
    // (a field the record must hold).
    static void ReadRequired(RKFolderFile& file, RKString& text);

private:
    static void ReadBytes(RKFolderFile& file, RKString& text, uint32_t length, char* shortText = nullptr,
                          uint32_t shortSize = 0);
};

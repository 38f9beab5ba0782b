#pragma once
// A path or URL split into scheme, host, drive, directory, file name and
// extension, with the kind of location it names. Fields are fixed-size texts;
// longer parts are cut to their field.
#include <cstdint>

enum : int32_t {
    RK_URL_FILE = 0,
    RK_URL_WEB = 1, // HTTP or HTTPS
    RK_URL_FTP = 2,
    RK_URL_ABOUT = 3,
};

class RKUrlParts {
public:
    RKUrlParts();

    // Fills every field from the text (null or empty: all empty).
    void Split(const char* text);

    char scheme[20];      // "file://", "http://", "https://", "ftp://" or "about:"
    char host[256];       // the host and "/" for web and FTP; the text after "about:"
    char drive[3];        // "C:"
    char directory[256];  // ends in a separator
    char fileName[256];   // without its extension
    char extension[256];  // with its leading dot
    int32_t kind;

private:
    void Clear();
    // The runtime library's path splitting: drive, directory (to the last "\"
    // or "/"), file name and extension (from the last dot of the last part).
    void SplitPath(const char* path);
};

#pragma once
// An embedding host of the player: the file source asked first for local
// files and the stream source for URLs. The program entry gives none.
class IRKUnknown;

class PLXPlayerHost {
public:
    virtual ~PLXPlayerHost() = default;
    // An object for the path (one reference for the caller), or null.
    virtual IRKUnknown* OpenFile(const char* path) = 0;
    // A stream object for the URL (one reference for the caller), or null.
    virtual IRKUnknown* OpenStream(const char* url) = 0;
};

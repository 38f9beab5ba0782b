#pragma once
// What the application layer asks of the player's file manager to reach
// the files a publication names.
class IRKFile;
class PLXResourceIdentifier;

class PLXFileManager {
public:
    virtual ~PLXFileManager() = default;
    // A file object for the identifier (the caller owns one reference), or
    // null when it cannot be had.
    virtual IRKFile* OpenFile(const PLXResourceIdentifier& identifier) = 0;
};

#pragma once
// How many bytes the innermost open record still holds: the bound that
// stored counts and lengths are checked against before anything is
// allocated for them.
#include <cstdint>
#include <vector>

class RKFolderFile;

class PLXRecordBytes {
public:
    // Bytes left in the record's data; UINT32_MAX when the stream cannot tell.
    static uint32_t Left(RKFolderFile& file);
    // Whether count items of at least itemSize bytes each can still be there.
    static bool CanHold(RKFolderFile& file, uint64_t count, uint32_t itemSize);
    // Up to size bytes into out, read in pieces, so that a size larger than
    // the record costs only the bytes really there; false when fewer came.
    static bool ReadUpTo(RKFolderFile& file, uint32_t size, std::vector<uint8_t>& out);
};

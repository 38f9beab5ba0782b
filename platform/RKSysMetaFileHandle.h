#pragma once
// Metafile handles, as the device contexts hand them out: Windows and
// enhanced metafiles made from their bytes, found again by handle and
// deleted by handle. Handles are pointer-sized but only name entries of a
// table, so a stale or foreign handle finds nothing.
#include <cstdint>
#include <memory>

#include "platform/RKSysRect.h"

class RKSysMetaFile;
class RKSysEnhMetaFile;

using RKSysHMETAFILE = struct RKSysHMETAFILE_*;
using RKSysHENHMETAFILE = struct RKSysHENHMETAFILE_*;

// The enhanced metafile header record, its first 100 bytes.
struct RKSysEnhMetaHeader {
    uint32_t iType;
    uint32_t nSize;
    RKSysRect rclBounds;
    RKSysRect rclFrame;
    uint32_t dSignature;
    uint32_t nVersion;
    uint32_t nBytes;
    uint32_t nRecords;
    uint16_t nHandles;
    uint16_t sReserved;
    uint32_t nDescription;
    uint32_t offDescription;
    uint32_t nPalEntries;
    int32_t szlDevice[2];
    int32_t szlMillimeters[2];
    uint32_t cbPixelFormat;
    uint32_t offPixelFormat;
    uint32_t bOpenGL;
};
static_assert(sizeof(RKSysEnhMetaHeader) == 100, "ENHMETAHEADER (without micrometres) is 100 bytes");

// A Windows metafile from its bytes (METAHEADER first); null when they are
// no sound metafile.
RKSysHMETAFILE RKSysSetMetaFileBitsEx(uint32_t size, const uint8_t* data);
// An enhanced metafile from its bytes; null when they are none.
RKSysHENHMETAFILE RKSysSetEnhMetaFileBits(uint32_t size, const uint8_t* data);
// With a header: copies at most size bytes of the header record into it
// (never more than the record holds) and answers the count; without one,
// the record's size. 0 for a bad handle.
uint32_t RKSysGetEnhMetaFileHeader(RKSysHENHMETAFILE metaFile, uint32_t size, RKSysEnhMetaHeader* header);
bool RKSysDeleteMetaFile(RKSysHMETAFILE metaFile);
bool RKSysDeleteEnhMetaFile(RKSysHENHMETAFILE metaFile);
// The metafile behind a handle (for playing), or null.
std::shared_ptr<const RKSysMetaFile> RKSysGetMetaFile(RKSysHMETAFILE metaFile);
std::shared_ptr<const RKSysEnhMetaFile> RKSysGetEnhMetaFile(RKSysHENHMETAFILE metaFile);
// Live handles of both kinds (for leak checks in tests).
size_t RKSysGetMetaFileHandleCount();

#pragma once
// The CGM reader: a Computer Graphics Metafile in the binary encoding (16-bit
// integer VDC, 16-bit integers and indexes, 8- or 16-bit colours) executed
// element by element on a recording metafile context, then rasterised into a
// bitmap of at most 600 pixels on its longer side. Elements it does not know
// are read and passed over; real VDC, another integer precision, a first
// element other than BEGIN METAFILE and parameters over the buffer are
// format errors (332); a file that ends inside an element or before END
// METAFILE is a read error (202).
#include <cstdint>
#include <string>
#include <vector>

#include "imagefilters/FilterParams.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysHFile.h"
#include "platform/RKSysMetaFileHandle.h"

class RKSysDC;

enum : uint16_t {
    kCgmFormatError = 332,
};

constexpr uint32_t kCgmBufferSize = 10240;
constexpr int kCgmMaxFonts = 64;
constexpr int kCgmMaxText = 255;
constexpr RKSysColorRef kCgmUnsetColour = 0xFFFFFFFFu;

enum class CgmStep { Continue, End, FormatError, ReadError };

struct CgmState {
    // Input.
    RKSysHFILE file = RK_HFILE_ERROR;
    int64_t fileSize = 0;
    std::vector<uint8_t> readBuffer;
    uint32_t readCount = 0;
    uint32_t readPosition = 0;
    uint32_t fills = 0;
    std::vector<uint8_t> params; // the current element's parameters
    uint32_t paramLength = 0;

    // Precisions, in bytes.
    int colourPrecision = 1;
    int colourIndexPrecision = 1;
    int integerPrecision = 2;

    // Colour.
    int colourMode = 1; // 0 indexed, 1 direct
    int32_t colourMax[3] = {255, 255, 255};
    std::vector<RKSysColorRef> colourTable; // kCgmUnsetColour: unset
    int32_t maxColourIndex = 255;
    RKSysColorRef background = 0xFFFFFF;

    // VDC.
    int32_t vdc[4] = {0, 0, 32767, 32767}; // x1, y1, x2, y2
    float scale = 1.0f;
    int32_t rasterWidth = 0;
    int32_t rasterHeight = 0;

    // Clipping.
    int32_t clip[4] = {0, 0, 32767, 32767};
    bool clipActive = false;

    // Drawing attributes.
    RKSysLogPen linePen{};
    RKSysLogPen edgePen{};
    RKSysLogBrush brush{};
    bool edgeVisible = false;
    int32_t markerType = 0;
    int32_t markerSize = 0;
    RKSysColorRef markerColour = 0;
    RKSysLogFontA font{};
    RKSysColorRef textColour = 0;
    uint32_t textAlign = 0;
    float spacing = 0.0f;
    bool lineColourSet = false;
    bool edgeColourSet = false;
    bool fillColourSet = false;
    bool textColourSet = false;

    std::vector<std::string> fontList; // at most 64 names of at most 255 characters

    // A text TEXT began and APPEND TEXT may continue.
    RKSysPoint textPosition{};
    std::string text;

    bool firstElement = true;
};

// The reader body behind FilterImportCgm.
uint16_t CgmReadFile(FilterParams* params);
// Steps before the raster: reads the file into a recorded metafile, and its
// raster size. 0 with *metafile set (the caller deletes it), or the code.
uint16_t CgmRecordFile(FilterParams* params, RKSysHMETAFILE* metafile, int32_t* rasterWidth, int32_t* rasterHeight);

// Reads the next element and executes it on the recording context.
CgmStep CgmDoElement(RKSysDC* dc, CgmState& state);
void CgmResetAttributes(CgmState& state);
// The start state of a file: tables, defaults, attributes.
void CgmInitState(CgmState& state);
uint32_t CgmFillBuffer(CgmState& state);
// Value i of the parameters: the byte at i for width 1, else the big-endian
// 16-bit value at 2i. Offsets past the element's parameters read 0.
int32_t CgmParam(const CgmState& state, int width, uint32_t i);
// The same 16-bit value unsigned (colours, counts).
uint32_t CgmParamUnsigned(const CgmState& state, int width, uint32_t i);
// A VDC point as the recording context's logical point: scaled, and turned
// upside down inside the extent.
RKSysPoint CgmToLogical(const CgmState& state, int32_t x, int32_t y);
// A colour parameter at the start of the parameters.
RKSysColorRef CgmReadColour(const CgmState& state);
void CgmSetColourTable(CgmState& state, uint32_t length);
// Degrees 0..359 of a base vector: (1, 0) 0, (0, 1) 270, (-1, 0) 180, (0, -1) 90.
int32_t CgmAngleOfVector(int32_t x, int32_t y);
// Degrees 0..359 from p to q in CGM orientation: 0 straight down, 90 right.
int32_t CgmAngleOfSegment(double px, double py, double qx, double qy);

// Class 4, the graphical primitives.
void CgmDoPrimitive(RKSysDC* dc, CgmState& state, uint32_t id);
void CgmDrawMarkerCross(CgmState& state, RKSysDC* dc, int32_t x, int32_t y);
void CgmDrawMarkerPlus(CgmState& state, RKSysDC* dc, int32_t x, int32_t y);
void CgmDrawMarkerStar(CgmState& state, RKSysDC* dc, int32_t x, int32_t y);
void CgmDrawMarkerCircle(CgmState& state, RKSysDC* dc, int32_t x, int32_t y, bool filled);
// The outline of an ellipse (kind 0 whole, 1 open arc, 2 pie, 3 chord) in
// logical points, or 101 (degenerate axis, too many steps) or 102.
uint16_t CgmEllipsePoints(RKSysPoint centre, RKSysPoint p, RKSysPoint q, RKSysPoint startVector,
                          RKSysPoint endVector, int kind, std::vector<RKSysPoint>* points);

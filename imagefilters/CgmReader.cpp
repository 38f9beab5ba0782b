#include "imagefilters/CgmReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagefilters/FilterResults.h"
#include "imagefilters/MetafileRaster.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysMetaRecorder.h"
#include "platform/RKSysPen.h"

namespace CgmReaderLocal {

constexpr uint8_t kOutTrueTypePrecision = 4;                 // OUT_TT_PRECIS
constexpr uint8_t kClipPrecision = 0x10 | 0x20;              // CLIP_LH_ANGLES | CLIP_TT_ALWAYS

bool NextByte(CgmState& s, uint8_t* byte)
{
    if (s.readPosition >= s.readCount && CgmFillBuffer(s) == 0)
        return false;
    *byte = s.readBuffer[s.readPosition++];
    return true;
}

// Copies count bytes of the file to the parameters at offset.
bool CopyBytes(CgmState& s, uint32_t offset, uint32_t count)
{
    while (count > 0) {
        if (s.readPosition >= s.readCount && CgmFillBuffer(s) == 0)
            return false;
        uint32_t piece = std::min(count, s.readCount - s.readPosition);
        std::memcpy(s.params.data() + offset, s.readBuffer.data() + s.readPosition, piece);
        s.readPosition += piece;
        offset += piece;
        count -= piece;
    }
    return true;
}

uint32_t PenStyle(int32_t value)
{
    switch (value) {
    case 2: return RKSYS_PS_DASH;
    case 3: return RKSYS_PS_DOT;
    case 4: return RKSYS_PS_DASHDOT;
    case 5: return RKSYS_PS_DASHDOTDOT;
    default: return RKSYS_PS_SOLID;
    }
}

int32_t ScaledWidth(const CgmState& s, int32_t value)
{
    int32_t width = static_cast<int32_t>(static_cast<float>(value) * s.scale);
    return width < 1 ? 1 : width;
}

uint8_t ScaleComponent(uint32_t value, int32_t maximum)
{
    // A zero maximum would divide by zero; it reads as the default.
    double factor = 255.0 / double(maximum == 0 ? 255 : maximum);
    double scaled = std::floor(double(value) * factor);
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? 255 : static_cast<uint8_t>(scaled);
}

void SetMaximumColourIndex(CgmState& s, int32_t value)
{
    if (value <= s.maxColourIndex)
        return;
    s.colourTable.assign(size_t(value) + 1, kCgmUnsetColour);
    s.maxColourIndex = value;
}

void StoreFontList(CgmState& s)
{
    s.fontList.clear();
    uint32_t at = 0;
    while (s.fontList.size() < size_t(kCgmMaxFonts) && at < s.paramLength) {
        uint32_t length = s.params[at++];
        length = std::min(length, s.paramLength - at);
        s.fontList.emplace_back(reinterpret_cast<const char*>(s.params.data() + at), length);
        at += length;
    }
}

void SelectFont(CgmState& s, int32_t index)
{
    if (index < 1 || index > kCgmMaxFonts)
        return;
    std::string name = size_t(index) <= s.fontList.size() ? s.fontList[size_t(index) - 1] : std::string();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    s.font.lfWeight = name.find("bold") != std::string::npos ? 700 : 400;
    s.font.lfItalic = name.find("italic") != std::string::npos ? 1 : 0;
    const char* face = "Arial";
    if (name.find("helvetica") != std::string::npos)
        face = "Helvetica";
    if (name.find("times") != std::string::npos)
        face = "Times New Roman";
    std::memset(s.font.lfFaceName, 0, sizeof s.font.lfFaceName);
    std::strncpy(s.font.lfFaceName, face, sizeof s.font.lfFaceName - 1);
}

uint32_t TextAlignment(int32_t horizontal, int32_t vertical)
{
    uint32_t h = horizontal == 2 ? RKSYS_TA_CENTER : horizontal == 3 ? RKSYS_TA_RIGHT : RKSYS_TA_LEFT;
    uint32_t v = vertical == 1 ? RKSYS_TA_TOP : vertical == 2 ? RKSYS_TA_BOTTOM : RKSYS_TA_BASELINE;
    return h + v;
}

uint32_t HatchOf(int32_t value)
{
    switch (value) {
    case 1: return RKSYS_HS_HORIZONTAL;
    case 2: return RKSYS_HS_VERTICAL;
    case 3: return RKSYS_HS_BDIAGONAL;
    case 4: return RKSYS_HS_FDIAGONAL;
    case 5: return RKSYS_HS_CROSS;
    default: return RKSYS_HS_DIAGCROSS;
    }
}

void SetVdcExtent(RKSysDC* dc, CgmState& s)
{
    int32_t c[4];
    for (uint32_t i = 0; i < 4; ++i)
        c[i] = CgmParam(s, 2, i);
    int32_t w = std::abs(c[2] - c[0]);
    int32_t h = std::abs(c[3] - c[1]);
    s.scale = 1.0f;
    if (w > 32767 || h > 32767) {
        s.scale = 32767.0f / static_cast<float>(std::max(w, h));
        for (int32_t& v : c)
            v = static_cast<int32_t>(static_cast<float>(v) * s.scale);
        w = std::abs(c[2] - c[0]);
        h = std::abs(c[3] - c[1]);
    }
    dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
    dc->SetWindowOrgEx(std::min(c[0], c[2]), std::min(c[1], c[3]), nullptr);
    dc->SetWindowExtEx(w, h, nullptr);
    std::memcpy(s.vdc, c, sizeof c);
    std::memcpy(s.clip, c, sizeof c);
    // A flat extent has no raster size; the rasteriser then makes its own.
    if (w == 0 || h == 0) {
        s.rasterWidth = s.rasterHeight = 0;
        return;
    }
    int32_t r = static_cast<int32_t>(static_cast<float>(h) * (600.0f / static_cast<float>(w)));
    if (r <= 600) {
        s.rasterWidth = 600;
        s.rasterHeight = r;
    } else {
        s.rasterWidth = static_cast<int32_t>(static_cast<float>(w) * (600.0f / static_cast<float>(h)));
        s.rasterHeight = 600;
    }
}

void SetBackground(RKSysDC* dc, CgmState& s)
{
    uint8_t red = uint8_t(CgmParamUnsigned(s, s.colourPrecision, 0));
    uint8_t green = uint8_t(CgmParamUnsigned(s, s.colourPrecision, 1));
    uint8_t blue = uint8_t(CgmParamUnsigned(s, s.colourPrecision, 2));
    s.background = RKSysRGB(red, green, blue);
    RKSysPen* pen = RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, s.background);
    RKSysBrush* brush = RKSysBrush::CreateSolidBrush(s.background);
    RKSysGdiObject* oldPen = dc->SelectObject(pen);
    RKSysGdiObject* oldBrush = dc->SelectObject(brush);
    dc->Rectangle(s.vdc[0], s.vdc[1], s.vdc[2], s.vdc[3]);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    RKSysGdiObject::DeleteObject(brush);
    RKSysGdiObject::DeleteObject(pen);
    RKSysColorRef complement = RKSysRGB(uint8_t(255 - red), uint8_t(255 - green), uint8_t(255 - blue));
    if (!s.lineColourSet)
        s.linePen.lopnColor = complement;
    if (!s.edgeColourSet)
        s.edgePen.lopnColor = complement;
    if (!s.fillColourSet)
        s.brush.lbColor = complement;
    if (!s.textColourSet)
        s.textColour = complement;
}

void DoControl(RKSysDC* dc, CgmState& s, uint32_t id)
{
    if (id == 5) {
        RKSysPoint a = CgmToLogical(s, CgmParam(s, 2, 0), CgmParam(s, 2, 1));
        RKSysPoint b = CgmToLogical(s, CgmParam(s, 2, 2), CgmParam(s, 2, 3));
        s.clip[0] = std::min(a.x, b.x);
        s.clip[1] = std::min(a.y, b.y);
        s.clip[2] = std::max(a.x, b.x);
        s.clip[3] = std::max(a.y, b.y);
    } else if (id == 6) {
        if (CgmParam(s, 2, 0) != 0) {
            dc->SaveDC();
            dc->IntersectClipRect(s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
            s.clipActive = true;
        } else if (s.clipActive) {
            dc->RestoreDC(-1);
            s.clipActive = false;
        }
    }
}

void DoAttribute(CgmState& s, uint32_t id)
{
    auto value = [&s](uint32_t i) { return CgmParam(s, 2, i); };
    switch (id) {
    case 2: s.linePen.lopnStyle = PenStyle(value(0)); break;
    case 3: s.linePen.lopnWidth.x = ScaledWidth(s, value(0)); break;
    case 4:
        s.linePen.lopnColor = CgmReadColour(s);
        s.lineColourSet = true;
        break;
    case 6: s.markerType = value(0); break;
    case 7: s.markerSize = value(0); break;
    case 8: s.markerColour = CgmReadColour(s); break;
    case 10: SelectFont(s, value(0)); break;
    case 13: s.spacing = static_cast<float>(CgmParamUnsigned(s, 2, 1)) / 65536.0f; break;
    case 14:
        s.textColour = CgmReadColour(s);
        s.textColourSet = true;
        break;
    case 15:
        s.font.lfHeight = static_cast<int32_t>(static_cast<float>(value(0)) * s.scale * -1.3888888f);
        break;
    case 16: {
        int32_t angle = 10 * CgmAngleOfVector(value(2), value(3));
        s.font.lfEscapement = angle;
        s.font.lfOrientation = angle;
        break;
    }
    case 18: s.textAlign = TextAlignment(value(0), value(1)); break;
    case 22: {
        int32_t style = value(0);
        s.brush.lbStyle = style == 1 ? RKSYS_BS_SOLID : (style == 2 || style == 3) ? RKSYS_BS_HATCHED : RKSYS_BS_NULL;
        break;
    }
    case 23:
        s.brush.lbColor = CgmReadColour(s);
        s.fillColourSet = true;
        break;
    case 24: s.brush.lbHatch = HatchOf(value(0)); break;
    case 27: s.edgePen.lopnStyle = PenStyle(value(0)); break;
    case 28: s.edgePen.lopnWidth.x = ScaledWidth(s, value(0)); break;
    case 29:
        s.edgePen.lopnColor = CgmReadColour(s);
        s.edgeColourSet = true;
        break;
    case 30: s.edgeVisible = value(0) == 1; break;
    case 34: CgmSetColourTable(s, s.paramLength); break;
    default: break;
    }
}

// Reads the element's parameters; false with the step to end on.
bool ReadParameters(CgmState& s, uint32_t length, CgmStep* failure)
{
    *failure = CgmStep::ReadError;
    if (length < 31) {
        s.paramLength = length;
        return CopyBytes(s, 0, length + (length & 1));
    }
    uint32_t total = 0;
    for (;;) {
        uint8_t high, low;
        if (!NextByte(s, &high) || !NextByte(s, &low))
            return false;
        uint32_t word = (uint32_t(high) << 8) | low;
        uint32_t piece = word & 0x7FFF;
        piece += piece & 1;
        // Partitions are appended in one buffer: together they must fit it.
        if (piece > kCgmBufferSize || total + piece > kCgmBufferSize) {
            *failure = CgmStep::FormatError;
            return false;
        }
        if (!CopyBytes(s, total, piece))
            return false;
        total += piece;
        if ((word & 0x8000) == 0)
            break;
    }
    s.paramLength = total;
    return true;
}

} // namespace CgmReaderLocal

using namespace CgmReaderLocal;

uint32_t CgmFillBuffer(CgmState& state)
{
    uint32_t got = state.file == RK_HFILE_ERROR ? 0 : RKSys_lread(state.file, state.readBuffer.data(), kCgmBufferSize);
    if (got > kCgmBufferSize)
        got = 0;
    state.readCount = got;
    state.readPosition = 0;
    ++state.fills;
    return got;
}

int32_t CgmParam(const CgmState& state, int width, uint32_t i)
{
    if (width == 1)
        return i < state.paramLength ? state.params[i] : 0;
    uint64_t at = uint64_t(i) * 2;
    if (at + 2 > state.paramLength)
        return 0;
    return static_cast<int16_t>(static_cast<uint16_t>((state.params[at] << 8) | state.params[at + 1]));
}

uint32_t CgmParamUnsigned(const CgmState& state, int width, uint32_t i)
{
    if (width == 1)
        return static_cast<uint32_t>(CgmParam(state, 1, i));
    return static_cast<uint16_t>(CgmParam(state, width, i));
}

RKSysPoint CgmToLogical(const CgmState& state, int32_t x, int32_t y)
{
    return RKSysPoint{static_cast<int32_t>(static_cast<float>(x) * state.scale),
                      state.vdc[1] + state.vdc[3] - static_cast<int32_t>(static_cast<float>(y) * state.scale)};
}

RKSysColorRef CgmReadColour(const CgmState& state)
{
    if (state.colourMode == 1) {
        uint8_t c[3];
        for (uint32_t i = 0; i < 3; ++i)
            c[i] = ScaleComponent(CgmParamUnsigned(state, state.colourPrecision, i), state.colourMax[i]);
        return RKSysRGB(c[0], c[1], c[2]) + 0x02000000u;
    }
    if (state.colourMode == 0) {
        int32_t index = state.colourIndexPrecision == 1 ? CgmParam(state, 1, 0) : CgmParam(state, 2, 0);
        if (index < 0 || size_t(index) >= state.colourTable.size() || index > state.maxColourIndex)
            return state.background;
        RKSysColorRef entry = state.colourTable[size_t(index)];
        return entry == kCgmUnsetColour ? state.background : entry;
    }
    return 0;
}

void CgmSetColourTable(CgmState& state, uint32_t length)
{
    int32_t start = CgmParam(state, 2, 0);
    if (start > state.maxColourIndex || start < 0 || length < 2)
        return;
    int32_t n = int32_t((length - 2) / uint32_t(3 * state.colourPrecision));
    int32_t last = std::min(start + n - 1, state.maxColourIndex);
    for (int32_t index = start, k = 0; index <= last; ++index, ++k) {
        uint8_t c[3];
        for (uint32_t j = 0; j < 3; ++j) {
            uint32_t component = state.colourPrecision == 1 ? CgmParamUnsigned(state, 1, 2 + uint32_t(k) * 3 + j)
                                                            : CgmParamUnsigned(state, 2, 1 + uint32_t(k) * 3 + j);
            c[j] = ScaleComponent(component, state.colourMax[j]);
        }
        state.colourTable[size_t(index)] = RKSysRGB(c[0], c[1], c[2]);
    }
}

int32_t CgmAngleOfVector(int32_t x, int32_t y)
{
    double a = std::atan2(double(x), double(y)) * 180.0 / M_PI;
    if (a < 0)
        a += 360.0;
    int32_t r = static_cast<int32_t>(std::floor(a + 0.5)) - 90;
    if (r < 0)
        r += 360;
    return r;
}

int32_t CgmAngleOfSegment(double px, double py, double qx, double qy)
{
    double a = std::atan2(qy - py, qx - px) * 180.0 / M_PI;
    int32_t r = static_cast<int32_t>(std::floor(a + 0.5));
    if (r < 0)
        r += 360;
    r += 90;
    if (r >= 360)
        r -= 360;
    return r;
}

void CgmResetAttributes(CgmState& state)
{
    state.clipActive = false;
    state.edgeVisible = false;
    state.lineColourSet = state.edgeColourSet = state.fillColourSet = state.textColourSet = false;
    state.textColour = 0;
    state.background = 0xFFFFFF;
    state.spacing = 0.0f;
    state.scale = 1.0f;
    state.brush = RKSysLogBrush{RKSYS_BS_SOLID, 0, 0};
    state.font.lfHeight = 12;
    state.font.lfEscapement = 0;
    state.font.lfOrientation = 0;
    state.font.lfOutPrecision = kOutTrueTypePrecision;
    state.font.lfClipPrecision = kClipPrecision;
    state.linePen = RKSysLogPen{RKSYS_PS_SOLID, {1, 0}, 0};
    state.edgePen = RKSysLogPen{RKSYS_PS_SOLID, {1, 0}, 0};
    state.textAlign = RKSYS_TA_BASELINE;
    state.colourMode = 1;
}

void CgmInitState(CgmState& state)
{
    state.readBuffer.assign(kCgmBufferSize, 0);
    state.params.assign(kCgmBufferSize, 0);
    state.colourTable.assign(256, kCgmUnsetColour);
    state.maxColourIndex = 255;
    state.fontList.clear();
    state.font = RKSysLogFontA{};
    state.markerType = state.markerSize = 0;
    state.markerColour = 0;
    CgmResetAttributes(state);
    state.firstElement = true;
    state.colourPrecision = 1;
    state.colourIndexPrecision = 1;
    state.colourMax[0] = state.colourMax[1] = state.colourMax[2] = 255;
    state.integerPrecision = 2;
    const int32_t extent[4] = {0, 0, 32767, 32767};
    std::memcpy(state.vdc, extent, sizeof extent);
    std::memcpy(state.clip, extent, sizeof extent);
    state.scale = 1.0f;
    state.rasterWidth = state.rasterHeight = 0;
    state.text.clear();
    state.textPosition = RKSysPoint{0, 0};
}

CgmStep CgmDoElement(RKSysDC* dc, CgmState& state)
{
    uint8_t high, low;
    if (!NextByte(state, &high) || !NextByte(state, &low))
        return CgmStep::ReadError;
    uint32_t word = (uint32_t(high) << 8) | low;
    uint32_t elementClass = word >> 12;
    uint32_t id = (word >> 5) & 0x7F;
    uint32_t length = word & 0x1F;
    if (state.firstElement) {
        state.firstElement = false;
        if (elementClass != 0 || id != 1)
            return CgmStep::FormatError;
    }
    CgmStep failure;
    if (!ReadParameters(state, length, &failure))
        return failure;
    // Precisions from 8 to 16 bits only; others would divide by 0 below.
    auto bytes = [](int32_t bits) { return std::clamp(bits / 8, 1, 2); };
    switch (elementClass) {
    case 0:
        if (id == 2)
            return CgmStep::End;
        if (id == 3)
            CgmResetAttributes(state);
        break;
    case 1:
        switch (id) {
        case 3:
            if (CgmParam(state, 2, 0) != 0)
                return CgmStep::FormatError;
            break;
        case 4:
            if (CgmParam(state, 2, 0) != 16)
                return CgmStep::FormatError;
            break;
        case 7: state.colourPrecision = bytes(CgmParam(state, 2, 0)); break;
        case 8: state.colourIndexPrecision = bytes(CgmParam(state, 2, 0)); break;
        case 9: SetMaximumColourIndex(state, CgmParam(state, 2, 0)); break;
        case 10:
            for (uint32_t i = 0; i < 3; ++i)
                state.colourMax[i] = int32_t(CgmParamUnsigned(state, state.colourPrecision, 3 + i));
            break;
        case 13: StoreFontList(state); break;
        default: break;
        }
        break;
    case 2:
        if (id == 2)
            state.colourMode = CgmParam(state, 2, 0);
        else if (id == 6)
            SetVdcExtent(dc, state);
        else if (id == 7)
            SetBackground(dc, state);
        break;
    case 3: DoControl(dc, state, id); break;
    case 4: CgmDoPrimitive(dc, state, id); break;
    case 5: DoAttribute(state, id); break;
    default: break;
    }
    return CgmStep::Continue;
}

uint16_t CgmRecordFile(FilterParams* params, RKSysHMETAFILE* metafile, int32_t* rasterWidth, int32_t* rasterHeight)
{
    *metafile = nullptr;
    uint16_t code = FilterBeginRead(params);
    if (code != kFilterOk)
        return code;
    CgmState state;
    state.file = RKSys_lopen(params->fileName, RK_OF_READ);
    if (state.file == RK_HFILE_ERROR)
        return kFilterCannotOpen;
    int32_t end = RKSys_llseek(state.file, 0, 2);
    state.fileSize = end > 0 ? end : 0;
    RKSys_llseek(state.file, 0, 0);
    CgmInitState(state);

    RKSysDC* dc = RKSysCreateMetaFile(nullptr);
    if (!dc) {
        RKSys_lclose(state.file);
        return kFilterNoMemory;
    }
    dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
    dc->SetWindowOrgEx(0, 0, nullptr);
    dc->SetWindowExtEx(32767, 32767, nullptr);
    dc->SetBkMode(RKSYS_TRANSPARENT);
    auto discard = [&](uint16_t result) {
        RKSysHMETAFILE recorded = RKSysCloseMetaFile(dc);
        if (recorded)
            RKSysDeleteMetaFile(recorded);
        RKSys_lclose(state.file);
        return result;
    };
    if (CgmFillBuffer(state) == 0)
        return discard(kFilterReadError);

    CgmStep step;
    for (;;) {
        step = CgmDoElement(dc, state);
        if (step != CgmStep::Continue)
            break;
        if (params->progressProc && state.fileSize > 0) {
            int64_t consumed = int64_t(state.fills) * kCgmBufferSize + state.readPosition - kCgmBufferSize;
            if (FilterReportProgress(params, int32_t(consumed * 100 / state.fileSize)))
                return discard(kFilterCancelled);
        }
    }
    RKSysHMETAFILE recorded = RKSysCloseMetaFile(dc);
    FilterReportProgress(params, 100);
    RKSys_lclose(state.file);
    if (step != CgmStep::End) {
        if (recorded)
            RKSysDeleteMetaFile(recorded);
        return step == CgmStep::FormatError ? uint16_t(kCgmFormatError) : uint16_t(kFilterReadError);
    }
    if (!recorded)
        return kFilterNoMemory;
    *metafile = recorded;
    *rasterWidth = state.rasterWidth;
    *rasterHeight = state.rasterHeight;
    return kFilterOk;
}

uint16_t CgmReadFile(FilterParams* params)
{
    RKSysHMETAFILE metafile = nullptr;
    int32_t width = 0, height = 0;
    uint16_t code = CgmRecordFile(params, &metafile, &width, &height);
    if (code != kFilterOk)
        return code;
    RKSysHGLOBAL dib = nullptr;
    code = MetafileToBitmap(metafile, RKSysRect{0, 0, width, height}, width, height, &dib);
    RKSysDeleteMetaFile(metafile);
    if (code == kFilterOk)
        code = FilterStoreResult(params, dib);
    if (code != kFilterOk && dib)
        RKSysGlobalFree(dib);
    return code;
}

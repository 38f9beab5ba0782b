#include "imagefilters/ImageFilters.h"

#include <cstring>

#include "imagefilters/CgmReader.h"
#include "imagefilters/FilterResults.h"
#include "imagefilters/JpegReader.h"
#include "imagefilters/JpegWriter.h"
#include "imagefilters/PcxWriter.h"
#include "imagefilters/TgaWriter.h"
#include "imagefilters/PcxReader.h"
#include "imagefilters/PngReader.h"
#include "imagefilters/TgaReader.h"

namespace ImageFiltersLocal {

// Fills the block as every entry point does. Names over 511 characters do
// not fit the block with their terminator and are refused.
bool FillParams(FilterParams& params, FilterProgressProc progress, int32_t userData, const char* fileName)
{
    std::memset(&params, 0, sizeof params);
    params.signature = kFilterSignature;
    params.progressProc = progress;
    params.progress.userData = userData;
    if (fileName) {
        size_t length = std::strlen(fileName);
        if (length > size_t(kFilterMaxFileName))
            return false;
        std::memcpy(params.fileName, fileName, length + 1);
    }
    return true;
}

using ReaderBody = uint16_t (*)(FilterParams* params);

uint16_t RunImport(ReaderBody body, FilterProgressProc progress, int32_t userData, const char* fileName,
                   RKSysHGLOBAL* dib, FilterParams* done = nullptr)
{
    FilterParams local;
    FilterParams& params = done ? *done : local;
    if (!dib || !FillParams(params, progress, userData, fileName))
        return kFilterBadParams;
    uint16_t code = body(&params);
    if (code != kFilterOk)
        return code;
    RKSysHGLOBAL bitmap = nullptr;
    if (params.resultTable && params.resultCount > 0) {
        auto* entries = static_cast<FilterResult*>(RKSysGlobalLock(params.resultTable));
        if (entries) {
            bitmap = entries[0].bitmap;
            RKSysGlobalUnlock(params.resultTable);
        }
    }
    FilterFreeResults(&params);
    if (!bitmap)
        return kFilterBadParams;
    *dib = bitmap;
    return kFilterOk;
}

} // namespace ImageFiltersLocal

using namespace ImageFiltersLocal;

uint16_t FilterImportCgm(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib)
{
    return RunImport(CgmReadFile, progress, userData, fileName, dib);
}

uint16_t FilterImportJpeg(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib)
{
    return RunImport(JpegReadFile, progress, userData, fileName, dib);
}

uint16_t FilterImportPcx(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib)
{
    return RunImport(PcxReadFile, progress, userData, fileName, dib);
}

uint16_t FilterImportTga(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib,
                         RKSysHGLOBAL* /*second*/)
{
    return RunImport(TgaReadFile, progress, userData, fileName, dib);
}

uint16_t FilterImportPng(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib,
                         RKSysHGLOBAL* second, int16_t* transparentIndex)
{
    if (!second || !transparentIndex)
        return kFilterBadParams;
    FilterParams params;
    uint16_t code = RunImport(PngReadFile, progress, userData, fileName, dib, &params);
    if (code != kFilterOk)
        return code;
    *second = nullptr;
    *transparentIndex = params.transparentIndex;
    return kFilterOk;
}

uint16_t FilterExportJpeg(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL dib,
                          uint8_t baseline, uint8_t compression, uint16_t density)
{
    FilterParams params;
    if (!FillParams(params, progress, userData, fileName))
        return kFilterBadParams;
    params.sourceImage = dib;
    params.jpegQuality = static_cast<int16_t>(100 - compression);
    params.jpegDensity = density;
    if (baseline == 0)
        params.jpegOptions |= kJpegOptionProgressive;
    return JpegWriteFile(&params);
}

uint16_t FilterExportPcx(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL dib,
                         uint8_t version, uint16_t resolution)
{
    FilterParams params;
    if (!FillParams(params, progress, userData, fileName))
        return kFilterBadParams;
    params.sourceImage = dib;
    params.pcxVersion = version;
    params.pcxResolution = resolution;
    return PcxWriteFile(&params);
}

uint16_t FilterExportTga(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL dib,
                         uint8_t depth, uint8_t runLength)
{
    FilterParams params;
    if (!FillParams(params, progress, userData, fileName))
        return kFilterBadParams;
    params.sourceImage = dib;
    params.tgaDepth = depth;
    params.tgaRunLength = runLength ? 1 : 0;
    return TgaWriteFile(&params);
}

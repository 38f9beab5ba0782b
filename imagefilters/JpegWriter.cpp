#include "imagefilters/JpegWriter.h"

#include <cstdlib>
#include <cstring>

#include "imagefilters/FilterDib.h"
#include "imagefilters/FilterResults.h"
#include "imagefilters/JpegErrorManager.h"
#include "imagefilters/JpegReader.h"
#include "platform/RKSysHFile.h"

namespace JpegWriterLocal {

// Everything the compressor's frames use; trivially destructible, since a
// library error jumps over them.
struct WriteState {
    FilterParams* params;
    FILE* file;
    JpegErrorManager error;
    jpeg_compress_struct cinfo;
    bool compressorLive;
    const FilterDibView* view;
    uint8_t* row;
    uint32_t components;
};

void Configure(WriteState& s)
{
    jpeg_compress_struct& c = s.cinfo;
    c.image_width = s.view->Width();
    c.image_height = s.view->Height();
    c.input_components = static_cast<int>(s.components);
    c.in_color_space = s.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    c.density_unit = 1;
    c.X_density = s.params->jpegDensity;
    c.Y_density = s.params->jpegDensity;
    jpeg_set_quality(&c, s.params->jpegQuality, TRUE);
    uint32_t options = s.params->jpegOptions;
    if (options & kJpegOptionProgressive)
        jpeg_simple_progression(&c);
    if (options & kJpegOptionOptimize)
        c.optimize_coding = TRUE;
    if (options & kJpegOptionFloatDct)
        c.dct_method = JDCT_FLOAT;
    if (options & kJpegOptionFastDct)
        c.dct_method = JDCT_IFAST;
}

// Drives the compressor. The only routine that sets the jump.
uint16_t Compress(WriteState& s)
{
    if (setjmp(s.error.jump)) {
        s.compressorLive = false; // the error exit destroyed it
        return kJpegBadData;
    }
    s.cinfo.err = JpegInitErrorManager(s.error);
    jpeg_create_compress(&s.cinfo);
    s.compressorLive = true;
    jpeg_stdio_dest(&s.cinfo, s.file);
    Configure(s);
    jpeg_start_compress(&s.cinfo, TRUE);
    uint32_t width = s.view->Width(), height = s.view->Height();
    uint32_t step = height / 50 > 1 ? height / 50 : 1;
    JSAMPROW rows[1] = {s.row};
    for (uint32_t written = 0; written < height;) {
        uint32_t stored = s.view->BottomUp() ? height - 1 - written : written;
        const uint8_t* in = s.view->StoredRow(stored);
        if (s.components == 3) {
            for (uint32_t x = 0; x < width; ++x) {
                s.row[x * 3] = in[x * 3 + 2];
                s.row[x * 3 + 1] = in[x * 3 + 1];
                s.row[x * 3 + 2] = in[x * 3];
            }
        } else {
            std::memcpy(s.row, in, width);
        }
        jpeg_write_scanlines(&s.cinfo, rows, 1);
        ++written;
        if (s.params->progressProc && written % step == 0 &&
            FilterReportProgress(s.params, static_cast<int32_t>(uint64_t(written) * 100 / height)))
            return kFilterCancelled;
    }
    jpeg_finish_compress(&s.cinfo);
    jpeg_destroy_compress(&s.cinfo);
    s.compressorLive = false;
    return kFilterOk;
}

} // namespace JpegWriterLocal

using namespace JpegWriterLocal;

uint16_t JpegWriteFile(FilterParams* params)
{
    if (!FilterCheckParams(params))
        return kFilterBadParams;
    FilterReportProgress(params, 0);
    if (!params->sourceImage)
        return kFilterBadParams;
    FilterDibView view;
    if (!view.Lock(params->sourceImage))
        return kFilterNoMemory;
    uint16_t bits = view.Header().biBitCount;
    if (!view.Valid() || view.Header().biCompression != RKSYS_BI_RGB || (bits != 24 && bits != 8))
        return kFilterBadParams;
    auto* state = static_cast<WriteState*>(std::calloc(1, sizeof(WriteState)));
    if (!state)
        return kFilterNoMemory;
    WriteState& s = *state;
    s.params = params;
    s.view = &view;
    s.components = bits / 8;
    s.row = static_cast<uint8_t*>(std::malloc(size_t(view.Width()) * s.components));
    uint16_t code = kFilterOk;
    if (!s.row)
        code = kFilterNoMemory;
    if (code == kFilterOk) {
        s.file = RKSysFopen(params->fileName, "wb");
        if (!s.file)
            code = kFilterCannotOpen;
    }
    if (code == kFilterOk) {
        code = Compress(s);
        if (s.compressorLive)
            jpeg_destroy_compress(&s.cinfo); // abandoned: the partly written file stays
        if (code == kFilterOk)
            FilterReportProgress(params, 100);
        std::fclose(s.file);
    }
    std::free(s.row);
    std::free(state);
    return code;
}

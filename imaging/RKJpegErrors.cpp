#include "imaging/RKJpegErrors.h"

namespace RKJpegErrorsParts {

void ErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<RKJpegErrors*>(info->err);
    if (errors->report)
        (*info->err->output_message)(info);
    longjmp(errors->jump, 1);
}

// Warnings (a stream cut short, among them) are not worth a line each.
void Quiet(j_common_ptr, int) {}

} // namespace RKJpegErrorsParts

void RKJpegInitErrors(RKJpegErrors* errors, bool report)
{
    jpeg_std_error(&errors->manager);
    errors->manager.error_exit = RKJpegErrorsParts::ErrorExit;
    errors->manager.emit_message = RKJpegErrorsParts::Quiet;
    errors->report = report;
}

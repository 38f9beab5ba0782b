#include "imagefilters/JpegErrorManager.h"

#include "rklib2/RKUtil2/RKTrace.h"

namespace JpegErrorManagerLocal {

void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    RKTRACE("JPEG library: %s\n", text);
}

} // namespace JpegErrorManagerLocal

jpeg_error_mgr* JpegInitErrorManager(JpegErrorManager& manager)
{
    jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
    err->error_exit = JpegErrorExit;
    err->output_message = JpegErrorManagerLocal::OutputMessage;
    return err;
}

void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    jpeg_destroy(cinfo);
    std::longjmp(manager->jump, 1);
}

#include "platform/RKSysPdfWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

namespace RKSysPdfWriterImpl {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace RKSysPdfWriterImpl

bool RKSysPdfWriter::Write(std::string& pdf, const std::vector<const uint32_t*>& pages, int32_t width, int32_t height,
                           int32_t dpi, const std::string& title, std::string& error,
                           const std::vector<std::vector<Text>>* texts)
{
    pdf.clear();
    if (pages.empty() || width <= 0 || height <= 0 || dpi <= 0) {
        error = "printer: nothing to put in a PDF";
        return false;
    }
    const double scale = 72.0 / double(dpi);
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(&RKSysPdfWriterImpl::Append, &pdf, width * scale, height * scale);
    if (!title.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_t* cr = cairo_create(surface);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    bool ok = stride == width * 4;
    for (size_t index = 0; index < pages.size(); ++index) {
        const uint32_t* page = pages[index];
        if (!ok)
            break;
        if (texts && index < texts->size() && !(*texts)[index].empty()) {
            cairo_save(cr);
            cairo_scale(cr, scale, scale);
            cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_source_rgb(cr, 0, 0, 0);
            for (const Text& line : (*texts)[index]) {
                cairo_set_font_size(cr, line.size > 0 ? line.size : 1);
                cairo_move_to(cr, line.x, line.baseline);
                cairo_show_text(cr, line.utf8.c_str());
            }
            cairo_restore(cr);
        }
        // RGB24 is the same 32-bit word per pixel, so the page is read in place.
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(page)), CAIRO_FORMAT_RGB24, width, height, stride);
        cairo_save(cr);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_show_page(cr);
        cairo_surface_destroy(image);
        ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) {
        error = "printer: the PDF could not be made";
        pdf.clear();
    }
    return ok;
}

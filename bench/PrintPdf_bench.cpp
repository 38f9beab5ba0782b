// Printed pages to one PDF: the printer's way (each ended page kept, then
// the document's PDF) beside cairo's PDF surface alone on the same rasters,
// at 1, 10 and 100 pages of A4 at 150 dpi. Goal: ratio at most 1.1, linear.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "platform/RKSysPdfWriter.h"

namespace {

constexpr int32_t kWidth = 1240, kHeight = 1754, kDpi = 150;

std::vector<uint32_t> Raster(int seed)
{
    std::vector<uint32_t> page(size_t(kWidth) * kHeight, 0x00FFFFFFu);
    // Bands of colour and text-like speckle, so compression has work to do.
    for (int32_t y = 100; y < kHeight - 100; ++y)
        for (int32_t x = 100; x < kWidth - 100; ++x)
            if (((x / 7) ^ (y / 3) ^ seed) % 5 == 0)
                page[size_t(y) * kWidth + x] = 0x00102030u + uint32_t((x * 13 + y * 7 + seed) & 0xFF);
    return page;
}

cairo_status_t Sink(void* closure, const unsigned char*, unsigned int length)
{
    *static_cast<size_t*>(closure) += length;
    return CAIRO_STATUS_SUCCESS;
}

void BM_PagesToPdf(benchmark::State& state)
{
    const int pages = int(state.range(0));
    std::vector<std::vector<uint32_t>> rasters;
    for (int i = 0; i < 4; ++i)
        rasters.push_back(Raster(i));
    auto ours = [&] {
        // As the printer: each ended page is kept, then the document's PDF.
        std::vector<std::vector<uint32_t>> kept;
        std::vector<const uint32_t*> list;
        for (int i = 0; i < pages; ++i)
            kept.push_back(rasters[size_t(i) % rasters.size()]);
        for (const auto& p : kept)
            list.push_back(p.data());
        std::string pdf, error;
        RKSysPdfWriter::Write(pdf, list, kWidth, kHeight, kDpi, "Bench", error);
        benchmark::DoNotOptimize(pdf.data());
    };
    auto theirs = [&] {
        size_t bytes = 0;
        const double scale = 72.0 / kDpi;
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&Sink, &bytes, kWidth * scale, kHeight * scale);
        cairo_t* cr = cairo_create(surface);
        for (int i = 0; i < pages; ++i) {
            auto* data = reinterpret_cast<unsigned char*>(rasters[size_t(i) % rasters.size()].data());
            cairo_surface_t* image =
                cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, kWidth, kHeight, kWidth * 4);
            cairo_save(cr);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_show_page(cr);
            cairo_surface_destroy(image);
        }
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        benchmark::DoNotOptimize(bytes);
    };
    RKBench::CompareAlternating(state, ours, theirs, 1.1);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PagesToPdf)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

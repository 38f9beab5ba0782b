// A 1024x768 picture saved as the snapshot action saves it (PNG, and JPEG
// at quality 90) beside libpng and libjpeg writing the same pixels with the
// same settings (goal: at most 1.1); the file handling action copying 10,
// 100 and 1000 files by a wildcard beside std::filesystem::copy_file on
// each (goal: at most 1.2, linear). Prints the ratios after the runs.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXFileHandlingAction.h"
#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Publication/PLXPlayerChapter.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "RKBenchCompare.h"
#include "RKBenchSummaryReporter.h"
#include "imaging/RKJpegWriter.h"
#include "imaging/RKPngWriter.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"

namespace {

constexpr double kPictureGoal = 1.1;
constexpr double kCopyGoal = 1.2;
constexpr int kWidth = 1024, kHeight = 768;
std::map<std::string, double> g_ratios;

std::string Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/rkbench-snapshot-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// A page-like picture: gradients with some edges, bottom-up BGR rows.
RKPackedDIB& Picture()
{
    static RKPackedDIB dib;
    static const bool made = [] {
        if (!dib.Create(kWidth, kHeight, 24, nullptr))
            return false;
        auto* bits = static_cast<uint8_t*>(dib.GetBits());
        const int stride = (kWidth * 3 + 3) & ~3;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = bits + size_t(y) * stride + size_t(x) * 3;
                p[0] = uint8_t(x / 4);
                p[1] = uint8_t(y / 3);
                p[2] = uint8_t(((x / 32 + y / 32) & 1) ? 200 : 40);
            }
        return true;
    }();
    (void)made;
    return dib;
}

// The rows top-down as RGB, what the peers are handed.
const std::vector<uint8_t>& RgbRows()
{
    static const std::vector<uint8_t> rows = [] {
        RKPackedDIB& dib = Picture();
        const auto* bits = static_cast<const uint8_t*>(dib.GetBits());
        const int stride = (kWidth * 3 + 3) & ~3;
        std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = bits + size_t(kHeight - 1 - y) * stride + size_t(x) * 3;
                uint8_t* q = out.data() + (size_t(y) * kWidth + x) * 3;
                q[0] = p[2], q[1] = p[1], q[2] = p[0];
            }
        return out;
    }();
    return rows;
}

// The peer's PNG, with the writer's filters and compression.
void LibPng(const char* path)
{
    FILE* f = std::fopen(path, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_filter(png, 0, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_PAETH);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const std::vector<uint8_t>& rows = RgbRows();
        for (int y = 0; y < kHeight; ++y)
            png_write_row(png, const_cast<png_bytep>(rows.data() + size_t(y) * kWidth * 3));
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void LibJpeg(const char* path)
{
    FILE* f = std::fopen(path, "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::vector<uint8_t>& rows = RgbRows();
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.data() + size_t(cinfo.next_scanline) * kWidth * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

void BM_SnapshotPngBesideLibpng(benchmark::State& state)
{
    const std::string ours = Folder() + "/ours.png", peer = Folder() + "/peer.png";
    RKBench::Compare(
        state,
        [&] {
            RKPngWriter writer;
            writer.header = Picture().GetBitmapInfo();
            writer.bits = Picture().GetBits();
            benchmark::DoNotOptimize(writer.Write(ours.c_str(), nullptr));
        },
        [&] { LibPng(peer.c_str()); }, kPictureGoal);
    g_ratios["snapshot png"] = state.counters["ratio"];
}
BENCHMARK(BM_SnapshotPngBesideLibpng)->UseManualTime();

void BM_SnapshotJpegBesideLibjpeg(benchmark::State& state)
{
    const std::string ours = Folder() + "/ours.jpg", peer = Folder() + "/peer.jpg";
    RKBench::Compare(
        state,
        [&] {
            RKJpegWriter writer;
            benchmark::DoNotOptimize(writer.Write(Picture(), 90, ours.c_str()));
        },
        [&] { LibJpeg(peer.c_str()); }, kPictureGoal);
    g_ratios["snapshot jpeg"] = state.counters["ratio"];
}
BENCHMARK(BM_SnapshotJpegBesideLibjpeg)->UseManualTime();

// A page whose action copies; the bench's folder is the publication's, so
// no question is asked.
struct CopyPage {
    CopyPage()
    {
        auto* chapter = new PLXPlayerChapter(PLXObjectCode(0, 2, 1));
        pub.AddChild(chapter, nullptr);
        page = new PLXPlayerPage(PLXObjectCode(0, 4, 1));
        chapter->AddChild(page, nullptr);
        PLXFileAccess::SetPublicationFolder((Folder() + "/").c_str());
    }
    ~CopyPage() { page->ClearProperties(); }
    RKTestApp app;
    PLXPlayerPublication pub;
    PLXPlayerPage* page;
};

void BM_WildcardCopyBesideCopyFile(benchmark::State& state)
{
    const int n = int(state.range(0));
    static CopyPage page;
    const std::string from = Folder() + "/from" + std::to_string(n);
    std::filesystem::create_directories(from);
    const std::string block(4096, 'x');
    for (int i = 0; i < n; ++i)
        if (FILE* f = std::fopen((from + "/f" + std::to_string(i) + ".dat").c_str(), "wb")) {
            std::fwrite(block.data(), 1, block.size(), f);
            std::fclose(f);
        }
    const std::string ours = Folder() + "/ours" + std::to_string(n) + "/";
    const std::string peer = Folder() + "/peer" + std::to_string(n);
    PLXFileHandlingAction copy;
    copy.SetOperation(PLXFileHandlingAction::kCopy);
    copy.SetFirstText((from + "/*.dat").c_str());
    copy.SetDestination(ours.c_str());
    copy.SetFlag(true);
    copy.Attach(page.page);
    RKBench::Compare(
        state, [&] { copy.Execute(nullptr, 0); },
        [&] {
            std::filesystem::create_directories(peer);
            for (const auto& entry : std::filesystem::directory_iterator(from))
                if (entry.path().extension() == ".dat")
                    std::filesystem::copy_file(entry.path(), peer / entry.path().filename(),
                                               std::filesystem::copy_options::overwrite_existing);
        },
        kCopyGoal);
    copy.Detach(page.page);
    g_ratios["copy/" + std::to_string(n)] = state.counters["ratio"];
}
BENCHMARK(BM_WildcardCopyBesideCopyFile)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, ratio] : g_ratios)
        std::printf("%-16s ours / peer %.2f (goal <= %.1f)\n", name.c_str(), ratio,
                    name.rfind("copy", 0) == 0 ? kCopyGoal : kPictureGoal);
    const std::string base = "BM_WildcardCopyBesideCopyFile/";
    if (reporter.times.count(base + "10"))
        for (int k : {1, 10, 100})
            if (reporter.times.count(base + std::to_string(10 * k)))
                std::printf("copy %5d files: time per file to the first %.2f (linear: about 1 or below)\n", 10 * k,
                            reporter.times[base + std::to_string(10 * k)] / k / reporter.times[base + "10"]);
    std::filesystem::remove_all(Folder());
    benchmark::Shutdown();
    return 0;
}

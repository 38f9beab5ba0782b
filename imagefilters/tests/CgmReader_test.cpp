// The CGM reader on files a Python writer made element by element: the
// records the recording context holds equal the writer's own model of each
// picture, refused and damaged files give their codes and leave nothing, the
// raster has the size rules' dimensions and the model's colours inside each
// filled shape, and the angle and mapping helpers on their worked values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

#include "imagefilters/CgmReader.h"
#include "imagefilters/ImageFilters.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysMetaFile.h"
#include "platform/RKSysMetaFileHandle.h"
#include "testsupport/RKTestScreenMode.h"

namespace CgmReaderTest {

using ImageFilterTest::CopyDib;
using ImageFilterTest::Fixture;
using ImageFilterTest::NothingLeft;
using ImageFilterTest::ProgressRecorder;
using ImageFilterTest::ReadFile;

struct Case {
    std::string name;
    int code = 0;
    int width = 0;
    int height = 0;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    std::ifstream in(Fixture("cgm/cases.txt"));
    Case c;
    while (in >> c.name >> c.code >> c.width >> c.height)
        cases.push_back(c);
    return cases;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The metafile's records as the writer's model spells them: state records
// by name, drawing records with the pen, brush and font they are drawn with.
class RecordText {
public:
    std::vector<std::string> Describe(RKSysHMETAFILE handle)
    {
        auto metafile = RKSysGetMetaFile(handle);
        if (!metafile)
            return {};
        RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
        metafile->Enumerate(dc, [this](RKSysDC*, RKSysMetaHandleTable*, const uint8_t* record, size_t size) {
            std::vector<int16_t> p((size - 6) / 2);
            uint16_t function;
            std::memcpy(&function, record + 4, 2);
            if (!p.empty())
                std::memcpy(p.data(), record + 6, p.size() * 2);
            Record(function, p, record + 6, size - 6);
            return true;
        });
        RKSysDC::DeleteDC(dc);
        return m_lines;
    }

private:
    struct Object {
        int kind = 0; // 1 pen, 2 brush, 3 font
        std::string text;
    };

    static uint32_t Colour(const std::vector<int16_t>& p, size_t at)
    {
        return uint16_t(p[at]) | (uint32_t(uint16_t(p[at + 1])) << 16);
    }
    static std::string Hex(uint32_t v)
    {
        char b[16];
        std::snprintf(b, sizeof b, "%08x", v);
        return b;
    }
    std::string Points(const std::vector<int16_t>& p, size_t at, size_t n) const
    {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += (i ? " " : "") + std::to_string(p[at + 2 * i]) + "," + std::to_string(p[at + 2 * i + 1]);
        return s;
    }
    std::string Box(const std::vector<int16_t>& p, size_t at) const // bottom, right, top, left
    {
        return std::to_string(p[at + 3]) + "," + std::to_string(p[at + 2]) + "," + std::to_string(p[at + 1]) + "," +
               std::to_string(p[at]);
    }
    void Create(int kind, std::string text)
    {
        size_t slot = 0;
        while (slot < m_table.size() && m_table[slot].kind != 0)
            ++slot;
        if (slot == m_table.size())
            m_table.emplace_back();
        m_table[slot] = Object{kind, std::move(text)};
    }
    void Record(uint16_t function, const std::vector<int16_t>& p, const uint8_t* bytes, size_t length)
    {
        const std::string pen = "pen=" + m_selected[1], brush = "brush=" + m_selected[2];
        switch (function) {
        case 0x0103: m_lines.push_back("mapmode " + std::to_string(p[0])); break;
        case 0x0102: m_lines.push_back("bkmode " + std::to_string(p[0])); break;
        case 0x020B: m_lines.push_back("windoworg " + std::to_string(p[1]) + " " + std::to_string(p[0])); break;
        case 0x020C: m_lines.push_back("windowext " + std::to_string(p[1]) + " " + std::to_string(p[0])); break;
        case 0x001E: m_lines.push_back("savedc"); break;
        case 0x0127: m_lines.push_back("restoredc " + std::to_string(p[0])); break;
        case 0x0416:
            m_lines.push_back("clip " + std::to_string(p[3]) + " " + std::to_string(p[2]) + " " + std::to_string(p[1]) +
                              " " + std::to_string(p[0]));
            break;
        case 0x0209: m_lines.push_back("textcolor " + Hex(Colour(p, 0))); break;
        case 0x012E: m_lines.push_back("textalign " + std::to_string(uint16_t(p[0]))); break;
        case 0x0108: m_lines.push_back("charextra " + std::to_string(p[0])); break;
        case 0x02FA:
            Create(1, std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + Hex(Colour(p, 3)));
            break;
        case 0x02FC:
            Create(2, std::to_string(p[0]) + "," + Hex(Colour(p, 1)) + "," + std::to_string(p[3]));
            break;
        case 0x02FB: {
            std::string face(reinterpret_cast<const char*>(bytes + 18), length > 18 ? length - 18 : 0);
            face = face.substr(0, face.find('\0'));
            Create(3, std::to_string(p[0]) + "," + std::to_string(p[2]) + "," + std::to_string(p[4]) + "," +
                          std::to_string(p[5] & 0xFF) + "," + face);
            break;
        }
        case 0x012D:
            if (size_t(uint16_t(p[0])) < m_table.size() && m_table[uint16_t(p[0])].kind != 0)
                m_selected[m_table[uint16_t(p[0])].kind] = m_table[uint16_t(p[0])].text;
            break;
        case 0x01F0:
            if (size_t(uint16_t(p[0])) < m_table.size())
                m_table[uint16_t(p[0])] = Object{};
            break;
        case 0x0325: m_lines.push_back("polyline " + pen + " " + Points(p, 1, size_t(p[0]))); break;
        case 0x0324: m_lines.push_back("polygon " + pen + " " + brush + " " + Points(p, 1, size_t(p[0]))); break;
        case 0x0538: {
            size_t polygons = size_t(p[0]), total = 0;
            std::string counts;
            for (size_t i = 0; i < polygons; ++i) {
                counts += (i ? "," : "") + std::to_string(p[1 + i]);
                total += size_t(p[1 + i]);
            }
            m_lines.push_back("polypolygon " + pen + " " + brush + " counts=" + counts + " " +
                              Points(p, 1 + polygons, total));
            break;
        }
        case 0x041B: m_lines.push_back("rectangle " + pen + " " + brush + " " + Box(p, 0)); break;
        case 0x0418: m_lines.push_back("ellipse " + pen + " " + brush + " " + Box(p, 0)); break;
        case 0x0817:
        case 0x081A:
        case 0x0830: {
            std::string rays = std::to_string(p[3]) + "," + std::to_string(p[2]) + " " + std::to_string(p[1]) + "," +
                               std::to_string(p[0]);
            if (function == 0x0817)
                m_lines.push_back("arc " + pen + " " + Box(p, 4) + " " + rays);
            else
                m_lines.push_back((function == 0x081A ? "pie " : "chord ") + pen + " " + brush + " " + Box(p, 4) + " " +
                                  rays);
            break;
        }
        case 0x0521: {
            size_t count = size_t(p[0]);
            std::string hex;
            for (size_t i = 0; i < count; ++i) {
                char b[3];
                std::snprintf(b, sizeof b, "%02x", bytes[2 + i]);
                hex += b;
            }
            size_t after = 1 + (count + 1) / 2;
            m_lines.push_back("textout font=" + m_selected[3] + " " + std::to_string(p[after + 1]) + "," +
                              std::to_string(p[after]) + " " + hex);
            break;
        }
        default: break;
        }
    }

    std::vector<Object> m_table;
    std::map<int, std::string> m_selected;
    std::vector<std::string> m_lines;
};

TEST(CgmReader, RecordsWhatTheWritersModelExpects)
{
    RKTestScreenMode screen("800x600x32");
    std::vector<Case> cases = Cases();
    ASSERT_GT(cases.size(), 10u) << "no CGM fixtures";
    for (const Case& c : cases) {
        if (c.code != 0)
            continue;
        SCOPED_TRACE(c.name);
        FilterParams params{};
        params.signature = kFilterSignature;
        std::string path = Fixture("cgm/" + c.name + ".cgm");
        std::snprintf(params.fileName, sizeof params.fileName, "%s", path.c_str());
        RKSysHMETAFILE metafile = nullptr;
        int32_t width = -1, height = -1;
        ASSERT_EQ(CgmRecordFile(&params, &metafile, &width, &height), 0);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        std::vector<std::string> got = RecordText().Describe(metafile);
        RKSysDeleteMetaFile(metafile);
        std::vector<std::string> want = Lines(ReadFile(Fixture("cgm/" + c.name + ".expected")));
        for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
            ASSERT_EQ(i < got.size() ? got[i] : "(none)", i < want.size() ? want[i] : "(none)") << "record line " << i;
        }
    }
}

TEST(CgmReader, RefusedAndDamagedFilesGiveTheirCodesAndLeaveNothing)
{
    RKTestScreenMode screen("800x600x32");
    int refused = 0;
    for (const Case& c : Cases()) {
        if (c.code == 0)
            continue;
        SCOPED_TRACE(c.name);
        NothingLeft nothing;
        RKSysHGLOBAL dib = reinterpret_cast<RKSysHGLOBAL>(0x1);
        EXPECT_EQ(FilterImportCgm(nullptr, 0, Fixture("cgm/" + c.name + ".cgm").c_str(), &dib), c.code);
        EXPECT_EQ(dib, reinterpret_cast<RKSysHGLOBAL>(0x1));
        nothing.Check();
        ++refused;
    }
    EXPECT_GE(refused, 6);

    NothingLeft nothing;
    RKSysHGLOBAL dib = nullptr;
    EXPECT_EQ(FilterImportCgm(nullptr, 0, "/nonexistent/picture.cgm", &dib), 201);
    std::string empty = testing::TempDir() + "cgm_empty.cgm";
    ImageFilterTest::WriteFile(empty, "");
    EXPECT_EQ(FilterImportCgm(nullptr, 0, empty.c_str(), &dib), 202);
    EXPECT_EQ(FilterImportCgm(nullptr, 0, empty.c_str(), nullptr), 101);
    EXPECT_EQ(dib, nullptr);
    nothing.Check();
}

TEST(CgmReader, RasterSizesAndColoursInsideTheShapes)
{
    RKTestScreenMode screen("800x600x32");
    for (const Case& c : Cases()) {
        if (c.code != 0)
            continue;
        SCOPED_TRACE(c.name);
        RKSysHGLOBAL dib = nullptr;
        ASSERT_EQ(FilterImportCgm(nullptr, 0, Fixture("cgm/" + c.name + ".cgm").c_str(), &dib), 0);
        ImageFilterTest::Dib bitmap = CopyDib(dib);
        RKSysGlobalFree(dib);
        // No extent, or a flat one: the rasteriser's own 100 x 100.
        EXPECT_EQ(bitmap.header.biWidth, c.width > 0 && c.height > 0 ? c.width : 100);
        EXPECT_EQ(std::abs(bitmap.header.biHeight), c.width > 0 && c.height > 0 ? c.height : 100);
        EXPECT_EQ(bitmap.header.biBitCount, 24);
        if (c.name == "empty") {
            bool white = true;
            for (uint8_t b : bitmap.bits)
                white = white && b == 255;
            EXPECT_TRUE(white);
        }
    }

    RKSysHGLOBAL dib = nullptr;
    ASSERT_EQ(FilterImportCgm(nullptr, 0, Fixture("cgm/raster.cgm").c_str(), &dib), 0);
    ImageFilterTest::Dib bitmap = CopyDib(dib);
    RKSysGlobalFree(dib);
    const int32_t width = bitmap.header.biWidth, height = std::abs(bitmap.header.biHeight);
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::ifstream in(Fixture("cgm/samples.txt"));
    int x, y, r, g, b, samples = 0;
    while (in >> x >> y >> r >> g >> b) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        ASSERT_TRUE(x >= 0 && x < width && y >= 0 && y < height);
        size_t row = bitmap.header.biHeight > 0 ? size_t(height - 1 - y) : size_t(y);
        const uint8_t* px = bitmap.bits.data() + row * stride + size_t(x) * 3;
        EXPECT_EQ(int(px[2]), r);
        EXPECT_EQ(int(px[1]), g);
        EXPECT_EQ(int(px[0]), b);
        ++samples;
    }
    EXPECT_EQ(samples, 6);
}

TEST(CgmReader, ProgressRunsToTheEndAndAStopCancels)
{
    RKTestScreenMode screen("800x600x32");
    const std::string path = Fixture("cgm/fills.cgm");
    {
        ProgressRecorder progress;
        RKSysHGLOBAL dib = nullptr;
        ASSERT_EQ(FilterImportCgm(ProgressRecorder::Callback, progress.userData, path.c_str(), &dib), 0);
        RKSysGlobalFree(dib);
        ASSERT_GE(progress.done.size(), 3u);
        EXPECT_EQ(progress.done.front(), 0);
        EXPECT_EQ(progress.done.back(), 100);
        for (size_t i = 1; i < progress.done.size(); ++i)
            EXPECT_LE(progress.done[i - 1], progress.done[i]);
        EXPECT_FALSE(progress.badUserData);
    }
    NothingLeft nothing;
    ProgressRecorder progress;
    progress.stopAtCall = 3;
    RKSysHGLOBAL dib = nullptr;
    EXPECT_EQ(FilterImportCgm(ProgressRecorder::Callback, progress.userData, path.c_str(), &dib), 100);
    EXPECT_EQ(dib, nullptr);
    EXPECT_EQ(progress.done.size(), 4u); // no 100 % report after a stop
    nothing.Check();
}

TEST(CgmReader, AnglesAndTheMapping)
{
    struct {
        int32_t x, y, degrees;
    } vectors[] = {{1, 0, 0}, {0, 1, 270}, {-1, 0, 180}, {0, -1, 90}, {1, 1, 315}, {-5, -5, 135}, {0, 0, 270}};
    for (const auto& v : vectors)
        EXPECT_EQ(CgmAngleOfVector(v.x, v.y), v.degrees) << v.x << "," << v.y;
    struct {
        double dx, dy;
        int32_t degrees;
    } segments[] = {{0, -1, 0}, {1, 0, 90}, {0, 1, 180}, {-1, 0, 270}, {1, -1, 45}, {-1, -1, 315}};
    for (const auto& s : segments)
        EXPECT_EQ(CgmAngleOfSegment(0, 0, s.dx, s.dy), s.degrees) << s.dx << "," << s.dy;

    CgmState state;
    CgmInitState(state);
    state.vdc[1] = -8191;
    state.vdc[3] = 8191;
    state.scale = 32767.0f / 60000.0f;
    RKSysPoint p = CgmToLogical(state, -30000, -15000);
    EXPECT_EQ(p.x, -16383);
    EXPECT_EQ(p.y, 8191);
    state.vdc[1] = 100;
    state.vdc[3] = 500;
    state.scale = 1.0f;
    p = CgmToLogical(state, 40, 100);
    EXPECT_EQ(p.y, 500);

    // Degenerate and oversized ellipses build no outline.
    std::vector<RKSysPoint> points;
    EXPECT_EQ(CgmEllipsePoints({0, 0}, {0, 0}, {0, 10}, {}, {}, 0, &points), 101);
    EXPECT_EQ(CgmEllipsePoints({0, 0}, {10, 10}, {0, 0}, {}, {}, 0, &points), 101);
    ASSERT_EQ(CgmEllipsePoints({0, 0}, {30, 40}, {-8, 6}, {}, {}, 0, &points), 0);
    EXPECT_EQ(points.size() % 4, 0u);
    EXPECT_GT(points.front().y, 0); // starts below the centre
    ASSERT_EQ(CgmEllipsePoints({0, 0}, {30, 40}, {-8, 6}, {1, 0}, {0, 1}, 2, &points), 0);
    EXPECT_EQ(points.front().x, 0); // a pie starts at the centre
    EXPECT_EQ(points.front().y, 0);
}

// The recorded metafile as a placeable WMF file whose bounds are the window.
std::string WmfFile(RKSysHMETAFILE handle, int16_t width, int16_t height)
{
    auto metafile = RKSysGetMetaFile(handle);
    std::string records;
    uint32_t maxRecord = 0;
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    metafile->Enumerate(dc, [&](RKSysDC*, RKSysMetaHandleTable*, const uint8_t* record, size_t size) {
        std::string copy(reinterpret_cast<const char*>(record), size);
        uint16_t function;
        std::memcpy(&function, record + 4, 2);
        if (function == 0x041B) { // GDI orders a rectangle's corners; libwmf draws nothing for bottom above top
            int16_t box[4];
            std::memcpy(box, record + 6, 8);
            if (box[0] < box[2])
                std::swap(box[0], box[2]);
            if (box[1] < box[3])
                std::swap(box[1], box[3]);
            std::memcpy(copy.data() + 6, box, 8);
        }
        records += copy;
        maxRecord = std::max(maxRecord, uint32_t(size / 2));
        return true;
    });
    RKSysDC::DeleteDC(dc);
    const uint16_t end[3] = {3, 0, 0};
    records.append(reinterpret_cast<const char*>(end), 6);
    std::vector<uint16_t> head = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(width), uint16_t(height), 1000, 0, 0};
    uint16_t sum = 0;
    for (uint16_t w : head)
        sum ^= w;
    head.push_back(sum);
    uint32_t words = uint32_t(9 + records.size() / 2);
    std::vector<uint16_t> meta = {1, 9, 0x0300, uint16_t(words), uint16_t(words >> 16), metafile->GetObjectCount(),
                                  uint16_t(maxRecord), uint16_t(maxRecord >> 16), 0};
    std::string out(reinterpret_cast<const char*>(head.data()), head.size() * 2);
    out.append(reinterpret_cast<const char*>(meta.data()), meta.size() * 2);
    return out + records;
}

// libwmf draws the same records of straight-edged shapes (its gd renderer
// fills no ellipses, so those are checked by the samples above): away from shape edges (pixels whose whole
// 5 x 5 neighbourhood is one colour in both pictures) the colours agree.
TEST(CgmReader, RasterAgreesWithLibwmfAwayFromEdges)
{
    RKTestScreenMode screen("800x600x32");
    if (ImageFilterTest::RunCommand("command -v wmf2gd").empty())
        GTEST_FAIL() << "wmf2gd (libwmf-bin) is not installed";
    FilterParams params{};
    params.signature = kFilterSignature;
    std::snprintf(params.fileName, sizeof params.fileName, "%s", Fixture("cgm/straight.cgm").c_str());
    RKSysHMETAFILE metafile = nullptr;
    int32_t width = 0, height = 0;
    ASSERT_EQ(CgmRecordFile(&params, &metafile, &width, &height), 0);
    const std::string wmf = testing::TempDir() + "cgm_straight.wmf", png = testing::TempDir() + "cgm_straight.png";
    ImageFilterTest::WriteFile(wmf, WmfFile(metafile, 1000, 500));
    RKSysDeleteMetaFile(metafile);
    std::remove(png.c_str());
    ImageFilterTest::RunCommand("wmf2gd --maxwidth=" + std::to_string(width) + " --maxheight=" + std::to_string(height) +
                                " --maxsize -o " + ImageFilterTest::Quoted(png) + " " + ImageFilterTest::Quoted(wmf) +
                                " 2>&1");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str())) << "wmf2gd made no picture";
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> theirs(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, theirs.data(), 0, nullptr));
    ASSERT_EQ(int32_t(image.width), width);
    ASSERT_EQ(int32_t(image.height), height);

    RKSysHGLOBAL dib = nullptr;
    ASSERT_EQ(FilterImportCgm(nullptr, 0, Fixture("cgm/straight.cgm").c_str(), &dib), 0);
    ImageFilterTest::Dib ours = CopyDib(dib);
    RKSysGlobalFree(dib);
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    auto mine = [&](int x, int y, int c) {
        size_t row = ours.header.biHeight > 0 ? size_t(height - 1 - y) : size_t(y);
        return int(ours.bits[row * stride + size_t(x) * 3 + size_t(2 - c)]);
    };
    auto libwmf = [&](int x, int y, int c) { return int(theirs[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]); };
    auto flat = [&](auto&& at, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                for (int c = 0; c < 3; ++c)
                    if (at(x + dx, y + dy, c) != at(x, y, c))
                        return false;
        return true;
    };
    int compared = 0, differing = 0;
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x) {
            if (!flat(mine, x, y) || !flat(libwmf, x, y))
                continue;
            ++compared;
            for (int c = 0; c < 3; ++c)
                if (std::abs(mine(x, y, c) - libwmf(x, y, c)) > 2) {
                    ++differing;
                    break;
                }
        }
    EXPECT_GT(compared, width * height / 2);
    EXPECT_EQ(differing, 0) << "of " << compared << " flat pixels";
}

} // namespace CgmReaderTest

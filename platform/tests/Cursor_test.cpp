#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "DisplayTestSupport.h"
#include "platform/RKSysCursorFile.h"
#include "platform/RKSysFrameWriter.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body)
{
    out.insert(out.end(), id, id + 4);
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
}

// A small RIFF "ACON" writer: header, rates, sequence, frames.
std::vector<uint8_t> MakeAni(const std::vector<std::vector<uint8_t>>& frames, const std::vector<uint32_t>& seq, uint32_t flags = 1)
{
    std::vector<uint8_t> anih;
    uint32_t steps = static_cast<uint32_t>(seq.empty() ? frames.size() : seq.size());
    for (uint32_t v : {36u, static_cast<uint32_t>(frames.size()), steps, 0u, 0u, 0u, 0u, 6u, flags})
        Put32(anih, v);
    std::vector<uint8_t> form{'A', 'C', 'O', 'N'};
    Chunk(form, "anih", anih);
    if (!seq.empty()) {
        std::vector<uint8_t> s, r;
        for (uint32_t f : seq) {
            Put32(s, f);
            Put32(r, 10);
        }
        Chunk(form, "rate", r);
        Chunk(form, "seq ", s);
    }
    std::vector<uint8_t> list{'f', 'r', 'a', 'm'};
    for (const auto& f : frames)
        Chunk(list, "icon", f);
    Chunk(form, "LIST", list);
    std::vector<uint8_t> out;
    Chunk(out, "RIFF", form);
    return out;
}

struct CursorFiles : ::testing::Test {
    void SetUp() override
    {
        if (std::system("icotool --version > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "icotool (icoutils) is not installed";
        // A 16x8 picture: blue with one white pixel at (1, 2).
        std::vector<uint32_t> pixels(16 * 8, 0x000080FFu);
        pixels[2 * 16 + 1] = 0x00FFFFFFu;
        std::string error;
        ASSERT_TRUE(RKSysFrameWriter::WritePng(dir.Path() + "/in.png", pixels.data(), 16, 8, 64, error)) << error;
    }
    std::vector<uint8_t> Icotool(const std::string& options)
    {
        std::string out = dir.Path() + "/out.cur";
        std::string command = "icotool -c --cursor --hotspot-x=5 --hotspot-y=6 " + options + " -o " + out + " " + dir.Path() + "/in.png";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadAll(out);
    }
    RKTestTempDir dir;
};

TEST_F(CursorFiles, EveryDepthIcotoolWritesReadsTheSame)
{
    for (std::string depth : std::vector<std::string>{"-b 32", "-b 8", "-b 4", "-b 1", "--raw=" + dir.Path() + "/in.png"}) {
        SCOPED_TRACE(depth);
        std::vector<uint8_t> bytes = Icotool(depth);
        RKSysCursorImage image;
        std::string error;
        ASSERT_TRUE(RKSysCursorFile::ReadCursor(bytes.data(), bytes.size(), image, error)) << error;
        EXPECT_EQ(image.width, 16);
        EXPECT_EQ(image.height, 8);
        if (depth.find("raw") == std::string::npos) {
            EXPECT_EQ(image.hotX, 5);
            EXPECT_EQ(image.hotY, 6);
        }
        EXPECT_EQ(image.argb[0], 0xFF0080FFu);
        EXPECT_EQ(image.argb[2 * 16 + 1], 0xFFFFFFFFu);
    }
}

TEST(CursorSteps, FramesFollowTheRatesOnTheClock)
{
    auto cursor = std::make_shared<RKSysCursor>();
    cursor->animation.frames.resize(3);
    // 100 ms, 200 ms, a rate of 0 (1 ms), 50 ms: a round of 351 ms.
    cursor->animation.sequence = {0, 1, 0, 2};
    cursor->animation.rates = {6, 12, 0, 3};
    RKSysCursorStepper steps;
    ASSERT_TRUE(steps.Start(cursor, 1000));
    EXPECT_EQ(steps.GetNextStepTime(), 1100u);
    const struct {
        uint64_t time;
        size_t frame;
        size_t step;
    } at[] = {
        {1000, 0, 0}, {1099, 0, 0}, {1100, 1, 1}, {1299, 1, 1}, {1300, 0, 2}, {1301, 2, 3}, {1350, 2, 3},
        {1351, 0, 0}, {1451, 1, 1},
        // A jump of the clock by many rounds lands where the rates say.
        {1000 + 351 * 1000 + 150, 1, 1}, {1000 + 351 * 1000 + 301, 2, 3},
    };
    for (const auto& c : at) {
        steps.Advance(c.time);
        EXPECT_EQ(steps.GetFrame(), c.frame) << c.time;
        EXPECT_EQ(steps.GetStep(), c.step) << c.time;
    }
    // One step (or none) does not animate.
    auto still = std::make_shared<RKSysCursor>();
    still->animation.frames.resize(1);
    still->animation.sequence = {0};
    still->animation.rates = {0};
    EXPECT_FALSE(steps.Start(still, 0));
    EXPECT_EQ(steps.GetNextStepTime(), UINT64_MAX);
    EXPECT_FALSE(steps.Advance(100000));
    EXPECT_FALSE(steps.Start(nullptr, 0));
}

TEST_F(CursorFiles, AnimatedCursorsStepOnTheHeadlessScreen)
{
    RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
    ASSERT_NE(backend, nullptr) << "tests run headless";
    std::vector<uint8_t> frame = Icotool("-b 32");
    std::vector<uint8_t> ani = MakeAni({frame, frame}, {1, 0, 1}); // each step 10/60 s: 166 ms
    RKSysHCURSOR h = RKSysLoadCursorFromMemory(ani.data(), ani.size());
    ASSERT_NE(h, 0u);
    RKSysUseVirtualClock(true, 5000);
    RKSysSetCursor(h);
    EXPECT_EQ(backend->GetShownCursorFrame(), 1u);
    RKSysAdvanceVirtualClock(166);
    EXPECT_EQ(backend->GetShownCursorFrame(), 0u);
    RKSysAdvanceVirtualClock(34);
    RKSysSetCursor(h); // set again, as every mouse move does: it keeps its step
    EXPECT_EQ(backend->GetShownCursorFrame(), 0u);
    RKSysAdvanceVirtualClock(132);
    EXPECT_EQ(backend->GetShownCursorFrame(), 1u);
    RKSysAdvanceVirtualClock(166 * 2);
    EXPECT_EQ(backend->GetShownCursorFrame(), 0u) << "round again: step 0 frame 1, step 1 frame 0";
    RKSysSetCursor(RKSysLoadCursor(RK_IDC_ARROW));
    EXPECT_EQ(backend->GetShownCursorFrame(), 0u);
    RKSysUseVirtualClock(false);
    RKSysDestroyCursor(h);
}

TEST_F(CursorFiles, AnimatedCursorsAndTheirChecks)
{
    std::vector<uint8_t> frame = Icotool("-b 32");
    std::vector<uint8_t> ani = MakeAni({frame, frame}, {1, 0, 1});
    RKSysCursorAnimation a;
    std::string error;
    ASSERT_TRUE(RKSysCursorFile::Read(ani.data(), ani.size(), a, error)) << error;
    EXPECT_EQ(a.frames.size(), 2u);
    EXPECT_EQ(a.sequence, (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(a.rates, (std::vector<uint32_t>{10, 10, 10}));
    RKSysHCURSOR h = RKSysLoadCursorFromMemory(ani.data(), ani.size());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(RKSysGetCursorData(h)->animation.frames.size(), 2u);

    struct {
        std::vector<uint8_t> bytes;
        const char* why;
    } bad[] = {
        {MakeAni({frame}, {3}), "sequence names a missing frame"},
        {MakeAni({frame, frame}, {}, 0), "raw frames"},
        {std::vector<uint8_t>(ani.begin(), ani.end() - 40), "runs past the end"},
        {std::vector<uint8_t>(frame.begin(), frame.begin() + 30), "outside the file"},
        {std::vector<uint8_t>{0, 0, 2, 0, 0, 0}, "directory damaged"},
        {std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C', 'O', 'N'}, "header missing"},
    };
    for (const auto& b : bad) {
        std::string why;
        EXPECT_FALSE(RKSysCursorFile::Read(b.bytes.data(), b.bytes.size(), a, why)) << b.why;
        EXPECT_NE(why.find(b.why), std::string::npos) << why;
    }
}

using Cursors = DisplayFixture;

TEST_F(Cursors, SystemProgramAndCountedDisplay)
{
    RKSysHCURSOR arrow = RKSysLoadCursor(RK_IDC_ARROW);
    EXPECT_NE(arrow, 0u);
    EXPECT_EQ(RKSysLoadCursor(RK_IDC_ARROW), arrow);
    EXPECT_EQ(RKSysLoadCursor(0x1234), 0u);
    EXPECT_FALSE(RKSysDestroyCursor(arrow)) << "system cursors are shared";
    uint32_t pixels[4] = {0xFF000000u, 0, 0, 0xFFFFFFFFu};
    RKSysHCURSOR own = RKSysCreateCursor(pixels, 2, 2, 1, 1);
    ASSERT_NE(own, 0u);
    EXPECT_TRUE(RKSysRegisterProgramCursor(130, own));
    EXPECT_EQ(RKSysLoadProgramCursor(130), own);
    RKSysSetCursor(own);
    EXPECT_EQ(backend->GetShownCursor(), own);
    EXPECT_EQ(RKSysShowCursor(false), -1);
    EXPECT_FALSE(backend->IsCursorVisible());
    EXPECT_EQ(RKSysShowCursor(false), -2);
    EXPECT_EQ(RKSysShowCursor(true), -1);
    EXPECT_FALSE(backend->IsCursorVisible()) << "shown again only at 0";
    EXPECT_EQ(RKSysShowCursor(true), 0);
    EXPECT_TRUE(backend->IsCursorVisible());
    // The class cursor comes through WM_SETCURSOR in the client area.
    RKSysWndClass wc;
    wc.className = "RKCursorTest";
    wc.proc = RKSysDefWindowProc;
    wc.cursor = RKSysLoadCursor(RK_IDC_HAND);
    RKSysRegisterClass(wc);
    RKSysHWND h = RKSysCreateWindowEx(0, "RKCursorTest", "", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 50, 50, 0, 0);
    ASSERT_NE(h, 0u);
    RKSysInput::MouseMove(10, 10);
    EXPECT_EQ(backend->GetShownCursor(), wc.cursor);
    EXPECT_TRUE(RKSysDestroyCursor(own));
}

} // namespace

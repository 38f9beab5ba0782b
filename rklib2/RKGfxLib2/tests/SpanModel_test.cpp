// Nearest-texel, one-to-one and bilinear routines against the independent model's case file: random
// spans over odd widths, unaligned starts, zero runs, clamps and bottom-up
// textures, byte for byte on every processor path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"

namespace {

int Nibble(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::vector<uint8_t> FromHex(const std::string& s)
{
    std::vector<uint8_t> out;
    if (s == "-")
        return out;
    out.reserve(s.size() / 2);
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(uint8_t(Nibble(s[i]) << 4 | Nibble(s[i + 1])));
    return out;
}

float FromBits(const std::string& s)
{
    uint32_t bits = uint32_t(std::stoul(s, nullptr, 16));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

struct ModelCase {
    int depth = 0, kind = 0, family = 0, transparency = 0;
    int texOrigin = 0, pitch = 0, alphaOrigin = 0, alphaPitch = 0, destOffset = 0;
    std::vector<uint8_t> tex, alpha, dest, destAlpha, cov;
    RKRect clamp;
    std::vector<RKGfxSpan> spans;
    int originX = 0;
    float u0 = 0, v0 = 0, du = 0, dv = 0;
    std::vector<uint8_t> expectDest[4], expectAlpha[4];
};

bool ReadCase(std::istream& in, ModelCase& c)
{
    std::string line, word;
    if (!std::getline(in, line))
        return false;
    std::istringstream head(line);
    head >> word >> c.depth >> c.kind >> c.family >> c.transparency;
    if (word != "case")
        return false;
    auto next = [&](const char* tag) {
        std::getline(in, line);
        std::istringstream* s = new std::istringstream(line);
        *s >> word;
        EXPECT_EQ(word, tag);
        return std::unique_ptr<std::istringstream>(s);
    };
    std::string hex, hex2;
    auto t = next("tex");
    *t >> c.texOrigin >> c.pitch >> hex;
    c.tex = FromHex(hex);
    auto a = next("alpha");
    *a >> c.alphaOrigin >> c.alphaPitch >> hex;
    c.alpha = FromHex(hex);
    auto cl = next("clamp");
    *cl >> c.clamp.left >> c.clamp.top >> c.clamp.right >> c.clamp.bottom;
    auto d = next("dest");
    *d >> c.destOffset >> hex >> hex2;
    c.dest = FromHex(hex);
    c.destAlpha = FromHex(hex2);
    auto cv = next("cov");
    *cv >> hex;
    c.cov = FromHex(hex);
    auto sp = next("spans");
    int n = 0;
    *sp >> n;
    c.spans.resize(size_t(n));
    for (RKGfxSpan& s : c.spans)
        *sp >> s.x0 >> s.x1 >> s.kind;
    auto co = next("coords");
    std::string bu, bv, bdu, bdv;
    *co >> c.originX >> bu >> bv >> bdu >> bdv;
    c.u0 = FromBits(bu);
    c.v0 = FromBits(bv);
    c.du = FromBits(bdu);
    c.dv = FromBits(bdv);
    for (int p = 0; p < 4; ++p) {
        auto e = next("expect");
        int path = 0;
        *e >> path >> hex >> hex2;
        c.expectDest[path] = FromHex(hex);
        c.expectAlpha[path] = FromHex(hex2);
    }
    return true;
}

TEST(SpanModel, EveryPathMatchesTheModel)
{
    const char* file = std::getenv("RK_SPANMODEL_CASES");
    if (!file)
        GTEST_SKIP() << "run through CTest, which writes the model's cases";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    int only = -1;
    if (const char* p = std::getenv("RK_SPAN_PATH"))
        only = std::atoi(p);
    int cases = 0;
    ModelCase c;
    while (ReadCase(in, c)) {
        ++cases;
        const int bpp = c.depth == 15 || c.depth == 16 ? 2 : c.depth / 8;
        for (int path = 0; path < 4; ++path) {
            if (only >= 0 && path != only)
                continue;
            // Families 4 and 5: the bilinear members, opaque and translucent,
            // by the name of each path.
            RKGfxSpanRoutine r = c.family < 4 ? RKTextureSpans::Routine(path, c.family, c.kind, c.depth)
                                              : RKTextureSpans::BilinearMember(path, c.family == 5, c.kind, c.depth);
            ASSERT_NE(r, nullptr);
            std::vector<uint8_t> dest = c.dest, destAlpha = c.destAlpha, tex = c.tex, alpha = c.alpha,
                                 cov = c.cov;
            RKGfxSpanContext ctx{};
            ctx.clamp = c.clamp;
            ctx.transparency = uint8_t(c.transparency);
                ctx.originX = c.originX;
            ctx.destRow = dest.data() + size_t(c.destOffset) * bpp;
            ctx.destAlphaRow = destAlpha.data();
            ctx.sourceOrigin = tex.data() + c.texOrigin;
            ctx.sourceAlphaOrigin = alpha.data() + c.alphaOrigin;
            ctx.sourcePitch = c.pitch;
            ctx.sourceAlphaPitch = c.alphaPitch;
            std::vector<RKGfxSpan> spans = c.spans;
            RKGfxSpanLine line{cov.data(), 0, spans.data(), int32_t(spans.size()), 0};
            r(&ctx, &line, c.u0, c.v0, &c.du, &c.dv);
            EXPECT_EQ(dest, c.expectDest[path]) << "case " << cases << " path " << path << " depth " << c.depth
                                                << " kind " << c.kind << " family " << c.family;
            EXPECT_EQ(destAlpha, c.expectAlpha[path]) << "case " << cases << " path " << path;
        }
    }
    EXPECT_GT(cases, 100);
}

} // namespace

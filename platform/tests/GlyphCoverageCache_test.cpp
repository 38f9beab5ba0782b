#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/RKSysFontEngine.h"
#include "platform/RKSysGlyphCoverageCache.h"

namespace GlyphCoverageCacheTest {

struct CoverageCanvas {
    CoverageCanvas(int w, int h, bool topDown, int16_t flag) : bytes(size_t(w) * size_t(h), flag ? 255 : 0)
    {
        target.bits = bytes.data();
        target.pitch = w;
        target.height = topDown ? -h : h;
        // A clip smaller than the buffer, so that glyphs are cut at its edges.
        target.x = 3;
        target.y = 2;
        target.width = int16_t(w - 9);
        target.height16 = int16_t(h - 6);
        target.flag = flag;
    }
    std::vector<uint8_t> bytes;
    RKSysFontTarget target;
};

struct CoverageCase {
    const char* face;
    double pixels; // per em
    double slant;  // m01, as synthetic italic shears
    int16_t weight;
    uint8_t quality;
    double gamma;
    bool topDown;
    int16_t flag;
};

// The same seeded glyph runs drawn by an engine that keeps coverages and by
// one that renders every glyph from its outline must give the same bytes.
TEST(GlyphCoverageCache, RunsMatchRenderingWithoutTheCache)
{
    const std::string dir = "/usr/share/fonts/truetype/";
    const CoverageCase cases[] = {
        {"dejavu/DejaVuSans.ttf", 13.0, 0.0, 0, 1, 1.0, true, 1},
        {"dejavu/DejaVuSans.ttf", 9.5, 0.0, 0, 0, 1.0, true, 1},
        {"dejavu/DejaVuSerif.ttf", 32.0, 0.0, 150, 1, 1.8, false, 1},
        {"dejavu/DejaVuSerif.ttf", 21.0, -0.23, 0, 1, 1.0, true, 0},
        {"liberation2/LiberationMono-Regular.ttf", 17.25, 0.0, 60, 1, 0.7, true, 1},
        {"liberation2/LiberationMono-Regular.ttf", 70.0, -0.23, 300, 1, 1.0, false, 0},
        {"dejavu/DejaVuSans-Bold.ttf", 400.0, 0.0, 0, 1, 1.0, true, 1}, // most glyphs too large to keep
    };
    const std::u16string letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:!?\u00e9\u00df";
    uint32_t seed = 1;
    for (const CoverageCase& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.pixels) + " w" + std::to_string(c.weight));
        RKSysFontEngine cached, plain;
        plain.SetCoverageCacheEnabled(false);
        std::mt19937 random(seed++);
        CoverageCanvas a(240, 160, c.topDown, c.flag), b(240, 160, c.topDown, c.flag);
        for (RKSysFontEngine* engine : {&cached, &plain}) {
            const int16_t font = engine->AddFontFile(3, (dir + c.face).c_str(), 0);
            ASSERT_GE(font, 0);
            const double s = c.pixels / engine->GetFontValue(font, 1);
            engine->SelectAttributes(engine->RegisterAttributes(font, c.weight, {s, c.slant * s, 0, s}, true));
            engine->SetTypesetterValue(c.gamma);
        }
        cached.SetTarget(a.target);
        plain.SetTarget(b.target);
        // Few phases and many repeats, so most glyphs come from the cache.
        const float phases[] = {0.0f, 0.25f, 0.5f, 0.8f, 1.0f / 64.0f, 0.33f};
        for (int i = 0; i < 400; ++i) {
            const char16_t code = letters[random() % letters.size()];
            const float x = float(int(random() % 260) - 20) + phases[random() % 6];
            const float y = float(int(random() % 200) - 10) + phases[random() % 6];
            ASSERT_EQ(cached.DrawGlyph(x, y, code, c.quality), plain.DrawGlyph(x, y, code, c.quality));
        }
        // A gamma change applies to coverages kept before it.
        cached.SetTypesetterValue(c.gamma * 1.5);
        plain.SetTypesetterValue(c.gamma * 1.5);
        for (int i = 0; i < 100; ++i) {
            const char16_t code = letters[random() % letters.size()];
            const float x = float(random() % 230) + phases[random() % 6], y = float(random() % 150) + 0.5f;
            cached.DrawText(int32_t(x), int32_t(y), 0, std::u16string(1, code), -1);
            plain.DrawText(int32_t(x), int32_t(y), 0, std::u16string(1, code), -1);
            cached.DrawTextFloat(x, y, std::u16string(1, code), -1, c.quality);
            plain.DrawTextFloat(x, y, std::u16string(1, code), -1, c.quality);
        }
        ASSERT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(plain.GetCoverageCache().GetCount(), 0u);
        EXPECT_GT(cached.GetCoverageCache().GetCount(), 0u);
        EXPECT_LE(cached.GetCoverageCache().GetBytes(), RKSysGlyphCoverageCache::kDefaultBudget);
    }
}

TEST(GlyphCoverageCache, StaysWithinItsBudgetDroppingTheLeastRecentlyUsed)
{
    const size_t entry = 1000;
    RKSysGlyphCoverageCache cache(5 * (entry + 200));
    auto coverage = [&] {
        RKSysGlyphCoverage c;
        c.width = 10;
        c.height = 100;
        c.cover.assign(entry, 7);
        return c;
    };
    for (uint64_t i = 1; i <= 4; ++i)
        ASSERT_NE(cache.Insert({i, 0, 0, 0}, coverage()), nullptr);
    ASSERT_NE(cache.Find({1, 0, 0, 0}), nullptr); // now the most recent
    for (uint64_t i = 5; i <= 40; ++i) {
        ASSERT_NE(cache.Insert({i, uint8_t(i), 3, 0}, coverage()), nullptr);
        ASSERT_NE(cache.Find({1, 0, 0, 0}), nullptr);
        EXPECT_LE(cache.GetBytes(), 5 * (entry + 200));
    }
    EXPECT_EQ(cache.Find({2, 0, 0, 0}), nullptr);
    EXPECT_NE(cache.Find({40, 40, 3, 0}), nullptr);
    EXPECT_EQ(cache.Find({40, 40, 3, 1}), nullptr); // another weight
    // Too large to keep, or kept off: nothing is held.
    RKSysGlyphCoverage big;
    big.cover.assign(RKSysGlyphCoverageCache::kMaxEntryBytes + 1, 1);
    EXPECT_EQ(cache.Insert({99, 0, 0, 0}, std::move(big)), nullptr);
    // A box beyond 16-bit coordinates (no rasterised glyph's) is not kept.
    RKSysGlyphCoverage far = coverage();
    far.left = 40000;
    EXPECT_EQ(cache.Insert({98, 0, 0, 0}, std::move(far)), nullptr);
    EXPECT_EQ(cache.Find({98, 0, 0, 0}), nullptr);
    cache.SetEnabled(false);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetBytes(), 0u);
    EXPECT_EQ(cache.Insert({1, 0, 0, 0}, coverage()), nullptr);
    EXPECT_EQ(cache.Find({1, 0, 0, 0}), nullptr);
}

TEST(GlyphCoverageCache, KeysComingAndGoingAreEachFoundWithTheirOwnCoverage)
{
    // Many keys, some kept again, in a budget that holds a few hundred:
    // every key found answers the coverage kept for it last, the ones found
    // are as many as the cache counts, and the most recently kept are there.
    RKSysGlyphCoverageCache cache(300 * (64 + 200));
    std::map<std::tuple<uint64_t, int, int, int>, uint8_t> kept;
    std::mt19937 random(7);
    std::vector<RKSysGlyphCoverageKey> recent;
    for (int i = 0; i < 20000; ++i) {
        const RKSysGlyphCoverageKey key{random() % 97 + 1, uint8_t(random() % 64), uint8_t(random() % 8),
                                        int16_t(random() % 3)};
        const uint8_t mark = uint8_t(random());
        RKSysGlyphCoverage c;
        c.width = 8;
        c.height = 8;
        c.cover.assign(64, mark);
        ASSERT_NE(cache.Insert(key, std::move(c)), nullptr);
        kept[{key.shape, key.phaseX, key.phaseY, key.weight}] = mark;
        recent.push_back(key);
        if (i % 7 == 0)
            cache.Find(recent[random() % recent.size()]);
        ASSERT_LE(cache.GetBytes(), 300u * (64 + 200));
    }
    size_t found = 0;
    for (const auto& [k, mark] : kept) {
        const RKSysGlyphCoverage* c =
            cache.Find({std::get<0>(k), uint8_t(std::get<1>(k)), uint8_t(std::get<2>(k)), int16_t(std::get<3>(k))});
        if (!c)
            continue;
        ++found;
        ASSERT_EQ(c->cover.size(), 64u);
        EXPECT_EQ(c->cover[0], mark);
    }
    EXPECT_EQ(found, cache.GetCount());
    EXPECT_GT(found, 100u);
    EXPECT_NE(cache.Find(recent.back()), nullptr);
}

// Matrices that change between glyphs (letters turning frame by frame) and a
// change of face: glyphs drawn once under a matrix keep nothing, glyphs drawn
// again under one come from the cache, and every byte is the plain path's.
TEST(GlyphCoverageCache, TurningMatricesMatchRenderingWithoutTheCache)
{
    const std::string dir = "/usr/share/fonts/truetype/";
    struct TurnCase {
        const char* faces[2];
        double pixels;
        int16_t weight;
        int repeats; // draws of each glyph under one matrix
        bool topDown;
        int16_t flag;
    };
    const TurnCase cases[] = {
        {{"liberation2/LiberationSans-Regular.ttf", "dejavu/DejaVuSerif.ttf"}, 32.0, 0, 1, true, 1},
        {{"liberation2/LiberationSans-Regular.ttf", "dejavu/DejaVuSerif.ttf"}, 32.0, 0, 3, true, 1},
        {{"dejavu/DejaVuSans.ttf", "liberation2/LiberationMono-Regular.ttf"}, 15.5, 0, 2, false, 0},
        {{"dejavu/DejaVuSans.ttf", "liberation2/LiberationMono-Regular.ttf"}, 21.0, 120, 2, true, 1},
    };
    const std::u16string letters = u"Thequickbrownfoxjumpsoverthelazydog0123456789";
    uint32_t seed = 40;
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(std::string(c.faces[0]) + " repeats " + std::to_string(c.repeats) + " w" +
                     std::to_string(c.weight));
        RKSysFontEngine cached, plain;
        plain.SetCoverageCacheEnabled(false);
        int16_t fonts[2][2];
        for (int e = 0; e < 2; ++e)
            for (int f = 0; f < 2; ++f) {
                fonts[e][f] = (e ? plain : cached).AddFontFile(3, (dir + c.faces[f]).c_str(), 0);
                ASSERT_GE(fonts[e][f], 0);
            }
        CoverageCanvas a(240, 160, c.topDown, c.flag), b(240, 160, c.topDown, c.flag);
        cached.SetTarget(a.target);
        plain.SetTarget(b.target);
        std::mt19937 random(seed++);
        for (int step = 0; step < 300; ++step) {
            const int f = step < 150 ? 0 : 1;
            const double angle = 0.37 * step + 0.05 * double(random() % 100);
            for (int e = 0; e < 2; ++e) {
                RKSysFontEngine& engine = e ? plain : cached;
                const double s = c.pixels / engine.GetFontValue(fonts[e][f], 1);
                const RKSysFontMatrix m{s * std::cos(angle), -s * std::sin(angle), s * std::sin(angle),
                                        s * std::cos(angle)};
                ASSERT_TRUE(engine.SelectAttributes(engine.RegisterAttributes(fonts[e][f], c.weight, m, true)));
            }
            const char16_t code = letters[random() % letters.size()];
            for (int r = 0; r < c.repeats; ++r) {
                const float x = float(int(random() % 260) - 20) + float(random() % 64) / 64.0f;
                const float y = float(int(random() % 200) - 20) + float(random() % 3) / 3.0f;
                ASSERT_EQ(cached.DrawGlyph(x, y, code, 1), plain.DrawGlyph(x, y, code, 1));
            }
        }
        ASSERT_EQ(a.bytes, b.bytes);
        if (c.repeats == 1)
            EXPECT_EQ(cached.GetCoverageCache().GetCount(), 0u);
        else
            EXPECT_GT(cached.GetCoverageCache().GetCount(), 0u);
    }
}

// One engine draws a seeded run of glyphs under changing matrices, faces and
// weights, keeping what it loaded; each glyph equals the same glyph drawn by
// an engine that starts from nothing.
TEST(GlyphCoverageCache, KeptOutlinesMatchAFreshEngineGlyphByGlyph)
{
    const std::string dir = "/usr/share/fonts/truetype/";
    const char* const faces[] = {"liberation2/LiberationSans-Regular.ttf", "dejavu/DejaVuSerif.ttf",
                                 "liberation2/LiberationMono-Regular.ttf"};
    const std::u16string letters = u"Thequickbrownfoxjumpsoverthelazydog0123456789\u00e9";
    RKSysFontEngine kept;
    int16_t keptFonts[3];
    for (int f = 0; f < 3; ++f)
        ASSERT_GE(keptFonts[f] = kept.AddFontFile(3, (dir + faces[f]).c_str(), 0), 0);
    std::mt19937 random(77);
    for (int step = 0; step < 90; ++step) {
        const int f = int(random() % 3);
        const int16_t weight = random() % 4 == 0 ? int16_t(random() % 200) : int16_t(0);
        const double angle = double(random() % 6283) / 1000.0, pixels = 8.0 + double(random() % 40);
        const double shear = random() % 3 == 0 ? -0.2 : 0.0;
        const char16_t code = letters[random() % letters.size()];
        const float x = 40.0f + float(random() % 64) / 64.0f, y = 40.0f + float(random() % 64) / 64.0f;
        SCOPED_TRACE("step " + std::to_string(step));
        RKSysFontEngine fresh;
        const int16_t freshFont = fresh.AddFontFile(3, (dir + faces[f]).c_str(), 0);
        ASSERT_GE(freshFont, 0);
        CoverageCanvas a(90, 90, true, 1), b(90, 90, true, 1);
        for (RKSysFontEngine* engine : {&kept, &fresh}) {
            const int16_t font = engine == &kept ? keptFonts[f] : freshFont;
            const double s = pixels / engine->GetFontValue(font, 1);
            const RKSysFontMatrix m{s * std::cos(angle), s * (shear - std::sin(angle)), s * std::sin(angle),
                                    s * std::cos(angle)};
            ASSERT_TRUE(engine->SelectAttributes(engine->RegisterAttributes(font, weight, m, true)));
            engine->SetTarget(engine == &kept ? a.target : b.target);
            // Twice, so that the second also comes through the kept coverage.
            for (int r = 0; r < 2; ++r)
                ASSERT_TRUE(engine->DrawGlyph(x + float(r) * 0.25f, y, code, 1));
        }
        ASSERT_NE(std::count(b.bytes.begin(), b.bytes.end(), uint8_t(255)), std::ptrdiff_t(b.bytes.size()));
        ASSERT_EQ(a.bytes, b.bytes);
    }
}

// Outlines handed over by an engine that keeps them per attribute set and
// glyph equal those of an engine started from nothing, as sets recur under
// turns of the baseline and changes of scale.
TEST(GlyphCoverageCache, KeptSegmentedOutlinesMatchAFreshEngine)
{
    const std::string dir = "/usr/share/fonts/truetype/";
    const char* const faces[] = {"liberation2/LiberationSans-Regular.ttf", "dejavu/DejaVuSerif.ttf"};
    const std::u16string letters = u"Thequickbrownfoxjumpsoverthelazydog0123456789&@\u00e9";
    struct Outline {
        std::vector<double> x, y;
        std::vector<uint8_t> t;
        int32_t box[4];
        int32_t count;
    };
    auto read = [](RKSysFontEngine& engine, char16_t code) {
        Outline o;
        o.x.assign(4000, -1.0);
        o.y.assign(4000, -1.0);
        o.t.assign(4000, 0);
        o.count = engine.GetGlyphOutline(code, 4000, o.x.data(), o.y.data(), o.t.data(), o.box);
        return o;
    };
    RKSysFontEngine kept;
    int16_t keptFonts[2];
    for (int f = 0; f < 2; ++f)
        ASSERT_GE(keptFonts[f] = kept.AddFontFile(3, (dir + faces[f]).c_str(), 0), 0);
    std::mt19937 random(31);
    int16_t degrees = 0;
    double factor = 1.0;
    for (int step = 0; step < 160; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int f = int(random() % 2);
        const double pixels = random() % 2 ? 16.0 : 31.0, shear = random() % 2 ? -0.2 : 0.0;
        if (random() % 6 == 0)
            degrees = int16_t(random() % 3 * 30);
        if (random() % 8 == 0)
            factor = random() % 2 ? 1.0 : 1.5;
        const char16_t code = letters[random() % letters.size()];
        RKSysFontEngine fresh;
        const int16_t freshFont = fresh.AddFontFile(3, (dir + faces[f]).c_str(), 0);
        ASSERT_GE(freshFont, 0);
        for (RKSysFontEngine* engine : {&kept, &fresh}) {
            const int16_t font = engine == &kept ? keptFonts[f] : freshFont;
            const double s = pixels / engine->GetFontValue(font, 1);
            engine->SetRotation(degrees, 0);
            engine->SetScaleFactor(factor);
            ASSERT_TRUE(engine->SelectAttributes(engine->RegisterAttributes(font, 0, {s, shear * s, 0, s}, true)));
        }
        // The first read may load; the second comes from what was kept.
        for (int r = 0; r < 2; ++r) {
            const Outline a = read(kept, code), b = read(fresh, code);
            ASSERT_GT(b.count, 0);
            ASSERT_EQ(a.count, b.count);
            EXPECT_TRUE(std::equal(a.box, a.box + 4, b.box));
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.t, b.t);
        }
        // Too little room asks for the count, the room left untouched.
        std::vector<double> x(2, -1.0), y(2, -1.0);
        std::vector<uint8_t> t(2, 0);
        int32_t box[4];
        EXPECT_EQ(kept.GetGlyphOutline(code, 2, x.data(), y.data(), t.data(), box), -read(fresh, code).count);
        EXPECT_EQ(x[0], -1.0);
    }
}

} // namespace GlyphCoverageCacheTest

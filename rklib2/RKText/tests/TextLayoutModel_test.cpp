// Random documents laid out by the engine against the independent layout
// model (testsupport/text_layout_model.py, run by a fixture): every line's
// first character and count, top, baseline, spaced extents and alignment
// offset, and the caret rectangle of every character (on justified lines
// with their width scale, letter or word spacing; those with tabs left out).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "rklib2/RKText/tests/TextLayoutCases.h"
#include "rklib2/RKText/tests/TextLayoutTestSupport.h"

namespace {

struct ExpectedCaret {
    int32_t position;
    float left, top, bottom;
};

struct ExpectedLine {
    int32_t first, count;
    float top, baseline, above, below, offset;
};

class TextLayoutModel : public TextLayoutTest {
protected:
    RKTextFont* Font(const std::string& path)
    {
        auto& font = faces[path];
        if (!font)
            font = LoadTextTestFont(draw.Get(), path);
        return font.Get();
    }
    std::map<std::string, RKInterfacePtr<RKTextFont>> faces;
};

} // namespace

TEST_F(TextLayoutModel, RandomDocumentsMatchTheModel)
{
    const char* cases = std::getenv("RK_TEXT_LAYOUT_CASES");
    if (!cases)
        GTEST_SKIP() << "RK_TEXT_LAYOUT_CASES is set by ctest's model fixture";
    std::ifstream in(cases);
    ASSERT_TRUE(in) << cases;
    std::string text;
    int32_t documents = 0;
    int32_t lines = 0;
    std::vector<ExpectedLine> expected;
    std::vector<ExpectedCaret> carets;
    int32_t caretsChecked = 0;
    TextLayoutCaseBuilder builder(fonts.Get(), [this](const std::string& path) { return Font(path); });
    while (std::getline(in, text)) {
        auto f = LayoutCaseFields(text);
        if (builder.Take(f)) {
            if (f[0] == "doc") {
                document = builder.document;
                expected.clear();
                carets.clear();
            }
        } else if (f[0] == "line") {
            expected.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stof(f[3]), std::stof(f[4]), std::stof(f[5]),
                                std::stof(f[6]), std::stof(f[7])});
        } else if (f[0] == "caret") {
            carets.push_back({std::stoi(f[1]), std::stof(f[2]), std::stof(f[3]), std::stof(f[4])});
        } else if (f[0] == "end") {
            builder.Flush();
            ++documents;
            std::vector<ExpectedLine> got;
            int32_t index = 0;
            for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph()) {
                int32_t start = 0;
                for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine(), ++index) {
                    ExpectedLine g{start, line->GetCharacterCount(), 0, 0, 0, 0, line->GetAlignOffset()};
                    float height = 0;
                    document->GetLineExtent(index, &g.top, &height);
                    line->GetSpacedExtents(&g.above, &g.below);
                    g.baseline = g.top + g.above;
                    start += g.count;
                    got.push_back(g);
                }
            }
            if (std::getenv("RK_TEXT_LAYOUT_DUMP") && std::stoi(std::getenv("RK_TEXT_LAYOUT_DUMP")) == documents)
                for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph())
                    for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine())
                        printf("line [%s] content %.4f\n", Texts(line).c_str(), line->GetContentWidth());
            ASSERT_EQ(got.size(), expected.size()) << "document " << documents;
            for (size_t i = 0; i < got.size(); ++i) {
                const ExpectedLine& e = expected[i];
                const ExpectedLine& g = got[i];
                SCOPED_TRACE("document " + std::to_string(documents) + " line " + std::to_string(i));
                ASSERT_EQ(g.first, e.first);
                ASSERT_EQ(g.count, e.count);
                EXPECT_NEAR(g.top, e.top, 1e-3);
                EXPECT_NEAR(g.baseline, e.baseline, 1e-3);
                EXPECT_NEAR(g.above, e.above, 1e-3);
                EXPECT_NEAR(g.below, e.below, 1e-3);
                EXPECT_NEAR(g.offset, e.offset, 1e-3);
            }
            lines += int32_t(got.size());
            // Caret rectangles of the characters.
            for (const ExpectedCaret& e : carets) {
                RKFloatRect r;
                document->GetCaretRect(e.position, &r, false, false);
                SCOPED_TRACE("document " + std::to_string(documents) + " caret " + std::to_string(e.position));
                ASSERT_NEAR(r.left, e.left, 1e-3);
                ASSERT_NEAR(r.right, e.left, 1e-3);
                ASSERT_NEAR(r.top, e.top, 1e-3);
                ASSERT_NEAR(r.bottom, e.bottom, 1e-3);
                ++caretsChecked;
            }
        }
    }
    EXPECT_GT(documents, 0);
    EXPECT_GT(lines, documents);
    EXPECT_GT(caretsChecked, documents);
}

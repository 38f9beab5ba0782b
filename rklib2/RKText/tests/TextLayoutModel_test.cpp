// Random documents laid out by the engine against the independent layout
// model (testsupport/text_layout_model.py, run by a fixture): every line's
// first character and count, top, baseline, spaced extents and alignment
// offset (paragraphs with text and numbered bullets, whose boxes widen to a
// tab stop), and the caret rectangle of every character (on justified lines
// with their width scale, letter or word spacing; those with tabs left out).
#include <gtest/gtest.h>

#include <cmath>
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
    // The document's lines and caret rectangles against the model's; false
    // (with the failure recorded) at the first that differs.
    static bool MatchesTheModel(RKPaginatedText* document, const std::vector<ExpectedLine>& expected,
                         const std::vector<ExpectedCaret>& carets, const std::string& label, int32_t* caretsChecked)
    {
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
        if (std::getenv("RK_TEXT_LAYOUT_DUMP") && label == std::getenv("RK_TEXT_LAYOUT_DUMP"))
            for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph()) {
                if (IRKTextItem2* bullet = p->GetBullet()) {
                    bullet->Measure();
                    printf("bullet [%s] width %.4f\n", bullet->GetText(), bullet->GetWidth());
                }
                for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine())
                    printf("line [%s] content %.4f\n", Texts(line).c_str(), line->GetContentWidth());
            }
        SCOPED_TRACE(label);
        EXPECT_EQ(got.size(), expected.size());
        if (got.size() != expected.size())
            return false;
        for (size_t i = 0; i < got.size(); ++i) {
            const ExpectedLine& e = expected[i];
            const ExpectedLine& g = got[i];
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_EQ(g.first, e.first);
            EXPECT_EQ(g.count, e.count);
            if (g.first != e.first || g.count != e.count)
                return false;
            const bool near = std::fabs(g.top - e.top) <= 1e-3f && std::fabs(g.baseline - e.baseline) <= 1e-3f &&
                              std::fabs(g.above - e.above) <= 1e-3f && std::fabs(g.below - e.below) <= 1e-3f &&
                              std::fabs(g.offset - e.offset) <= 1e-3f;
            EXPECT_TRUE(near) << "top " << g.top << " / " << e.top << ", baseline " << g.baseline << " / "
                              << e.baseline << ", above " << g.above << " / " << e.above << ", below " << g.below
                              << " / " << e.below << ", offset " << g.offset << " / " << e.offset;
            if (!near)
                return false;
        }
        for (const ExpectedCaret& e : carets) {
            RKFloatRect r;
            document->GetCaretRect(e.position, &r, false, false);
            SCOPED_TRACE("caret " + std::to_string(e.position));
            const bool near = std::fabs(r.left - e.left) <= 1e-3f && std::fabs(r.right - e.left) <= 1e-3f &&
                              std::fabs(r.top - e.top) <= 1e-3f && std::fabs(r.bottom - e.bottom) <= 1e-3f;
            EXPECT_TRUE(near) << "got " << r.left << ".." << r.right << ", " << r.top << ".." << r.bottom << "; model "
                              << e.left << ", " << e.top << ".." << e.bottom;
            if (!near)
                return false;
            ++*caretsChecked;
        }
        return true;
    }
    // As the rich text lays out a paragraph it rebuilds: every line's items
    // in one chain, flowed from the first line.
    static void LayOutAgain(RKPaginatedText* document, IRKTextParagraphItem* paragraph)
    {
        IRKLineItem2* first = paragraph->GetFirstLine();
        IRKTextItem2* chain = nullptr;
        IRKTextItem2* tail = nullptr;
        for (IRKLineItem2* line = first; line; line = line->GetNextLine()) {
            IRKTextItem2* items = line->GetFirstItem();
            if (!items)
                continue;
            items->AddRef();
            line->SetItems(nullptr);
            if (chain) {
                tail->InsertAfter(items);
                items->Release();
            } else {
                chain = items;
            }
            for (tail = items; tail->GetNext(); tail = tail->GetNext()) {
            }
        }
        while (IRKLineItem2* extra = first->GetNextLine())
            extra->Remove();
        document->LayoutItems(first, chain, nullptr);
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
            ASSERT_TRUE(MatchesTheModel(document.Get(), expected, carets, std::to_string(documents), &caretsChecked))
                << "document " << documents;
            lines += int32_t(expected.size());
        }
    }
    EXPECT_GT(documents, 0);
    EXPECT_GT(lines, documents);
    EXPECT_GT(caretsChecked, documents);
}

// Edit sequences of the model (deletions within and across runs, lines and
// paragraph ends, joins that move text and numbered bullets, deletions over a
// paragraph's whole first run, which keeps its emptied item; words typed in
// as runs of their own; pasted lines, each line feed ending a paragraph)
// made on the engine's document as an editor makes them, each step against
// the model's layout of the edited text. The model takes the engine's steps
// on lines it keeps: the cut is flowed from its line, re-flowing stops at a
// line that ends unchanged, and the pieces of a run cut at line ends stay
// items of their own (a right-aligned line is placed by its last piece's ink).
TEST_F(TextLayoutModel, RandomEditsMatchTheModel)
{
    const char* cases = std::getenv("RK_TEXT_LAYOUT_EDITS");
    if (!cases)
        GTEST_SKIP() << "RK_TEXT_LAYOUT_EDITS is set by ctest's model fixture";
    std::ifstream in(cases);
    ASSERT_TRUE(in) << cases;
    std::vector<ExpectedLine> expected;
    std::vector<ExpectedCaret> carets;
    int32_t documents = 0, steps = 0, caretsChecked = 0, pastes = 0;
    bool laidOut = false;
    // The para fields of the paragraphs the next edit's paste makes.
    std::vector<std::vector<std::string>> breaks;
    std::string label;
    TextLayoutCaseBuilder builder(fonts.Get(), [this](const std::string& path) { return Font(path); });
    for (std::string text; std::getline(in, text);) {
        auto f = LayoutCaseFields(text);
        if (builder.Take(f)) {
            if (f[0] == "doc") {
                document = builder.document;
                ++documents;
                laidOut = false;
            }
        } else if (f[0] == "edit") {
            if (!laidOut)
                builder.Flush();
            laidOut = true;
            expected.clear();
            carets.clear();
            label = "document " + std::to_string(documents) + " " + text;
            const int32_t k = std::stoi(f[1]), n = std::stoi(f[2]);
            int32_t position = 2 * k;
            IRKTextItem2* item = nullptr;
            document->FindItemAndOffset(&item, &position);
            ASSERT_NE(item, nullptr) << label;
            RKInterfacePtr<RKLineItem2> line = RKLineItem2::From(item->GetLine());
            RKInterfacePtr<RKLineItem2> previous = line->PreviousLine();
            auto count = [&] {
                int32_t paragraphs = 0;
                for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph())
                    ++paragraphs;
                return paragraphs;
            };
            const int32_t paragraphs = count();
            IRKLineItem2* following = nullptr;
            IRKTextItem2* pending = document->DeleteCharacters(&following, item, position, n);
            const bool crossed = count() < paragraphs;
            // Typed text, its pasted lines split at the line feeds as the
            // rich text splits its runs.
            std::vector<std::u16string> pieces;
            if (f[3] != "-") {
                std::u16string typed = LayoutCaseText(f[5]);
                for (size_t at = 0;; ++at) {
                    const size_t feed = typed.find(u'\n', at);
                    pieces.push_back(typed.substr(at, feed - at));
                    if (feed == std::u16string::npos)
                        break;
                    at = feed;
                }
            }
            ASSERT_EQ(pieces.empty() ? 0 : pieces.size() - 1, breaks.size()) << label;
            auto typedRun = [&](const std::u16string& chars) {
                auto run = NewTextRun(Font(f[3]), std::stof(f[4]), 96);
                run->SetTextW(chars.c_str());
                return run.Detach();
            };
            RKLineItem2* flowInto = line->Paragraph() ? line.Get() : previous.Get();
            ASSERT_NE(flowInto, nullptr) << label;
            if (pieces.size() > 1) {
                // A paste: the first line ends the paragraph, each further
                // one makes a paragraph of its own, and the cut's rest
                // follows the last.
                // The paragraph first: the line may be pulled up into the
                // one before it and leave the paragraph.
                IRKTextParagraphItem* into = flowInto->Paragraph();
                document->LayoutItems(flowInto, typedRun(pieces[0]), nullptr);
                for (size_t i = 1; i < pieces.size(); ++i) {
                    into = builder.AddParagraph(breaks[i - 1], into);
                    RKInterfacePtr<IRKLineItem2> first;
                    first.Attach(document->CreateLine());
                    into->SetLines(first.Get());
                    IRKTextItem2* chain = typedRun(pieces[i]);
                    const bool last = i + 1 == pieces.size();
                    if (last && pending) {
                        chain->InsertAfter(pending);
                        pending->Release();
                    }
                    document->LayoutItems(first.Get(), chain, last ? following : nullptr);
                }
                document->NumberBullets();
                ++pastes;
            } else {
                if (!pieces.empty()) {
                    // Typing: the cut's pending chain gets the new run in front.
                    IRKTextItem2* run = typedRun(pieces[0]);
                    if (pending) {
                        run->InsertAfter(pending);
                        pending->Release();
                    }
                    pending = run;
                }
                document->LayoutItems(flowInto, pending, following);
            }
            breaks.clear();
            // As an editor re-flows from the line before after a cut, and
            // aligns the lines that changed.
            if (flowInto->Paragraph() && flowInto->PreviousLine()) {
                RKLineItem2* from = flowInto->PreviousLine();
                RKLineItem2* end = document->Reflow(from);
                from->Paragraph()->AlignLines(from, end);
            }
            // A join that brought in a bullet leaves the first line filled
            // for the old bullet's box; the rich text rebuilds such a
            // paragraph, and the numbers after it move.
            IRKTextParagraphItem* joined = flowInto->Paragraph();
            if (crossed && joined && joined->HasBullet()) {
                document->NumberBullets();
                LayOutAgain(document.Get(), joined);
            }
        } else if (f[0] == "break") {
            breaks.push_back(f);
        } else if (f[0] == "line") {
            expected.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stof(f[3]), std::stof(f[4]), std::stof(f[5]),
                                std::stof(f[6]), std::stof(f[7])});
        } else if (f[0] == "caret") {
            carets.push_back({std::stoi(f[1]), std::stof(f[2]), std::stof(f[3]), std::stof(f[4])});
        } else if (f[0] == "step") {
            ASSERT_TRUE(MatchesTheModel(document.Get(), expected, carets, label, &caretsChecked)) << label;
            ++steps;
        }
    }
    EXPECT_GT(documents, 0);
    EXPECT_GT(steps, documents * 5);
    EXPECT_GT(caretsChecked, steps);
    EXPECT_GT(pastes, 0);
}

// A text document on a writer-made page: the page host shows the page, a
// drawable on it draws the document's passes (and its selection, which
// inverts the pixels of the selected characters), and each frame is compared
// with the picture the independent page model makes of the same document
// (testsupport/text_page_oracle.py: lines from the layout model, glyphs from
// FreeType at the model's positions). A second page shows single engine and
// GDI runs with underlines, boxes, shadows and baseline shifts. Each frame
// must lie within the model's bounds: every channel as composited with each
// coverage within a level of the model's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Resources/PLXExternalImage.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXResourceType.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXTestImageFileApp.h"
#include "PLXTestSupport.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxTextObject.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKText/tests/TextFontTestSupport.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"
#include "rklib2/RKText/tests/TextLayoutCases.h"
#include "testsupport/RKTestPageHost.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

class PageTextSize : public RKUnknown, public virtual IRKGfxGetObjectSize {
public:
    explicit PageTextSize(const RKRect& r) { area.SetRectCentred(r); }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxGetObjectSize))
            return Answer(static_cast<IRKGfxGetObjectSize*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    const RKGfxObjectRect& GetObjectRect() override { return area; }
    void AddSizeNotify(IRKGfxObjectSizeNotify*) override {}
    void RemoveSizeNotify(IRKGfxObjectSizeNotify*) override {}
    RKGfxObjectRect area;
};

// The test drawable: the document's passes, in target coordinates, over
// each rectangle it is asked to paint.
class PageTextDrawable : public RKGfxObject {
public:
    RKInterfacePtr<RKPaginatedText> document;
    RKRect frame;
    bool selection = false;
    int32_t draws = 0;
    using RKGfxObject::Invalidate;

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain&, const RKRect& rect, int32_t) override
    {
        if (!document)
            return;
        ++draws;
        document->Prepare(nullptr, frame, 0);
        document->DrawContent(target, nullptr, nullptr, rect);
        if (selection)
            document->DrawSelection(target, nullptr, rect, frame);
    }
};

struct PageTextFrame {
    int32_t width = 0, height = 0;
    float scrollX = 0, scrollY = 0;
    uint32_t paper = 0, ink = 0;
    int32_t selectFirst = -1, selectEnd = -1;
};

// The application's image manager reads picture files, as the player's does.
using PageTextApp = PLXTestImageFileApp;

class PageText : public ::testing::Test {
protected:
    RKTextFont* Font(const std::string& path)
    {
        auto& font = faces[path];
        if (!font)
            font = LoadTextTestFont(draw.Get(), path);
        return font.Get();
    }

    // The document of the model's case file, laid out by the engine.
    RKInterfacePtr<RKPaginatedText> Read(const std::string& path, PageTextFrame& frame,
                                         RKPaginatedText* into = nullptr)
    {
        std::ifstream in(path);
        EXPECT_TRUE(in) << path;
        TextLayoutCaseBuilder builder(fonts.Get(), [this](const std::string& file) { return Font(file); }, ink.Get());
        builder.Into(into);
        builder.Pictures([this](const std::string& name) { return Picture(name); });
        for (std::string text; std::getline(in, text);) {
            auto f = LayoutCaseFields(text);
            if (builder.Take(f))
                continue;
            if (f[0] == "frame") {
                builder.Flush();
                frame.width = std::stoi(f[1]);
                frame.height = std::stoi(f[2]);
                frame.scrollX = std::stof(f[3]);
                frame.scrollY = std::stof(f[4]);
                frame.paper = uint32_t(std::stoul(f[5]));
                frame.ink = uint32_t(std::stoul(f[6]));
                builder.document->SetFrameRect(RKRect(0, 0, frame.width, frame.height));
            } else if (f[0] == "select") {
                // Characters [first, end): caret positions count halves.
                frame.selectFirst = std::stoi(f[1]);
                frame.selectEnd = std::stoi(f[2]);
                builder.document->SetCaret(2 * frame.selectFirst);
                builder.document->ExtendSelection(2 * frame.selectEnd);
            }
        }
        return builder.document;
    }

public:
    static std::vector<uint32_t> ReadPpm(const std::string& path, int32_t& width, int32_t& height)
    {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int max = 0;
        in >> magic >> width >> height >> max;
        in.get();
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < width * height; ++i) {
            unsigned char rgb[3] = {};
            in.read(reinterpret_cast<char*>(rgb), 3);
            out.push_back((uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2]);
        }
        EXPECT_EQ(magic, "P6");
        return out;
    }

protected:
    void SetUp() override
    {
        folder = std::getenv("RK_TEXT_PAGE_ORACLE");
        if (!folder)
            GTEST_SKIP() << "RK_TEXT_PAGE_ORACLE is set by ctest's page model fixture";
        draw = TextTestDraw();
        fonts.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(draw.Get())));
        ink.Attach(new RKGfxFillColour);
    }

    // A picture bullet's picture: the file of that name beside the
    // publication, through the application's image manager and the page's
    // graphics session.
    RKInterfacePtr<IRKGfxImage> Picture(const std::string& name)
    {
        if (!pictureSession || pictureFolder.empty())
            return RKInterfacePtr<IRKGfxImage>();
        const std::string file = pictureFolder + "/" + name;
        PLXResourceIdentifier resource;
        resource.SetFileName(file.c_str(), -1);
        resource.SetType(PLXGetResourceTypeFromPath(file.c_str()));
        return app.GetImageManager()->GetImage(resource, PLXImageRequest(), pictureSession.Get());
    }

    const char* folder = nullptr;
    PageTextApp app;
    std::string pictureFolder;
    RKInterfacePtr<IRKGfxSession> pictureSession;
    RKInterfacePtr<RKDraw> draw;
    RKInterfacePtr<RKTextFontMan> fonts;
    RKInterfacePtr<RKGfxFillColour> ink;
    std::map<std::string, RKInterfacePtr<RKTextFont>> faces;
};

// A writer-made publication of one page of the paper's colour and size
// (with lines of its own, such as files beside it, after).
std::string PageTextPublication(uint32_t paper, int32_t w, int32_t h, const std::string& more = std::string())
{
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%08X", paper);
    return RKTestWritePublication("container plain version 0x5000110\npublication\n  chapter 0/2/1\n"
                                  "    page 0/4/1 content 10\n      properties colour " +
                                  std::string(colour) + " rect 0 0 " + std::to_string(w) + " " + std::to_string(h) +
                                  "\n" + more);
}

// A frame against the model's bounds (each channel composited with every
// coverage within a level of the model's): how many pixels stand outside,
// and by how much at worst.
struct PageBoundsComparison {
    int32_t worst = 0, off = 0, inked = 0;
    RKPoint worstAt;
};

PageBoundsComparison PageBoundsCompare(const std::vector<uint32_t>& got, const std::vector<uint32_t>& low,
                                       const std::vector<uint32_t>& high, int32_t width, uint32_t paper)
{
    PageBoundsComparison c;
    for (size_t i = 0; i < got.size() && i < low.size() && i < high.size(); ++i) {
        int32_t d = 0;
        for (int shift : {0, 8, 16}) {
            const int32_t v = int32_t((got[i] >> shift) & 255), lo = int32_t((low[i] >> shift) & 255),
                          hi = int32_t((high[i] >> shift) & 255);
            d = std::max({d, lo - v, v - hi});
        }
        if (d > c.worst)
            c.worst = d, c.worstAt = RKPoint(int32_t(i % size_t(width)), int32_t(i / size_t(width)));
        c.off += d > 0;
        c.inked += low[i] != paper || high[i] != paper;
    }
    return c;
}

// The host's frame against the model's bounds in PATH-low.ppm and
// PATH-high.ppm; a frame outside them is written out as a picture.
void ExpectFrameWithinTheModel(RKTestPageHost& host, const std::string& path, int32_t w, int32_t h,
                               uint32_t modelPaper)
{
    int32_t ew = 0, eh = 0;
    const std::vector<uint32_t> low = PageText::ReadPpm(path + "-low.ppm", ew, eh);
    ASSERT_EQ(ew, w);
    ASSERT_EQ(eh, h);
    const std::vector<uint32_t> high = PageText::ReadPpm(path + "-high.ppm", ew, eh);
    const std::vector<uint32_t> got = host.GetFrame();
    ASSERT_EQ(got.size(), low.size());
    // The paper in the model's colour value (red low) as a frame pixel.
    const uint32_t paper = ((modelPaper & 255) << 16) | (modelPaper & 0xFF00) | ((modelPaper >> 16) & 255);
    const PageBoundsComparison c = PageBoundsCompare(got, low, high, w, paper);
    if (c.worst > 0) {
        const std::string out =
            std::string(::testing::TempDir()) + "/PageText-" + path.substr(path.rfind('/') + 1) + ".png";
        host.WritePng(out);
        ADD_FAILURE() << "frame written to " << out;
    }
    EXPECT_EQ(c.worst, 0) << c.off << " of " << c.inked << " pixels outside the model's bounds; worst by " << c.worst
                          << " at " << c.worstAt.x << "," << c.worstAt.y;
    EXPECT_GT(c.inked, 1000);
}

} // namespace

TEST_F(PageText, DocumentFramesEqualTheModelsPictures)
{
    IRKLibraryEntryPoint* drawing = RKGetDrawLibraryEntryPoint();
    RKApp::GetCurrent()->RegisterLibrary(drawing);
    drawing->Release();
    const std::string base = std::string(folder) + "/";
    PageTextFrame page;
    auto first = Read(base + "page.txt", page);
    ASSERT_TRUE(first);
    const int32_t w = page.width, h = page.height;
    const std::string path = PageTextPublication(page.paper, w, h);
    ASSERT_FALSE(path.empty());
    RKTestPageHost host(w, h);
    ASSERT_TRUE(host.ShowPage(path, 10, RKTestPageHost::Chapter())) << host.GetError();
    PLXPageGraphicsSession* session = host.GetSession();

    RKInterfacePtr<PageTextSize> size;
    size.Attach(new PageTextSize(RKRect(0, 0, w, h)));
    RKInterfacePtr<PageTextDrawable> drawable;
    drawable.Attach(new PageTextDrawable);
    ASSERT_TRUE(drawable->Init(session->GetRootGroup(), size.Get()));
    RKInterfacePtr<IRKGfxTransformOwner> place;
    ASSERT_TRUE(drawable->QueryInterface(IID_IRKGfxTransformOwner, place.GetVoidAddressOf()));
    RKGfxTransform at;
    at.Offset(float(w) / 2.0f, float(h) / 2.0f, 0.0f);
    place->SetTransform(at);
    drawable->frame = RKRect(0, 0, w, h);

    for (const char* name : {"page", "scrolled", "selected"}) {
        SCOPED_TRACE(name);
        PageTextFrame frame;
        auto doc = Read(base + name + ".txt", frame);
        ASSERT_TRUE(doc);
        doc->SetScrollPosition(RKFloatPoint(frame.scrollX, frame.scrollY));
        ink->SetColour(frame.ink);
        drawable->document = doc;
        drawable->selection = frame.selectFirst >= 0;
        drawable->Invalidate();
        const int32_t before = drawable->draws;
        host.RunPasses(2);
        EXPECT_GT(drawable->draws, before);
        ExpectFrameWithinTheModel(host, base + name, w, h, page.paper);
    }
    drawable->document = nullptr;
    drawable->Close();
}

namespace {

// The test drawable of single runs: each pass over every run in turn
// (backgrounds, shadows, then text), in target coordinates.
class PageRunsDrawable : public RKGfxObject {
public:
    std::vector<RKInterfacePtr<IRKTextItem2>> runs;
    std::vector<RKFloatPoint> pens;
    int32_t draws = 0;
    using RKGfxObject::Invalidate;

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain&, const RKRect& rect, int32_t) override
    {
        ++draws;
        for (size_t i = 0; i < runs.size(); ++i) {
            float pen = pens[i].x;
            runs[i]->Prepare(&pen, pens[i].y, rect, RKFloatRect(), nullptr, 0.0f, 0);
        }
        for (auto& run : runs)
            run->DrawBackground(target, nullptr, 0, rect);
        for (auto& run : runs)
            run->DrawShadow(target, nullptr, 0, rect);
        for (auto& run : runs)
            run->DrawText(target, nullptr, 0, rect);
    }
};

RKInterfacePtr<RKGfxFillColour> PageRunFill(uint32_t colour)
{
    RKInterfacePtr<RKGfxFillColour> fill;
    fill.Attach(new RKGfxFillColour);
    fill->SetColour(colour);
    return fill;
}

} // namespace

// Engine and GDI runs underlined in the three styles, on background boxes,
// shadowed, and raised and lowered, on a writer-made page: the frame equals
// the picture of the independent run model (text_runs_page_model.py).
TEST_F(PageText, RunFrameEqualsTheModelsPicture)
{
    std::ifstream in(std::string(folder) + "/runs.txt");
    ASSERT_TRUE(in);
    int32_t w = 0, h = 0;
    uint32_t paper = 0;
    RKInterfacePtr<PageRunsDrawable> drawable;
    drawable.Attach(new PageRunsDrawable);
    std::vector<std::unique_ptr<FakeTextLine>> lines;
    std::vector<RKInterfacePtr<RKTextFont>> fonts;
    std::vector<RKInterfacePtr<RKGfxFillColour>> fills;
    for (std::string text; std::getline(in, text);) {
        auto f = LayoutCaseFields(text);
        if (f[0] == "frame") {
            w = std::stoi(f[1]), h = std::stoi(f[2]);
            paper = uint32_t(std::stoul(f[3]));
            continue;
        }
        ASSERT_EQ(f.size(), 18u) << text;
        // A font of its own: no run shares another's transform.
        fonts.push_back(LoadTextTestFont(draw.Get(), f[2]));
        const float points = std::stof(f[3]);
        const int32_t dpi = 96;
        RKInterfacePtr<IRKTextItem2> run;
        if (f[1] == "gdi") {
            run.Attach(new RKGDITextItem);
            run->SetFont(fonts.back().Get());
            run->SetPointSize(&points);
            run->SetResolution(&dpi);
        } else {
            run = NewTextRun(fonts.back().Get(), points, dpi).Get();
        }
        std::u16string chars;
        for (size_t i = 0; i + 3 < f[17].size(); i += 4)
            chars.push_back(char16_t(std::stoul(f[17].substr(i, 2), nullptr, 16) |
                                     std::stoul(f[17].substr(i + 2, 2), nullptr, 16) << 8));
        run->SetTextW(chars.c_str());
        run->SetBaselineMode(int16_t(std::stoi(f[11])));
        auto line = std::make_unique<FakeTextLine>();
        line->underlineOffset = std::stof(f[7]);
        line->underlineThickness = std::stof(f[8]);
        line->ascent = std::stof(f[9]);
        line->descent = std::stof(f[10]);
        if (const int32_t style = std::stoi(f[6]))
            run->SetUnderline(style);
        line->SetItems(run.Get());
        fills.push_back(PageRunFill(uint32_t(std::stoul(f[12]))));
        run->SetTextFill(fills.back().Get());
        if (std::stol(f[13]) >= 0) {
            fills.push_back(PageRunFill(uint32_t(std::stoul(f[13]))));
            run->SetShadowFill(fills.back().Get());
            const RKPoint offset(std::stoi(f[14]), std::stoi(f[15]));
            run->SetShadowOffset(&offset);
        }
        if (std::stol(f[16]) >= 0) {
            fills.push_back(PageRunFill(uint32_t(std::stoul(f[16]))));
            run->SetBackgroundFill(fills.back().Get());
        }
        drawable->runs.push_back(run);
        drawable->pens.emplace_back(std::stof(f[4]), std::stof(f[5]));
        lines.push_back(std::move(line));
    }
    ASSERT_GT(w, 0);

    const std::string path = PageTextPublication(paper, w, h);
    ASSERT_FALSE(path.empty());
    RKTestPageHost host(w, h);
    ASSERT_TRUE(host.ShowPage(path, 10, RKTestPageHost::Chapter())) << host.GetError();
    RKInterfacePtr<PageTextSize> size;
    size.Attach(new PageTextSize(RKRect(0, 0, w, h)));
    ASSERT_TRUE(drawable->Init(host.GetSession()->GetRootGroup(), size.Get()));
    RKInterfacePtr<IRKGfxTransformOwner> place;
    ASSERT_TRUE(drawable->QueryInterface(IID_IRKGfxTransformOwner, place.GetVoidAddressOf()));
    RKGfxTransform at;
    at.Offset(float(w) / 2.0f, float(h) / 2.0f, 0.0f);
    place->SetTransform(at);
    drawable->Invalidate();
    host.RunPasses(2);
    EXPECT_GT(drawable->draws, 0);

    // The model gives each channel's bounds: composited with every coverage
    // within one level of its own.
    int32_t ew = 0, eh = 0;
    const std::vector<uint32_t> low = ReadPpm(std::string(folder) + "/runs-low.ppm", ew, eh);
    ASSERT_EQ(ew, w);
    ASSERT_EQ(eh, h);
    const std::vector<uint32_t> high = ReadPpm(std::string(folder) + "/runs-high.ppm", ew, eh);
    const std::vector<uint32_t> got = host.GetFrame();
    ASSERT_EQ(got.size(), low.size());
    const PageBoundsComparison c = PageBoundsCompare(got, low, high, w, 0xFFFFFF);
    if (c.worst > 0) {
        const std::string out = std::string(::testing::TempDir()) + "/PageText-runs.png";
        host.WritePng(out);
        ADD_FAILURE() << "frame written to " << out;
    }
    EXPECT_EQ(c.worst, 0) << c.off << " of " << c.inked << " pixels outside the model's bounds; worst by " << c.worst
                          << " at " << c.worstAt.x << "," << c.worstAt.y;
    EXPECT_GT(c.inked, 3000);
    for (auto& run : drawable->runs)
        run->SetLine(nullptr);
    for (auto& line : lines)
        line->SetItems(nullptr);
    drawable->runs.clear();
    drawable->Close();
}

// The text drawable on a writer-made page, holding a heading, a bulleted
// (its first run on a box), a numbered (one number wide enough to push its text to a tab
// stop) and a picture-bulleted list (the picture a file stored beside the
// publication): scrolled down a line and back, with a selection, then after
// deleting a bullet paragraph's end (its text joins the numbered paragraph
// and takes that bullet) under another cache policy (drawn once more through
// the cache that policy engages under a depth-scaling host), and that text at
// twice the size (glyphs rendered at the doubled size, not the plain masks
// moved apart; the box doubled with them); then at the plain size scrolled
// to the next paragraph, and a page down at twice the size (the pictures
// doubled with their text). Each frame lies within the page model's bounds;
// each scroll lands where the model's says.
TEST_F(PageText, TextDrawableListFramesEqualTheModelsPictures)
{
    // The drawable makes its document and clip outline by class id.
    for (IRKLibraryEntryPoint* e :
         {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint(), RKTextModule::GetEntryPoint()}) {
        RKApp::GetCurrent()->RegisterLibrary(e);
        e->Release();
    }
    const std::string base = std::string(folder) + "/";
    RKInterfacePtr<RKGfxTextObject> text;
    text.Attach(new RKGfxTextObject(fonts.Get()));
    RKInterfacePtr<IRKPaginatedText> held;
    held.Attach(text->GetDocument());
    RKPaginatedText* document = dynamic_cast<RKPaginatedText*>(held.Get());
    ASSERT_NE(document, nullptr);
    // The page's size first: the picture bullets load for the page's session.
    PageTextFrame page;
    {
        std::ifstream in(base + "lists.txt");
        for (std::string line; std::getline(in, line);)
            if (auto f = LayoutCaseFields(line); !f.empty() && f[0] == "frame")
                page.width = std::stoi(f[1]), page.height = std::stoi(f[2]), page.paper = uint32_t(std::stoul(f[5]));
    }
    const int32_t w = page.width, h = page.height;
    // The bullets' picture is stored beside the publication by the writer.
    const std::string path =
        PageTextPublication(page.paper, w, h, "beside \"bullet.png\" file \"" + base + "bullet.png\"\n");
    ASSERT_FALSE(path.empty());
    RKTestPageHost host(w, h);
    ASSERT_TRUE(host.ShowPage(path, 10, RKTestPageHost::Chapter())) << host.GetError();
    pictureFolder = path.substr(0, path.rfind('/'));
    pictureSession = host.GetSession()->GetGfxSession();
    ASSERT_TRUE(Read(base + "lists.txt", page, document));
    int32_t pictured = 0;
    for (RKTextParagraphItem* p = document->FirstParagraph(); p; p = p->NextParagraph())
        if (auto* bullet = dynamic_cast<RKGraphicalBulletItem*>(p->GetBullet()))
            pictured += bullet->GetPicture() != nullptr;
    EXPECT_EQ(pictured, 3);
    // Runs on a box: a paragraph's first run and the box's colour.
    std::vector<RKInterfacePtr<RKGfxFillColour>> boxes;
    {
        std::ifstream in(base + "lists.txt");
        for (std::string line; std::getline(in, line);) {
            const auto f = LayoutCaseFields(line);
            if (f.empty() || f[0] != "background")
                continue;
            RKTextParagraphItem* p = document->FirstParagraph();
            for (int32_t k = std::stoi(f[1]); p && k > 0; --k)
                p = p->NextParagraph();
            ASSERT_TRUE(p && p->FirstLine() && p->FirstLine()->GetFirstItem());
            boxes.emplace_back();
            boxes.back().Attach(new RKGfxFillColour);
            boxes.back()->SetColour(uint32_t(std::stoul(f[2])));
            p->FirstLine()->GetFirstItem()->SetBackgroundFill(boxes.back().Get());
        }
    }
    EXPECT_EQ(boxes.size(), 1u);
    RKInterfacePtr<PageTextSize> size;
    size.Attach(new PageTextSize(RKRect(0, 0, w, h)));
    size->area.SetRect(RKRect(0, 0, w, h));
    ASSERT_TRUE(text->Init(host.GetSession()->GetRootGroup(), size.Get()));
    ink->SetColour(page.ink);

    for (const char* name : {"lists", "lists-down", "lists-selected", "lists-edited", "lists-scaled", "lists-paragraph",
                             "lists-page-scaled"}) {
        SCOPED_TRACE(name);
        PageTextFrame frame;
        {
            std::ifstream in(base + name + ".txt");
            for (std::string line; std::getline(in, line);)
                if (auto f = LayoutCaseFields(line); !f.empty() && f[0] == "frame")
                    frame.scrollX = std::stof(f[3]), frame.scrollY = std::stof(f[4]);
                else if (f[0] == "select")
                    frame.selectFirst = std::stoi(f[1]), frame.selectEnd = std::stoi(f[2]);
        }
        const std::string step = name;
        if (step == "lists-down") {
            text->ScrollDownLines(1, false);
            EXPECT_NEAR(document->GetScrollPosition().y, frame.scrollY, 1e-3f);
        } else if (step == "lists-selected") {
            text->ScrollUpLines(1);
            EXPECT_EQ(document->GetScrollPosition().y, 0.0f);
            document->SetCaret(2 * frame.selectFirst);
            document->ExtendSelection(2 * frame.selectEnd);
            text->SetDrawSelection(true);
        } else if (step == "lists-edited") {
            text->SetDrawSelection(false);
            text->SetCachePolicy(2);
            // The second bullet paragraph's end, deleted as an editor does.
            int32_t position = 2 * 66;
            IRKTextItem2* item = nullptr;
            document->FindItemAndOffset(&item, &position);
            ASSERT_NE(item, nullptr);
            RKInterfacePtr<RKLineItem2> line = RKLineItem2::From(item->GetLine());
            IRKLineItem2* following = nullptr;
            IRKTextItem2* pending = document->DeleteCharacters(&following, item, position, 1);
            document->LayoutItems(line.Get(), pending, following);
            if (line->PreviousLine()) {
                RKLineItem2* end = document->Reflow(line->PreviousLine());
                line->Paragraph()->AlignLines(line->PreviousLine(), end);
            }
            document->NumberBullets();
        } else if (step == "lists-scaled") {
            text->SetScale(2.0f);
        } else if (step == "lists-paragraph") {
            text->SetScale(1.0f);
            text->ScrollToNextParagraph(false);
            EXPECT_NEAR(document->GetScrollPosition().y, frame.scrollY, 1e-3f);
        } else if (step == "lists-page-scaled") {
            text->PageDown();
            EXPECT_NEAR(document->GetScrollPosition().y, frame.scrollY, 1e-3f);
            text->SetScale(2.0f);
        }
        text->Invalidate();
        host.RunPasses(2);
        ExpectFrameWithinTheModel(host, base + name, w, h, page.paper);
        if (step == "lists-edited") {
            // A host that scales depth only (a 3-D transform that leaves the
            // page picture in place) engages the cache: the edited text is
            // drawn once into it and the cache composited one to one, which
            // rounds edge pixels through the layer blend once more (within a
            // level of the frame drawn straight).
            const std::vector<uint32_t> straight = host.GetFrame();
            RKInterfacePtr<IRKGfxTransformOwner> place;
            ASSERT_TRUE(text->QueryInterface(IID_IRKGfxTransformOwner, place.GetVoidAddressOf()));
            RKGfxTransform deep;
            deep.Scale(1.0f, 1.0f, 2.0f);
            place->SetTransform(deep);
            ASSERT_EQ(text->GetCacheMode(), RKGfxObject::kCacheWhole);
            text->Invalidate();
            host.RunPasses(2);
            EXPECT_FALSE(text->IsCacheDirty());
            {
                const std::vector<uint32_t> through = host.GetFrame();
                ASSERT_EQ(through.size(), straight.size());
                int worst = 0, differing = 0;
                for (size_t i = 0; i < through.size(); ++i) {
                    int d = 0;
                    for (int shift : {0, 8, 16})
                        d = std::max(d, std::abs(int((through[i] >> shift) & 255) - int((straight[i] >> shift) & 255)));
                    worst = std::max(worst, d);
                    differing += d != 0;
                }
                EXPECT_LE(worst, 1) << differing << " pixels differ from the frame drawn straight";
            }
            // Repainted with the drawable's cache left valid: the page under
            // it is painted again and the text comes from the cache, in the
            // ink it was drawn with, not the ink changed behind its back.
            const std::vector<uint32_t> cached = host.GetFrame();
            ink->SetColour(page.ink ^ 0x00FFFF);
            RKInterfacePtr<IRKGfxDrawContextHost> context;
            text->GetDrawContext(context);
            ASSERT_TRUE(context);
            context->InvalidateDeviceRect(RKRect(0, 0, w, h));
            host.RunPasses(2);
            EXPECT_FALSE(text->IsCacheDirty());
            EXPECT_TRUE(host.GetFrame() == cached);
            // Invalidated, the cache is drawn again and the new ink shows.
            text->Invalidate();
            host.RunPasses(2);
            EXPECT_FALSE(host.GetFrame() == cached);
            ink->SetColour(page.ink);
            place->SetTransform(RKGfxTransform());
            EXPECT_EQ(text->GetCacheMode(), RKGfxObject::kNoCache);
        }
    }
    text->Close();
    pictureSession = nullptr;
}

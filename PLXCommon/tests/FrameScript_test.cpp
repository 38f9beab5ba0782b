// The drawing methods of frames, run by a script thread on a page shown in
// the run view on the headless host: the points, codes, pen and brush of the
// drawing the frame makes, and its pixels; the question methods on frames
// that are no question frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXFrameScript.h"
#include "PLXCommon/Objects/PLXPlayerFrame.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/tests/PLXTestViewRun.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"
#include "rklib2/RKVector/IRKVectorProperties.h"
#include "testsupport/RKTestViewHost.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "draw/RKDrawLibrary.h"

namespace FrameScriptTest {

struct Point {
    float x, y;
    int type;
    bool operator==(const Point& o) const { return x == o.x && y == o.y && type == o.type; }
};
std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << "," << p.y << ":" << p.type << ")"; }
using Contours = std::vector<std::vector<Point>>;

class FrameScript : public PLXTestViewRun {
protected:
    void SetUp() override
    {
        PLXTestViewRun::SetUp();
        if (HasFatalFailure())
            return;
        // The shapes and the drawer of vector shapes, as the player has them.
        for (IRKLibraryEntryPoint* e : {RKGetVectorLibraryEntryPoint(), RKGetDrawLibraryEntryPoint()}) {
            player.RegisterLibrary(e);
            e->Release();
        }
        FillWindowWithPage();
        // A white frame at (20, 20)-(220, 120): its centre is (120, 70).
        frame = Load(1, "20 20 220 120");
        question = Load(15, "240 20 300 80");
        ShowPageWithLook();
        page.DefineVariable("f", RKScriptValue(static_cast<RKScriptObject*>(frame)));
        page.DefineVariable("q", RKScriptValue(static_cast<RKScriptObject*>(question)));
        host->Run(1);
    }
    PLXPlayerFrame* Load(int16_t classId, const char* rect)
    {
        const std::string lines = "  frame 1/" + std::to_string(classId) + "/1\n    properties\n      active\n"
                                  "        hotspot\n          graphical\n            rect " + rect + "\n"
                                  "          passthrough 0\n"
                                  "        appearance id 1 parent 0\n          background type 1 colours 0x00FFFFFF 0\n";
        PLXWrittenFolder folder(0x05000110, lines);
        auto* made = new PLXPlayerFrame(PLXObjectCode(1, classId, 1));
        page.AddChild(made, nullptr);
        try {
            made->Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            ADD_FAILURE() << "the frame did not read";
        }
        return made;
    }
    void Run(const char* text)
    {
        StartScript(text);
        host->Run(50);
    }
    std::string Var(const char* name) { return PageVariable(name); }
    RKInterfacePtr<IRKGfxPolygon> Drawing() { return PLXFrameScript::GetDrawing(*frame, false); }
    Contours Points()
    {
        Contours out;
        RKInterfacePtr<IRKGfxPolygon> d = Drawing();
        RKInterfacePtr<IRKPolygon> polygon = d ? d->GetPolygon() : RKInterfacePtr<IRKPolygon>();
        if (!polygon)
            return out;
        RKPolygonPosition p = polygon->GetHeadPosition();
        while (p) {
            RKInterfacePtr<IRKContour> c;
            polygon->GetNext(c, &p);
            out.emplace_back();
            for (int32_t i = 0; i < c->GetPointCount(); ++i)
                out.back().push_back({c->GetXArray()[i], c->GetYArray()[i], c->GetTypeArray()[i]});
        }
        return out;
    }
    static uint32_t ColourOf(RKInterfacePtr<IRKGfxFill> fill, int32_t* alpha = nullptr)
    {
        RKInterfacePtr<IRKGfxFillColour> colour;
        if (!fill || !fill.QueryInto(IID_IRKGfxFillColour, colour))
            return 0xDEADBEEF;
        if (alpha)
            *alpha = fill->GetOpacity();
        return colour->GetColour();
    }

    PLXPlayerFrame* frame = nullptr;
    PLXPlayerFrame* question = nullptr;
};

} // namespace FrameScriptTest

using FrameScriptTest::Contours;
using FrameScriptTest::FrameScript;

TEST_F(FrameScript, LinesRectanglesAndPointsAreKeptAboutTheFrameCentre)
{
    Run("f.ClearDraw(); f.DrawLine(1);");
    EXPECT_FALSE(Drawing()) << "nothing made the drawing";
    Run("var p = new Object(); p.x = 10; p.y = 20; var r = new Object(); r.x = 30; f.DrawLine(p, r);");
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_EQ(Points(), (Contours{{{-110, -50, 17}, {-90, -70, 20}}}));
    Run("f.DrawRectangle(100, 60, 40, 20);");
    ASSERT_EQ(Points().size(), 2u);
    EXPECT_EQ(Points()[1], (std::vector<FrameScriptTest::Point>{{-20, -10, 16}, {20, -10, 20}, {20, 10, 20}, {-20, 10, 20}}));
    // Points edit contour 0, which contour numbers given out one after
    // another make the last contour: here the only one. They are appended
    // at -1 and at the count, inserted inside, moved, and removed except
    // the first.
    Run("f.ClearDraw(); f.DrawLine(10, 20, 30, 0); f.AddPoint(-1, 125, 76); f.AddPoint(3, 120, 70); f.AddPoint(1, 0, 0); f.AddPoint(9, 1, 1);"
        "f.MovePoint(-1, 121, 71); f.MovePoint(7, 0, 0);");
    EXPECT_EQ(Points()[0], (std::vector<FrameScriptTest::Point>{
                               {-110, -50, 17}, {-120, -70, 20}, {-90, -70, 20}, {5, 6, 20}, {1, 1, 20}}));
    Run("f.RemovePoint(); f.RemovePoint(0); f.RemovePoint(1); f.RemovePoint(-1); f.RemovePoint(-1);"
        "f.RemovePoint(-1); f.RemovePoint();");
    EXPECT_EQ(Points()[0], (std::vector<FrameScriptTest::Point>{{-110, -50, 17}}));
    // Built shapes fill their rectangle: a star of -3 points has 100, a
    // polygon of 2 sides is a triangle.
    Run("f.ClearDraw(); f.DrawStar(20, 20, 100, 50, -3); f.DrawRegPoly(20, 20, 100, 50, 2); f.DrawStar(0, 0, 10, 10, 7);");
    const Contours built = Points();
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[0].size(), 200u);
    EXPECT_EQ(built[1].size(), 3u);
    EXPECT_EQ(built[2].size(), 14u);
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    for (const auto& p : built[1])
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    EXPECT_NEAR(l, -100, 1e-3);
    EXPECT_NEAR(t, -50, 1e-3);
    EXPECT_NEAR(r, 0, 1e-3);
    EXPECT_NEAR(b, 0, 1e-3);
    Run("f.ClearDraw(); f.DrawEllipse(20, 20, 100, 50, 9); f.DrawRoundRectangle(20, 20, 100, 50, -8);");
    EXPECT_EQ(Points().size(), 2u);
}

TEST_F(FrameScript, PenAndBrushFollowTheColourAndStyleForms)
{
    Run("f.SetLineColour('#FF0000', 50);");
    RKInterfacePtr<IRKGfxPolygon> d = Drawing();
    ASSERT_TRUE(d);
    int32_t alpha = -1;
    EXPECT_EQ(ColourOf(d->GetPen()->GetFill(), &alpha), 0x0000FFu);
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(d->GetPen()->GetWidth(), 1.0f);
    Run("f.SetLineColour(255, 0, 0);");
    int32_t plain = -1;
    EXPECT_EQ(ColourOf(d->GetPen()->GetFill(), &plain), 0x0000FFu);
    EXPECT_EQ(plain, 255) << "a new fill's own alpha";
    Run("f.SetFillColour(300, -5, 0);");
    EXPECT_EQ(ColourOf(d->GetBrush()->GetFill()), 0x0000FFu);
    Run("f.SetLineStyle(3, 2);");
    RKInterfacePtr<IRKVectorPenProperties2> pen2;
    ASSERT_TRUE(d->GetPen().QueryInto(IID_IRKVectorPenProperties2, pen2));
    EXPECT_EQ(pen2->GetWidth(), 3.0f);
    ASSERT_NE(pen2->GetStyle(), nullptr);
    EXPECT_EQ(pen2->GetStyle()->GetKind(), 4u);
    float* dashes = nullptr;
    uint32_t count = 0;
    pen2->GetStyle()->GetDashes(&dashes, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(dashes[0], 3.0f);
    EXPECT_EQ(dashes[1], 0.0f);
    Run("f.SetLineStyle(2, 1); f.SetLineStyle(2, 7);");
    EXPECT_EQ(pen2->GetStyle()->GetKind(), 1u);
    Run("f.SetLineStyle(-1);");
    EXPECT_FALSE(d->GetPen());
    Run("f.SetLineColour(-1); f.SetFillColour(-1);");
    EXPECT_FALSE(d->GetPen());
    EXPECT_FALSE(d->GetBrush());
}

TEST_F(FrameScript, ADrawingIsShownWithTheFrame)
{
    EXPECT_EQ(host->GetPixel(60, 50), 0xFFFFFFu);
    Run("f.SetFillColour(0, 0, 255); f.SetLineColour(-1); f.DrawRectangle(40, 40, 40, 20);");
    host->Run(100);
    EXPECT_EQ(host->GetPixel(60, 50), 0x0000FFu) << "blue (the host reads RGB)";
    EXPECT_EQ(host->GetPixel(90, 50), 0xFFFFFFu);
    EXPECT_EQ(host->GetPixel(60, 65), 0xFFFFFFu);
}

TEST_F(FrameScript, QuestionMethodsNeedAQuestionTheTestManagerKnows)
{
    // The plain frame is no question; the question frame's page has no
    // test manager here: nothing happens and nothing is answered.
    Run("a = typeof f.GetQuestionCorrect(); b = typeof q.GetQuestionValue(); f.SetUserAnswer(1);"
        "q.ConfirmQuestion(); c = typeof q.GetQuestionPossible();");
    EXPECT_EQ(Var("a"), "undefined");
    EXPECT_EQ(Var("b"), "undefined");
    EXPECT_EQ(Var("c"), "undefined");
}

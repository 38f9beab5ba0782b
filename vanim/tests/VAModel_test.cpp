// Random time movies laid out, compiled and played, against the
// independent model's cells, commands, progress, opacities and frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "rklib2/RKVector/RKColourScheme.h"
#include "vanim/RKVALetterObject.h"
#include "vanim/RKVAMorphColour.h"
#include "vanim/RKVACell.h"
#include "vanim/RKVAControlCommand.h"
#include "vanim/RKVAMoviePlayer.h"
#include "vanim/RKVATimeMovie.h"
#include "vanim/tests/VATestObjects.h"

namespace {

float FloatOf(const std::string& hex)
{
    const uint32_t u = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

uint32_t BitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

std::string Hex(uint32_t u)
{
    char b[16];
    std::snprintf(b, sizeof b, "%08x", u);
    return b;
}

// The cells of a movie as the model prints them.
std::string Cells(RKVAMovie* m)
{
    std::ostringstream out;
    for (int32_t j = 0; j < m->GetCellCount(); ++j) {
        auto* cell = dynamic_cast<RKVACell*>(m->GetCellAt(j));
        for (int32_t r = 0; r < cell->GetRowCount(); ++r)
            for (int32_t i = 0; i < cell->GetRowUsed(r); ++i) {
                IRKVACommand* c = cell->GetRowCommand(r, i);
                if (auto* s = dynamic_cast<RKVAShowCommand*>(c))
                    out << "show " << j << ' ' << r << ' ' << s->GetObjectIndex() << ' ' << s->GetLayer() << ' '
                        << Hex(BitsOf(s->GetRatio())) << ' ' << s->GetOpacity() << '\n';
                else if (auto* k = dynamic_cast<RKVAControlCommand*>(c))
                    out << "control " << j << ' ' << r << ' ' << k->GetKind() << ' ' << k->GetTarget() << '\n';
            }
    }
    return out.str();
}

struct Case {
    std::map<int, RKInterfacePtr<RKVADrawObject>> objects;
    std::map<int, RKVATimeMovie*> movies;
    std::map<int, std::string> expectedCells;
    std::map<int, int32_t> expectedCounts;
    RKVATimeMovie* top = nullptr;
    RKInterfacePtr<RKVAMoviePlayer> player;

    ~Case()
    {
        if (player)
            player->Close();
        if (top)
            top->Dispose();
    }
};

} // namespace

TEST(VAModel, CompiledCellsAndPlayingMatchTheModel)
{
    const char* dir = std::getenv("RK_VANIM_ORACLE");
    if (!dir)
        GTEST_SKIP() << "RK_VANIM_ORACLE is not set (the model's fixture)";
    std::ifstream in(std::string(dir) + "/cases.txt");
    ASSERT_TRUE(in.good());
    std::unique_ptr<Case> c;
    std::string line, name;
    int cases = 0, updates = 0, morphs = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string word;
        f >> word;
        if (word == "case") {
            c = std::make_unique<Case>();
            f >> name;
            ++cases;
        } else if (word == "obj") {
            int id, layer;
            f >> id >> layer;
            auto o = VANew<VATestObject>();
            o->SetLayer(layer);
            c->objects[id] = RKInterfacePtr<RKVADrawObject>(o.Get());
        } else if (word == "child") {
            int parent, child;
            f >> parent >> child;
            c->objects[parent]->AddChild(RKInterfacePtr<IRKVAObject>(static_cast<IRKVAObject*>(c->objects[child].Get())));
        } else if (word == "movie") {
            int id, rate, layers, loop;
            f >> id >> rate >> layers >> loop;
            auto m = VANew<RKVATimeMovie>();
            m->SetFrameRate(rate);
            m->SetLayerCount(layers);
            m->SetLoop(loop != 0);
            c->movies[id] = m.Get();
            c->objects[id] = RKInterfacePtr<RKVADrawObject>(m.Get());
            if (!c->top)
                c->top = m.Get();
        } else if (word == "entry" || word == "static") {
            int movie, target;
            f >> movie >> target;
            IRKVAObject* object = static_cast<IRKVAObject*>(c->objects[target].Get());
            if (word == "static") {
                c->movies[movie]->AddStaticObject(object);
                continue;
            }
            RKVAEntryInfo e;
            std::string duration, start, end;
            f >> e.flags >> duration >> start;
            e.duration = FloatOf(duration);
            if (start != "none") {
                f >> end;
                auto a = VANew<RKGfxDisplayData>(), b = VANew<RKGfxDisplayData>();
                a->AppendProperty(1, 0, FloatOf(start));
                b->AppendProperty(1, 0, FloatOf(end));
                e.startData = a.Get();
                e.endData = b.Get();
            }
            c->movies[movie]->AddTimedObject(object, e);
        } else if (word == "scale") {
            std::string s;
            f >> s;
            const float scale = FloatOf(s);
            const float total = c->top->ComputeTimes();
            std::getline(in, line);
            EXPECT_EQ(line, "total " + Hex(BitsOf(total))) << name;
            c->top->Compile(&scale);
        } else if (word == "cells") {
            int movie, count;
            f >> movie >> count;
            c->expectedCounts[movie] = count;
        } else if (word == "show" || word == "control") {
            int movie;
            f >> movie;
            std::string rest;
            std::getline(f, rest);
            c->expectedCells[movie] += word + rest + "\n";
        } else if (word == "play") {
            for (auto& [id, m] : c->movies) {
                EXPECT_EQ(m->GetCellCount(), c->expectedCounts[id]) << "case " << name << " movie " << id;
                EXPECT_EQ(Cells(m), c->expectedCells[id]) << "case " << name << " movie " << id;
            }
            c->player = VANew<RKVAMoviePlayer>();
            c->player->SetMovie(RKInterfacePtr<IRKVAMovie>(static_cast<IRKVAMovie*>(c->top)));
            c->player->Play();
        } else if (word == "seek") {
            int frame, origin;
            f >> frame >> origin;
            c->player->Seek(frame, origin);
        } else if (word == "update") {
            uint32_t now, due;
            int frame, playing;
            f >> now >> frame >> due >> playing;
            std::string shown, rest;
            while (f >> rest)
                shown += (shown.empty() ? "" : " ") + rest;
            uint32_t got = 0;
            c->player->Update(now, &got);
            std::string list;
            if (const RKVADrawList* l = c->player->GetCurrentList())
                for (const auto& s : l->GetCommands())
                    list += (list.empty() ? "" : " ") + std::to_string(s->GetObjectIndex()) + ":" +
                            std::to_string(s->GetOpacity());
            EXPECT_EQ(c->player->GetCurrentFrame(), frame) << "case " << name << " at " << now;
            EXPECT_EQ(got, due) << "case " << name << " at " << now;
            EXPECT_EQ(c->player->IsPlaying(), playing != 0) << "case " << name << " at " << now;
            EXPECT_EQ(list, shown) << "case " << name << " at " << now;
            ++updates;
        } else if (word == "end") {
            c.reset();
        } else if (word == "morph") {
            std::string colour, from, to, ratio;
            int lightness;
            double hue, saturation;
            f >> colour >> from >> to >> ratio >> lightness >> hue >> saturation;
            const uint32_t base = uint32_t(std::strtoul(colour.c_str(), nullptr, 16));
            auto fill = VANew<RKGfxFillColour>();
            fill->SetColour(base);
            auto letters = VANew<RKVALetterObject>();
            letters->SetFill(RKInterfacePtr<IRKGfxFill>(static_cast<IRKGfxFill*>(fill.Get())));
            auto morph = VANew<RKVAMorphColour>();
            morph->SetMorph(kRKVAMorphLightness, FloatOf(from), FloatOf(to));
            ASSERT_TRUE(morph->Attach(RKInterfacePtr<IRKVADrawObject>(letters.Get())));
            const float r = FloatOf(ratio);
            morph->Apply(&r);
            const uint32_t got = fill->GetColour();
            EXPECT_EQ(int((RKRgbToHsl(got) >> 16) & 0xFF), lightness) << line;
            // Away from black and white, hue and saturation stay the colour's (colorsys).
            const double rr = (got & 0xFF) / 255.0, gg = ((got >> 8) & 0xFF) / 255.0, bb = ((got >> 16) & 0xFF) / 255.0;
            const double mx = std::max({rr, gg, bb}), mn = std::min({rr, gg, bb});
            if (saturation > 0.3 && lightness > 60 && lightness < 195 && mx > mn) {
                const double l = (mx + mn) / 2, d = mx - mn;
                const double s2 = l <= 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
                double h = mx == rr ? (gg - bb) / d : mx == gg ? 2.0 + (bb - rr) / d : 4.0 + (rr - gg) / d;
                h = std::fmod(h * 60.0 + 360.0, 360.0);
                const double dh = std::fabs(h - hue);
                EXPECT_LE(std::min(dh, 360.0 - dh), 4.0) << line;
                EXPECT_NEAR(s2, saturation, 0.05) << line;
            }
            ++morphs;
        }
        if (HasFailure())
            break;
    }
    EXPECT_EQ(cases, 300);
    EXPECT_GT(updates, 1000);
    EXPECT_EQ(morphs, 500);
}

// Runs measured against the independent model's cases (written by
// testsupport/text_measure_model.py as a fixture): every character position
// equal, the widths within 1e-4; and, without spacing, against HarfBuzz's
// advances with kerning off.
#include <gtest/gtest.h>

#include <hb.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/RKTextLibrary.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"

namespace {

class ModelApp : public RKApp {
public:
    ModelApp() { RegisterThread(); }
    ~ModelApp() override { UnregisterThread(); }
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKUpdateTargetRegistry* GetUpdateTargetRegistry() override { return nullptr; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
};

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, separator))
        fields.push_back(field);
    return fields;
}

std::u16string FromHex(const std::string& hex)
{
    std::u16string text;
    for (size_t i = 0; i + 3 < hex.size(); i += 4) {
        const unsigned lo = unsigned(std::stoul(hex.substr(i, 2), nullptr, 16));
        const unsigned hi = unsigned(std::stoul(hex.substr(i + 2, 2), nullptr, 16));
        text.push_back(char16_t(lo | hi << 8));
    }
    return text;
}

// A kerning table name of letters only (digits other than 5 vanish from names).
std::string TableName(int n)
{
    std::string name = "Case";
    do {
        name.push_back(char('a' + n % 26));
        n /= 26;
    } while (n);
    return name;
}

std::vector<int32_t> HarfBuzzPositions(const std::string& path, const std::u16string& text)
{
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const int upem = int(hb_face_get_upem(face));
    hb_font_set_scale(font, upem, upem);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0, int(text.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t features[2];
    hb_feature_from_string("-kern", -1, &features[0]);
    hb_feature_from_string("-liga", -1, &features[1]);
    hb_shape(font, buffer, features, 2);
    unsigned count = 0;
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<int32_t> out;
    int32_t pen = 0;
    for (unsigned i = 0; i < count; ++i)
        out.push_back(pen += positions[i].x_advance);
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

} // namespace

TEST(TextItemModel, RandomRunsMeasureAsTheModel)
{
    const char* file = std::getenv("RK_TEXT_MEASURE_CASES");
    if (!file)
        GTEST_SKIP() << "RK_TEXT_MEASURE_CASES is set by ctest's model fixture";
    ModelApp app;
    IRKLibraryEntryPoint* entry = RKGetTextLibraryEntryPoint();
    app.RegisterLibrary(entry);
    entry->Release();
    RKInterfacePtr<IRKTextKern> kern;
    ASSERT_TRUE(app.GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, kern, nullptr, true));
    auto draw = TextTestDraw();
    std::map<std::string, RKInterfacePtr<RKTextFont>> fonts;
    std::ifstream in(file);
    std::string line;
    int cases = 0, shaped = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Split(line, '\t');
        ASSERT_EQ(f.size(), 26u) << line;
        const std::string& path = f[1];
        if (!fonts.count(path))
            fonts[path] = LoadTextTestFont(draw.Get(), path);
        const float points = std::stof(f[2]), scale = std::stof(f[3]);
        const int32_t dpi = std::stoi(f[4]);
        const std::u16string text = FromHex(f[5]);
        const float widthScale = std::stof(f[6]), letter = std::stof(f[7]), word = std::stof(f[8]);
        const int32_t tracking = std::stoi(f[9]);
        const int16_t mode = int16_t(std::stoi(f[11]));
        const bool bold = f[12] == "1", italic = f[13] == "1", outline = f[14] == "1";

        auto run = NewTextRun(fonts[path].Get(), points, dpi);
        run->SetScale(scale);
        run->SetWidthScale(&widthScale);
        run->SetBold(&bold);
        run->SetItalic(&italic);
        run->SetOutline(&outline);
        run->SetBaselineMode(mode);
        run->SetTextW(text.c_str());
        run->SetTracking(tracking);
        if (f[10] != "-") {
            const std::string name = TableName(cases);
            for (const std::string& pair : Split(f[10], ',')) {
                const std::vector<std::string> p = Split(pair, ':');
                kern->SetPair(name.c_str(), std::stoi(p[0]) | std::stoi(p[1]) << 16, std::stoi(p[2]));
            }
            run->SetKerning(true, name.c_str());
        }
        run->SetLetterSpacing(letter);
        run->SetWordSpacing(word);
        run->Measure();

        SCOPED_TRACE(line);
        ASSERT_EQ(run->GetLength(), std::stoi(f[15]));
        EXPECT_EQ(run->GetTrailingSpaceCount(), std::stoi(f[16]));
        std::vector<int32_t> expected;
        if (f[17] != "-")
            for (const std::string& p : Split(f[17], ' '))
                expected.push_back(std::stoi(p));
        EXPECT_EQ(run->GetCharacterPositions(), expected);
        auto near = [](float value, const std::string& field) {
            const double want = std::stod(field);
            return std::fabs(double(value) - want) <= 1e-4 * std::max(1.0, std::fabs(want));
        };
        EXPECT_TRUE(near(run->GetTextWidth(), f[18])) << run->GetTextWidth();
        EXPECT_TRUE(near(run->GetSpaceWidth(), f[19])) << run->GetSpaceWidth();
        EXPECT_TRUE(near(run->GetSpacingTotal(), f[20])) << run->GetSpacingTotal();
        EXPECT_TRUE(near(run->GetExtraPerSpace(), f[21])) << run->GetExtraPerSpace();
        EXPECT_TRUE(near(run->GetNominalWidth(), f[22])) << run->GetNominalWidth();
        EXPECT_TRUE(near(run->GetWidth(), f[23])) << run->GetWidth();
        EXPECT_EQ(run->GetTransform()->GetOutlineExtra(), std::stoi(f[24]));
        EXPECT_EQ(run->GetTransform()->GetWeight(), std::stoi(f[25]));

        // Plain runs advance as HarfBuzz shapes them with kerning off.
        const bool plain = letter == 0.0f && word == 0.0f && tracking == 100 && f[10] == "-" && !bold;
        bool covered = true;
        for (char16_t c : text)
            covered &= c < 0x100;
        if (plain && covered && !expected.empty()) {
            std::vector<int32_t> hb = HarfBuzzPositions(path, text.substr(0, expected.size()));
            EXPECT_EQ(hb, expected);
            ++shaped;
        }
        ++cases;
    }
    EXPECT_GE(cases, 100);
    EXPECT_GE(shaped, 10);
}

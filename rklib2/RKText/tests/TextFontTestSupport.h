#pragma once
// The drawing module and the fixture fonts for the font tests: fontTools
// writes the fonts and what it reads back from them (fonts.txt) into the
// folder named by RK_TEXT_TEST_FONTS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "draw/RKDraw.h"
#include "rklib2/RKText/RKReferencedData.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

struct TextTestFontInfo {
    std::string file;
    int upem = 0;
    int box[4] = {};
    uint32_t codePages = 0;
    std::string family, style, full;
    // code -> advance, xMin, yMin, xMax, yMax
    std::map<int, std::vector<int>> glyphs;
};

inline std::string TextTestFontFolder()
{
    const char* folder = std::getenv("RK_TEXT_TEST_FONTS");
    return folder ? folder : "";
}

inline std::string TextTestFont(const std::string& file)
{
    return TextTestFontFolder() + "/" + file;
}

// A line of an oracle's table, split at its tabs.
inline std::vector<std::string> TextTestFields(const std::string& line)
{
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');)
        f.push_back(field);
    return f;
}

inline std::map<std::string, TextTestFontInfo> TextTestFontOracle()
{
    std::map<std::string, TextTestFontInfo> fonts;
    std::ifstream in(TextTestFontFolder() + "/fonts.txt");
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = TextTestFields(line);
        if (f.size() >= 11 && f[0] == "font") {
            TextTestFontInfo& info = fonts[f[1]];
            info.file = f[1];
            info.upem = std::stoi(f[2]);
            for (int i = 0; i < 4; ++i)
                info.box[i] = std::stoi(f[3 + i]);
            info.codePages = uint32_t(std::stoul(f[7]));
            info.family = f[8];
            info.style = f[9];
            info.full = f[10];
        } else if (f.size() >= 8 && f[0] == "glyph") {
            std::vector<int> values;
            for (int i = 3; i < 8; ++i)
                values.push_back(std::stoi(f[i]));
            fonts[f[1]].glyphs[std::stoi(f[2])] = values;
        }
    }
    return fonts;
}

inline std::vector<uint8_t> TextTestFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A referenced block holding a copy of the bytes.
inline RKInterfacePtr<IRKReferencedData> TextTestData(const std::vector<uint8_t>& bytes)
{
    RKInterfacePtr<IRKUnknown> made;
    made.Attach(RKReferencedData::Create(nullptr));
    RKInterfacePtr<IRKReferencedData> data;
    made.QueryInto(IID_IRKReferencedData, data);
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    data->SetData(block, int32_t(bytes.size()));
    return data;
}

// An open drawing object of its own.
inline RKInterfacePtr<RKDraw> TextTestDraw()
{
    RKInterfacePtr<RKDraw> draw;
    draw.Attach(new RKDraw);
    const int32_t value = 0;
    draw->Open(&value, nullptr);
    return draw;
}

#define RK_REQUIRE_TEXT_TEST_FONTS()                                                                                  \
    do {                                                                                                            \
        if (TextTestFontFolder().empty())                                                                           \
            GTEST_SKIP() << "RK_TEXT_TEST_FONTS is set by ctest's font fixture";                                    \
    } while (0)

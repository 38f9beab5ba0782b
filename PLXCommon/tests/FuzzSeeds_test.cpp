// Writes the seed corpora of the fuzz targets when RK_WRITE_FUZZ_SEEDS names
// the corpus folder (PLXCommon/fuzz/corpus); otherwise skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PLXCommon/Actions/PLXExpressionValue.h"
#include "PLXCommon/Objects/PLXViewLayout.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXTestSupport.h"

using namespace PLXTestBytes;

namespace {

void Save(const char* target, const char* name, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path dir = std::filesystem::path(std::getenv("RK_WRITE_FUZZ_SEEDS")) / target;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void SeedKey4(RKCompiledFile& c, int16_t kind, int16_t cls)
{
    uint8_t key[8];
    PLXObjectCode(kind, cls, 0).ToBytes(key);
    c.OpenFolder(key, 4, true, false, false);
}

void SeedEvents(RKCompiledFile& c)
{
    c.OpenFolder(nullptr, 0, true, false, false);
    SeedKey4(c, 3, 0);
    c.WriteString(RKString("click"));
    SeedKey4(c, 3, 1);
    PLXObjectCode(0, 0, 17).Write(c);
    W32(c, 12);
    PLXObjectCode(0, 3, 1).Write(c);
    PLXObjectCode(0, 4, 2).Write(c);
    W32(c, 0);
    c.CloseFolder();
    SeedKey4(c, 3, 17);
    W32(c, 700);
    PLXObjectCode(1, 5, 5).Write(c);
    W32(c, 0);
    c.CloseFolder();
    SeedKey4(c, 3, 105);
    c.WriteString(RKString("Go"));
    c.CloseFolder();
    c.CloseFolder();
    c.CloseFolder();
}

void SeedNode(RKCompiledFile& c, int32_t unique, int depth)
{
    uint8_t key[8];
    PLXObjectCode(1, 1, unique).ToBytes(key);
    c.OpenFolder(key, 8, true, false, false);
    c.OpenFolder(nullptr, 0, true, false, false);
    W16(c, 1);
    W32(c, 0);
    c.WriteString(RKString("Main"));
    c.OpenFolder(nullptr, 0, true, false, false);
    SeedEvents(c);
    c.OpenFolder("ADDR", 4, true, false, false);
    W8(c, 1);
    c.OpenFolder(nullptr, 0, true, false, false);
    W32(c, 1);
    PLXResourceIdentifier id;
    id.SetFileName("name.png", -1);
    id.Write(c, 0x5000100);
    c.WriteString(RKString("name"));
    c.CloseFolder();
    c.CloseFolder();
    c.CloseFolder();
    c.CloseFolder();
    c.WriteString(RKString("node"));
    if (depth > 0) {
        SeedNode(c, unique * 2, depth - 1);
        SeedNode(c, unique * 2 + 1, depth - 1);
    }
    c.CloseFolder();
}

// Version and folder 0's content, as the wrapped-folder targets take them.
std::vector<uint8_t> FolderSeed(const std::vector<uint8_t>& container)
{
    auto get = [&](size_t at) {
        return uint32_t(container[at]) | uint32_t(container[at + 1]) << 8 | uint32_t(container[at + 2]) << 16 |
               uint32_t(container[at + 3]) << 24;
    };
    size_t start = 28 + 4 * size_t(get(24)) + get(28) + 8; // past the record's length and number
    std::vector<uint8_t> seed;
    for (size_t i = 20; i < 24; ++i)
        seed.push_back(container[i]);
    for (size_t i = start; i < container.size(); ++i)
        seed.push_back(container[i]);
    return seed;
}

void SeedPage(RKCompiledFile& c, uint8_t elements, uint32_t tag)
{
    c.OpenFolder(nullptr, 0, true, false, false);
    W32(c, 0xFFFFFF);
    for (int32_t v : {0, 0, 800, 600})
        W32(c, uint32_t(v));
    c.WriteString(RKString("Page 1"));
    W32(c, 3000);
    PLXObjectCode(0, 4, 2).Write(c);
    W8(c, 1);
    PLXObjectCode(0, 4, 9).Write(c);
    SeedEvents(c);
    W8(c, elements);
    if (elements & 0x01) {
        SeedKey4(c, 3, 34);
        W32(c, 1);
        c.CloseFolder();
    }
    if (elements & 0x10) {
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 1);
        c.WriteString(RKString("v"));
        PLXExpressionValue(RKScriptValue(RKScriptKindNull)).Write(c);
        W8(c, 1);
        W8(c, 0);
        c.CloseFolder();
    }
    W8(c, 0);
    W8(c, 1);
    W32(c, tag);
    PLXResourceIdentifier id;
    id.SetResource(12, 0, "avi");
    id.SetType(1);
    if (tag == 0x56445644) {
        id.Write(c, 0x5000100);
        PLXObjectCode(0, 0, 8).Write(c);
        W8(c, 1);
        W32(c, 2);
        W32(c, 7);
        W32(c, 8);
        W32(c, 9);
    } else if (tag == 0x4D445644) {
        W32(c, 0xFF00);
        W32(c, 3000);
        W8(c, 0);
        id.Write(c, 0x5000100);
    } else {
        W32(c, 1);
    }
    c.OpenFolder("ADDR", 4, true, false, false);
    W8(c, 0);
    c.CloseFolder();
    c.CloseFolder();
}

// The question options of the new form, as both seeds that hold them write them.
void SeedNewFormQuestion(RKCompiledFile& c)
{
    W32(c, 1);
    W8(c, 0);
    W32(c, 4);
    W32(c, 1);
    uint8_t d[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    c.Write(d, 8);
    W8(c, 1);
    c.WriteString(RKString("Yes"));
    c.WriteString(RKString("yes"));
    for (uint8_t b : {0, 1, 0, 0, 1})
        W8(c, b);
    W32(c, 3);
    W32(c, 2);
}

} // namespace

TEST(FuzzSeeds, Write)
{
    if (!std::getenv("RK_WRITE_FUZZ_SEEDS"))
        GTEST_SKIP() << "set RK_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
    Save("ObjectTree", "tree", PLXTestContainer(0x5000100, [](RKCompiledFile& c) { SeedNode(c, 1, 2); }).Bytes());
    Save("ObjectTree", "old-version", PLXTestContainer(0x5000008, [](RKCompiledFile& c) { SeedNode(c, 1, 1); }).Bytes());

    Save("ViewLayout", "grid", PLXTestContainer(0x5000100, [](RKCompiledFile& c) {
             c.OpenFolder(nullptr, 0, true, false, false);
             W32(c, PLXViewLayout::kGrid | 0x20);
             W16(c, 100);
             W16(c, 100);
             W16(c, 2);
             W16(c, 1);
             for (int16_t v : {1, 2}) {
                 W32(c, PLXViewLayout::kView | 0x1000 | 0x2000);
                 W16(c, 50);
                 W16(c, 100);
                 W16(c, uint16_t(v));
             }
             c.CloseFolder();
         }).Bytes());

    Save("EventList", "events-and-case", PLXTestContainer(0x5000100, [](RKCompiledFile& c) {
             SeedEvents(c);
             c.OpenFolder(nullptr, 0, true, false, false);
             c.CloseFolder();
             W16(c, 2);
             PLXExpressionValue(RKScriptValue(10.0)).Write(c);
             PLXExpressionValue(RKScriptValue(5.0)).Write(c);
             PLXExpressionValue(RKScriptValue("a")).Write(c);
             PLXExpressionValue(RKScriptValue(RKScriptKindNull)).Write(c);
             SeedKey4(c, 3, 1);
             PLXObjectCode(1, 2, 3).Write(c);
             W32(c, 13);
             PLXObjectCode(0, 3, 1).Write(c);
             PLXObjectCode(0, 4, 2).Write(c);
             c.CloseFolder();
         }).Bytes());

    Save("PageProperties", "plain", FolderSeed(PLXTestContainer(0x5000100, [](RKCompiledFile& c) { SeedPage(c, 0, 0); }).Bytes()));
    Save("PageProperties", "video", FolderSeed(PLXTestContainer(0x5000100, [](RKCompiledFile& c) {
                                                   SeedPage(c, 0x11, 0x56445644);
                                               }).Bytes()));
    Save("PageProperties", "menu", FolderSeed(PLXTestContainer(0x5000049, [](RKCompiledFile& c) {
                                                  SeedPage(c, 0x10, 0x4D445644);
                                              }).Bytes()));
    Save("QuestionOptions", "old-form", PLXTestContainer(0x5000100, [](RKCompiledFile& c) {
             W8(c, 1);
             W32(c, 2);
             W32(c, 2);
             W32(c, 10);
             W8(c, 1);
             W32(c, 0);
             W8(c, 0);
         }).Bytes());
    Save("QuestionOptions", "new-form", PLXTestContainer(0x5000107, [](RKCompiledFile& c) {
             SeedNewFormQuestion(c);
         }).Bytes());
}

namespace {

// A page's index record keyed by its code, its content in the same folder
// (property sets and one object), and the question options of the new form.
void SeedPageIndex(RKCompiledFile& c, bool withQuestion)
{
    c.OpenFolder(nullptr, 0, true, false, false);
    W16(c, 1);
    W32(c, 1);
    SeedPage(c, 0, 0);
    c.CloseFolder();
    SeedNode(c, 5, 0);
    uint8_t key[8];
    PLXObjectCode(0, 4, 1).ToBytes(key);
    c.OpenFolder(key, 8, true, false, false);
    W32(c, 0); // content folder
    W32(c, 0); // part
    W32(c, 0); // last folder
    W8(c, 1);
    PLXObjectCode(0, 4, 7).Write(c);
    c.WriteString(RKString("Intro"));
    if (c.GetVersion() >= 0x500001E) {
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 0);
        c.CloseFolder();
    }
    c.OpenFolder(nullptr, 0, true, false, false);
    W32(c, 2);
    PLXObjectCode(1, 1, 5).Write(c);
    PLXObjectCode(1, 1, 6).Write(c);
    c.WriteString(RKString("Button 1"));
    c.WriteString(RKString("Title 1"));
    c.CloseFolder();
    W32(c, 2);
    for (uint32_t v : {0x200u, 1u, 2u, 100u, 0u, 0x201u, 3u, 4u, 150u, 0xFFFFFFFFu})
        W32(c, v);
    W32(c, withQuestion ? 1 : 0);
    if (withQuestion) {
        PLXObjectCode(1, 15, 9).Write(c);
        SeedNewFormQuestion(c);
    }
    c.CloseFolder();
}

void SeedActions(RKCompiledFile& c)
{
    SeedKey4(c, 3, 1);
    PLXObjectCode(0, 0, 17).Write(c);
    W32(c, 1203);
    PLXObjectCode(0, 3, 1).Write(c);
    PLXObjectCode(0, 4, 2).Write(c);
    W32(c, 44);
    c.CloseFolder();
    SeedKey4(c, 3, 3);
    PLXObjectCode(0, 0, 1).Write(c);
    W32(c, 121);
    PLXObjectCode(0, 3, 1).Write(c);
    PLXObjectCode(0, 4, 2).Write(c);
    W32(c, 0);
    PLXObjectCode(0, 0, 5).Write(c);
    PLXObjectCode(0, 0, 10).Write(c);
    c.WriteString(RKString("\"Page \" + n"));
    c.CloseFolder();
    SeedKey4(c, 3, 3);
    PLXObjectCode(0, 0, 1).Write(c);
    W32(c, 101);
    PLXObjectCode(0, 3, 1).Write(c);
    PLXObjectCode(0, 4, 2).Write(c);
    W32(c, 0);
    PLXObjectCode(0, 0, 5).Write(c);
    PLXObjectCode(0, 4, 3).Write(c);
    c.CloseFolder();
}

} // namespace

TEST(FuzzSeeds, WritePagesAndActions)
{
    if (!std::getenv("RK_WRITE_FUZZ_SEEDS"))
        GTEST_SKIP() << "set RK_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
    Save("PageIndex", "page", FolderSeed(PLXTestContainer(0x5000100, [](RKCompiledFile& c) {
                                             SeedPageIndex(c, false);
                                         }).Bytes()));
    Save("PageIndex", "question", FolderSeed(PLXTestContainer(0x5000107, [](RKCompiledFile& c) {
                                                 SeedPageIndex(c, true);
                                             }).Bytes()));
    Save("PageIndex", "no-variables", FolderSeed(PLXTestContainer(0x500001D, [](RKCompiledFile& c) {
                                                     SeedPageIndex(c, false);
                                                 }).Bytes()));
    for (uint32_t version : {0x5000100u, 0x4000000u}) {
        std::vector<uint8_t> seed = FolderSeed(PLXTestContainer(version, SeedActions).Bytes());
        // The kinds byte follows the version: object action, then go-to-page ones.
        seed.insert(seed.begin() + 4, uint8_t(0x06));
        Save("ActionRecords", version > 0x4000000u ? "actions" : "actions-old", seed);
    }
}

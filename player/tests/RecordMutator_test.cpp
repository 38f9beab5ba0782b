// The publication fuzzers' record mutator: one data block changed inside a
// real container, the framing around it made sound again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/fuzz/PLXFuzzRecordMutator.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/tests/TestMemoryFile.h"

namespace {

std::vector<uint8_t> CorpusFile(const char* name)
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    if (!source)
        return {};
    std::ifstream in(std::string(source) + "/player/fuzz/corpus/OpenPublication/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every top-level folder opens and its data block reads to its end.
bool FoldersRead(const std::vector<uint8_t>& bytes, int& folders)
{
    folders = 0;
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(bytes));
    RKInterfacePtr<RKCompiledFile> container;
    container.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
    if (!container->Open(false, false))
        return false;
    bool ok = true;
    uint8_t key[4];
    for (bool more = container->FindFirstKey(key, 4); more; more = container->FindNextKey(key, 4)) {
        try {
            container->OpenFolder(key, 4, false, false, true);
            uint32_t length = 0;
            container->GetDataLength(&length);
            std::vector<uint8_t> data(length);
            if (length && !container->ReadExact(data.data(), length))
                ok = false;
            container->CloseFolder();
            ++folders;
        } catch (const RKFileException&) {
            ok = false;
        }
    }
    container->Close();
    return ok;
}

} // namespace

TEST(RecordMutator, ChangesOneBlockAndKeepsTheFramingSound)
{
    using namespace PLXFuzzRecordMutator;
    const std::vector<uint8_t> original = CorpusFile("full");
    if (original.empty())
        GTEST_SKIP() << "RK_SOURCE_DIR is not set";
    const std::vector<Block> blocks = FindBlocks(original.data(), original.size());
    ASSERT_GE(blocks.size(), 3u);
    int folders = 0;
    ASSERT_TRUE(FoldersRead(original, folders));
    const int originalFolders = folders;

    // Grown, emptied, cut to one byte: each block in turn.
    struct Case {
        const char* what;
        size_t (*mutate)(uint8_t*, size_t, size_t);
    };
    const Case cases[] = {
        {"grown", [](uint8_t* d, size_t n, size_t room) {
             for (int i = 0; i < 7 && n < room; ++i)
                 d[n++] = 0xA5;
             return n;
         }},
        {"emptied", [](uint8_t*, size_t, size_t) { return size_t(0); }},
        {"one byte", [](uint8_t* d, size_t n, size_t) {
             if (n)
                 d[0] ^= 0xFF;
             return std::min<size_t>(n, 1);
         }},
    };
    for (const Case& c : cases)
        for (unsigned seed = 0; seed < blocks.size(); ++seed) {
            std::vector<uint8_t> bytes = original;
            bytes.resize(original.size() + 64);
            const size_t made = Mutate(bytes.data(), original.size(), bytes.size(), seed, c.mutate);
            ASSERT_NE(made, 0u) << c.what << " " << seed;
            bytes.resize(made);
            const std::vector<Block> again = FindBlocks(bytes.data(), bytes.size());
            ASSERT_EQ(again.size(), blocks.size()) << c.what << " " << seed;
            for (size_t i = 0; i < blocks.size(); ++i) {
                const std::vector<uint8_t> before(original.begin() + long(blocks[i].offset),
                                                  original.begin() + long(blocks[i].offset + blocks[i].length));
                const std::vector<uint8_t> after(bytes.begin() + long(again[i].offset),
                                                 bytes.begin() + long(again[i].offset + again[i].length));
                if (i == seed % blocks.size()) {
                    std::vector<uint8_t> expected = before;
                    c.mutate(expected.data(), expected.size(), expected.size());
                    if (std::string(c.what) == "grown")
                        expected.insert(expected.end(), 7, 0xA5);
                    else if (std::string(c.what) == "emptied")
                        expected.clear();
                    else
                        expected.resize(std::min<size_t>(before.size(), 1));
                    EXPECT_EQ(after, expected) << c.what << " " << seed;
                } else {
                    EXPECT_EQ(after, before) << c.what << " block " << i << " after changing " << seed;
                }
            }
            EXPECT_TRUE(FoldersRead(bytes, folders)) << c.what << " " << seed;
            EXPECT_EQ(folders, originalFolders) << c.what << " " << seed;
        }
}

TEST(RecordMutator, LeavesWhatItCannotFrameToTheByteMutator)
{
    using namespace PLXFuzzRecordMutator;
    auto never = [](uint8_t*, size_t n, size_t) { return n + 1000000; };
    // A compressed container, a cut header, bytes that are no container.
    for (const std::vector<uint8_t>& input :
         {CorpusFile("demo-compressed"), std::vector<uint8_t>(kPlainFormat, kPlainFormat + 16),
          std::vector<uint8_t>(100, 0x41)}) {
        std::vector<uint8_t> bytes = input;
        bytes.resize(input.size() + 16);
        EXPECT_TRUE(FindBlocks(input.data(), input.size()).empty());
        EXPECT_EQ(Mutate(bytes.data(), input.size(), bytes.size(), 0, never), 0u);
    }
    // Room for no byte more than the container holds: the block keeps its size at most.
    const std::vector<uint8_t> full = CorpusFile("full");
    if (full.empty())
        return;
    std::vector<uint8_t> bytes = full;
    const size_t made = Mutate(bytes.data(), full.size(), full.size(), 0, never);
    EXPECT_LE(made, full.size());
}

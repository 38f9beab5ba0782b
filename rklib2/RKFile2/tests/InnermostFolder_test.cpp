#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileFolderRead.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestTempDir.h"
#include "TestBytes.h"

// The container answers opens, closes, field reads, seeks and key scans from
// the innermost open folder it keeps track of. Over seeded trees, intact and
// damaged, every answer is compared with a folder reader over the same record
// bytes that walks down from the outermost folder at every call.
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kSignature = RKFileSignature("plxc");

const char* const kWrittenKeys[] = {"AAAA", "AAAB", "BBBB", "AAAA0001", "AAAB0002"};
const char* const kAskedKeys[] = {"AAAA", "AAAB", "BBBB", "CCCC", "AAAA0001", "AAAA0002", "AAAB0002"};

void WriteTree(RKCompiledFile& c, std::mt19937& rng, int depth)
{
    const int children = depth >= 3 ? 0 : int(rng() % 4);
    for (int i = 0; i < children; ++i) {
        const char* key = kWrittenKeys[rng() % 5];
        c.OpenFolder(key, uint32_t(std::strlen(key)), true, false, false);
        if (rng() % 10 < 7) {
            const uint32_t n = rng() % 12 == 0 ? 5000 : 1 + rng() % 24;
            Bytes data(n);
            for (uint8_t& b : data)
                b = uint8_t(rng());
            c.Write(data.data(), n);
        }
        WriteTree(c, rng, depth + 1);
        c.CloseFolder();
    }
}

IRKFile* DiskFile(const std::string& path)
{
    static std::vector<RKInterfacePtr<IRKFile>> keep; // the container adds its own reference
    RKInterfacePtr<IRKFile> f;
    f.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
    keep.push_back(f);
    return f.Get();
}

// The exception class a call ends with, or "" when it returns.
template <class F>
std::string Outcome(F call)
{
    try {
        call();
    } catch (const RKFileException& e) {
        return typeid(e).name();
    }
    return "";
}

RKFileFolderRead* Innermost(RKFileFolderRead& top)
{
    RKFileFolderRead* leaf = &top;
    while (leaf->GetOpenChild())
        leaf = leaf->GetOpenChild();
    return leaf;
}

void CompareReads(const std::string& path, uint32_t seed, bool inMemory)
{
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(DiskFile(path), 0, kSignature));
    ASSERT_TRUE(c->Open(false, false));
    const Bytes file = [&] {
        const std::string all = RKFileTest::ReadAll(path);
        return Bytes(all.begin(), all.end());
    }();
    const uint64_t start = c->GetDataStart() + c->GetTableEntry(1);
    const uint32_t length = RKFileTest::Get32(file, size_t(start)) - 4;
    auto bytes = std::make_unique<uint8_t[]>(length);
    std::memcpy(bytes.get(), file.data() + start + 8, length);
    RKFileFolderRead plain(std::move(bytes), length);
    uint8_t number[4] = {1, 0, 0, 0};
    const std::string opened = Outcome([&] { c->OpenFolder(number, 4, false, inMemory, true); });
    ASSERT_EQ(opened, Outcome([&] { plain.OpenData(); }));
    if (!opened.empty())
        return;
    std::mt19937 rng(seed);
    int depth = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const uint32_t op = rng() % 8;
        if (op <= 1) {
            const char* key = kAskedKeys[rng() % 7];
            const uint32_t n = uint32_t(std::strlen(key));
            const bool either = rng() % 2, data = rng() % 4 != 0, memory = rng() % 2;
            const std::string fast = Outcome([&] {
                if (either)
                    c->OpenFolderEitherKey(key, 4, n, memory, data);
                else
                    c->OpenFolder(key, n, false, memory, data);
            });
            const std::string walked = Outcome([&] {
                if (either)
                    plain.OpenFolderEitherKey(key, 4, n, memory, data);
                else
                    plain.OpenFolder(key, n, false, memory, data);
            });
            ASSERT_EQ(fast, walked) << "open " << key;
            if (fast.empty())
                ++depth;
        } else if (op == 2 && depth > 0) {
            c->CloseFolder();
            plain.CloseFolder();
            --depth;
        } else if (op <= 4) {
            const uint32_t n = 1 + rng() % 12;
            uint8_t a[16] = {}, b[16] = {};
            // Now and then the bytes where they lie, not copied.
            const std::string fast = Outcome([&] {
                if (op == 4)
                    if (const uint8_t* at = c->TakeField(n)) {
                        std::memcpy(a, at, n);
                        return;
                    }
                c->ReadField(a, n);
            });
            const std::string walked = Outcome([&] {
                uint32_t got = 0;
                Innermost(plain)->Read(b, n, &got);
                if (got != n)
                    throw RKFileIncompleteReadException("short");
            });
            ASSERT_EQ(fast, walked) << "field of " << n;
            if (fast.empty())
                ASSERT_EQ(0, std::memcmp(a, b, n));
        } else if (op == 5) {
            const int32_t to = int32_t(rng() % 40);
            bool fastMoved = false, walkedMoved = false;
            const std::string fast = Outcome([&] { fastMoved = c->Seek(to, 0); });
            const std::string walked = Outcome([&] { walkedMoved = Innermost(plain)->Seek(to, 0); });
            ASSERT_EQ(fast, walked);
            ASSERT_EQ(fastMoved, walkedMoved);
        } else if (op == 6) {
            const bool first = rng() % 3 == 0;
            uint8_t a[4] = {}, b[4] = {};
            bool fastFound = false, walkedFound = false;
            // Now and then through the scan a held record answers at once.
            const bool held = rng() % 2;
            const std::string fast = Outcome([&] {
                if (held)
                    fastFound = first ? c->ScanFirstKey(a, 4) : c->ScanNextKey(a, 4);
                else
                    fastFound = first ? c->FindFirstKey(a, 4) : c->FindNextKey(a, 4);
            });
            const std::string walked = Outcome([&] {
                walkedFound = first ? Innermost(plain)->FindFirstKey(b, 4) : Innermost(plain)->FindNextKey(b, 4);
            });
            ASSERT_EQ(fast, walked);
            ASSERT_EQ(fastFound, walkedFound);
            if (fastFound)
                ASSERT_EQ(0, std::memcmp(a, b, 4));
        } else {
            uint32_t left = 0;
            ASSERT_TRUE(c->GetDataLeft(left));
            ASSERT_EQ(left, Innermost(plain)->GetDataLeft());
            if (uint32_t held = 0; c->HeldDataLeft(held))
                ASSERT_EQ(held, left);
            ASSERT_EQ(c->Tell(), plain.Tell());
        }
    }
    while (depth-- > 0) {
        c->CloseFolder();
        plain.CloseFolder();
    }
    // Back at the outermost record, whose bytes still follow on.
    uint32_t left = 0;
    ASSERT_TRUE(c->GetDataLeft(left));
    EXPECT_EQ(left, plain.GetDataLeft());
    c->CloseFolder();
    c->Close();
}

} // namespace

TEST(InnermostFolder, EveryAnswerMatchesAWalkFromTheOutermostFolder)
{
    RKTestTempDir dir;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const std::string target = dir / ("c" + std::to_string(seed) + ".plx"), working = target + ".work";
        {
            RKInterfacePtr<RKCompiledFile> c;
            c.Attach(new RKCompiledFile(DiskFile(working), 7, kSignature));
            ASSERT_TRUE(c->Open(true, true));
            uint8_t number[4] = {1, 0, 0, 0};
            c->OpenFolder(number, 4, true, false, false);
            c->Write("top", 3);
            std::mt19937 rng(seed);
            WriteTree(*c.Get(), rng, 0);
            c->CloseFolder();
            c->Close();
            ASSERT_TRUE(c->Commit(target.c_str(), working.c_str(), nullptr, nullptr));
        }
        // The same tree with a few of its record bytes overwritten: lengths
        // running past their folder, keys and data changed.
        const std::string damaged = dir / ("d" + std::to_string(seed) + ".plx");
        {
            const std::string all = RKFileTest::ReadAll(target);
            Bytes bytes(all.begin(), all.end());
            std::mt19937 rng(seed * 7919u);
            const size_t from = bytes.size() > 64 ? 48 : bytes.size();
            for (int i = 0; i < 3 && from < bytes.size(); ++i)
                bytes[from + rng() % (bytes.size() - from)] = uint8_t(rng() % 3 == 0 ? 0x7F : rng());
            std::FILE* f = std::fopen(damaged.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "in memory" : "through streams");
            CompareReads(target, seed, inMemory);
            CompareReads(damaged, seed + 1000, inMemory);
        }
    }
}

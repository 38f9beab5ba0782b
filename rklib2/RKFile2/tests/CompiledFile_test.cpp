#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKCompressedFileStreamWrite.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestTempDir.h"
#include "TestBytes.h"
#include "TestMemoryFile.h"

namespace {

using RKFileTest::Get32;
using RKFileTest::Put32;
using RKFileTest::PutText;

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kPlxc = RKFileSignature("plxc");
constexpr uint32_t kStat = RKFileSignature("STAT");

Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteFileBytes(const std::string& path, const Bytes& b)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
Bytes Key(uint32_t number)
{
    Bytes k;
    Put32(k, number);
    return k;
}

std::string BigText(size_t n)
{
    std::mt19937 rng(9);
    static const char* words[] = {"chapter ", "page ", "button ", "sound ", "the ", "of\r\n"};
    std::string s;
    while (s.size() < n)
        s += words[rng() % 6];
    s.resize(n);
    return s;
}

// A container on disk: folders written through a working file, then committed.
class Container {
public:
    explicit Container(const RKTestTempDir& dir, const std::string& name = "pub.plx")
        : target(dir / name), working(dir / (name + ".work"))
    {
    }

    RKInterfacePtr<RKCompiledFile> Create(uint32_t signature = kPlxc, uint32_t version = 7)
    {
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(Win32(working), version, signature));
        return c;
    }
    RKInterfacePtr<RKCompiledFile> OpenForReading(uint32_t signature = kPlxc)
    {
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(Win32(target), 0, signature));
        EXPECT_TRUE(c->Open(false, false));
        return c;
    }
    static IRKFile* Win32(const std::string& path)
    {
        static std::vector<RKInterfacePtr<IRKFile>> keep; // the container adds its own reference
        RKInterfacePtr<IRKFile> f;
        f.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        keep.push_back(f);
        return f.Get();
    }

    std::string target, working;
};

// Folder 0: data "main" and entries "PROP" (data) and "KIDS" holding "KID1".
// Folder 3: a big text and a string.
void WriteSample(RKCompiledFile& c, const std::string& big)
{
    c.OpenFolder(Key(0).data(), 4, true, false, false);
    c.Write("main", 4);
    c.OpenFolder("PROP", 4, true, false, false);
    c.Write("properties", 10);
    c.CloseFolder();
    c.OpenFolder("KIDS", 4, true, false, false);
    c.OpenFolder("KID1", 4, true, false, false);
    c.WriteString("first child");
    c.CloseFolder();
    c.CloseFolder();
    c.CloseFolder();
    c.OpenFolder(Key(3).data(), 4, true, false, false);
    c.Write(big.data(), uint32_t(big.size()));
    c.CloseFolder();
}

// The sample written and committed as the box's container.
bool CommitSample(Container& box, const std::string& big, uint32_t signature = kPlxc, uint32_t version = 7)
{
    auto c = box.Create(signature, version);
    if (!c->Open(true, true))
        return false;
    WriteSample(*c.Get(), big);
    c->Close();
    return c->Commit(box.target.c_str(), box.working.c_str(), nullptr, nullptr);
}

// What is left of the innermost data block, as its length less its position.
void ExpectLeft(RKCompiledFile& c, uint32_t expected)
{
    uint32_t left = 0xDEAD, length = 0;
    ASSERT_TRUE(c.GetDataLeft(left));
    c.GetDataLength(&length);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(left, length - c.Tell());
}

void CheckSample(RKCompiledFile& c, const std::string& big, bool inMemory = false)
{
    uint32_t none = 0;
    EXPECT_FALSE(c.GetDataLeft(none)); // no folder open
    c.OpenFolder(Key(0).data(), 4, false, inMemory, true);
    char buf[16] = {};
    ExpectLeft(c, 4);
    c.Read(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "main");
    ExpectLeft(c, 0);
    c.OpenFolder("PROP", 4, false, inMemory, true);
    uint32_t length = 0;
    c.GetDataLength(&length);
    EXPECT_EQ(length, 10u);
    c.Read(buf, 3);
    ExpectLeft(c, 7);
    c.Read(buf + 3, 7);
    EXPECT_EQ(std::string(buf, 10), "properties");
    EXPECT_THROW(c.Read(buf, 1), RKFileIncompleteReadException);
    c.CloseFolder();
    c.OpenFolder("KIDS", 4, false, inMemory, false);
    c.OpenFolder("KID1", 4, false, inMemory, true);
    RKString s;
    c.ReadString(s);
    EXPECT_STREQ(s.GetText(), "first child");
    c.CloseFolder();
    c.CloseFolder();
    c.CloseFolder();
    c.OpenFolder(Key(3).data(), 4, false, inMemory, true);
    std::string back(big.size(), '\0');
    c.Read(back.data(), 5);
    ExpectLeft(c, uint32_t(big.size()) - 5);
    c.Read(back.data() + 5, uint32_t(back.size()) - 5);
    EXPECT_TRUE(back == big);
    c.CloseFolder();
}

// Walks every folder, entry and data block, whatever they hold.
void ReadEverything(RKFolderFile& c, int depth = 0)
{
    uint8_t key[4];
    std::vector<Bytes> keys;
    for (bool more = c.FindFirstKey(key, 4); more && keys.size() < 100; more = c.FindNextKey(key, 4))
        keys.emplace_back(key, key + 4);
    for (const Bytes& k : keys) {
        try {
            c.OpenFolder(k.data(), 4, false, depth % 2 == 1, true);
        } catch (const RKFileNonFatalException&) {
            continue;
        }
        std::vector<uint8_t> data(4096);
        uint32_t n = 0;
        try {
            c.ReadSome(data.data(), uint32_t(data.size()), &n);
        } catch (const RKFileNonFatalException&) {
        }
        if (depth < 4)
            ReadEverything(c, depth + 1);
        c.CloseFolder();
    }
}

} // namespace

TEST(CompiledFile, PlainContainerMatchesTheTables)
{
    RKTestTempDir dir;
    Container box(dir);
    std::string big = BigText(5000);
    ASSERT_TRUE(CommitSample(box, big, kPlxc, 0x01020304));
    Bytes f = ReadFileBytes(box.target);
    const Bytes plainId = {0xD0, 0xD9, 0x61, 0xCC, 0x2F, 0xF5, 0xD8, 0x4F, 0x90, 0xA6, 0x78, 0xA8, 0x13, 0xFF, 0x9E, 0x07};
    EXPECT_TRUE(std::equal(plainId.begin(), plainId.end(), f.begin()));
    EXPECT_EQ(std::string(f.begin() + 16, f.begin() + 20), "plxc");
    EXPECT_EQ(Get32(f, 20), 0x01020304u);
    ASSERT_EQ(Get32(f, 24), 5u); // folders 0 and 3: four numbers and the end
    EXPECT_EQ(Get32(f, 28), 0u);
    EXPECT_EQ(Get32(f, 32), 0xFFFFFFFFu);
    EXPECT_EQ(Get32(f, 36), 0xFFFFFFFFu);
    const size_t data = 28 + 4 * 5;
    EXPECT_EQ(Get32(f, 44), f.size() - data); // the end entry
    uint32_t off3 = Get32(f, 40);
    // Folder 3's record: L = content + key, the key, then the data block.
    EXPECT_EQ(Get32(f, data + off3), 4 + 4 + big.size());
    EXPECT_EQ(Get32(f, data + off3 + 4), 3u);
    EXPECT_EQ(Get32(f, data + off3 + 8), big.size() | 0x80000000u);

    auto c = box.OpenForReading();
    EXPECT_EQ(c->GetVersion(), 0x01020304u);
    EXPECT_FALSE(c->IsCompressed());
    CheckSample(*c.Get(), big);
    CheckSample(*c.Get(), big, true);
    EXPECT_EQ(c->GetFolderEnd(0), data + off3);
    EXPECT_EQ(c->GetFolderEnd(3), f.size()); // the last folder in use ends with the file
    EXPECT_EQ(c->GetFolderEnd(4), 0u);       // the end entry itself
    EXPECT_TRUE(c->IsFolderAvailable(3));
}

TEST(CompiledFile, CompressedContainersRoundTripAtEveryLevel)
{
    const std::string text = BigText(700000);
    for (int level = 0; level <= 9; ++level) {
        // Two blocks and a part where the level's blocks are smaller than
        // the text, one short block where they are not: the same blocking
        // as the whole text, for a fraction of the packing.
        const uint32_t blockSize = RKCompressedFileStreamWrite::BlockSizeOfLevel(level);
        const std::string big = text.substr(0, blockSize < text.size() ? std::min<size_t>(text.size(), 2 * blockSize + 5000) : 100000);
        for (bool blocked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "level " << level << (blocked ? " blocked" : ""));
            RKTestTempDir dir;
            Container box(dir, "state.state");
            {
                auto c = box.Create(kStat, 0x01000000);
                c->SetCompression(level, blocked);
                ASSERT_TRUE(c->Open(true, true));
                WriteSample(*c.Get(), big);
                c->Close();
                ASSERT_TRUE(c->Commit(box.target.c_str(), box.working.c_str(), nullptr, nullptr));
            }
            Bytes f = ReadFileBytes(box.target);
            const Bytes id = {0x18, 0xE0, 0x97, 0x2C, 0xC6, 0x26, 0x4A, 0x4F, 0xB8, 0x84, 0x56, 0xD1, 0x9C, 0x68, 0xD2, 0xE3};
            EXPECT_TRUE(std::equal(id.begin(), id.end(), f.begin()));
            if (level > 0) {
                EXPECT_LT(f.size(), big.size() / 2);
            }
            auto c = box.OpenForReading(kStat);
            EXPECT_TRUE(c->IsCompressed());
            CheckSample(*c.Get(), big);
            c->OpenFolder(Key(3).data(), 4, false, false, false);
            uint32_t total = 0;
            c->GetUncompressedLength(&total);
            EXPECT_EQ(total, big.size() + 4);
            c->CloseFolder();
        }
    }
}

TEST(CompiledFile, HandBuiltFileFromTheTablesReads)
{
    // Plain format, signature "plxc", version 9, N = 2 (folder 0, end),
    // folder 0 with an entry "TAGS" (no data) and its data block.
    Bytes folder;
    Put32(folder, 4 + 4 + 3);
    PutText(folder, "TAGS");
    Put32(folder, 3 | 0x80000000);
    PutText(folder, "tag");
    Put32(folder, 2 | 0x80000000);
    PutText(folder, "hi");
    Bytes record;
    Put32(record, uint32_t(4 + folder.size()));
    Put32(record, 0);
    record.insert(record.end(), folder.begin(), folder.end());
    Bytes f = {0xD0, 0xD9, 0x61, 0xCC, 0x2F, 0xF5, 0xD8, 0x4F, 0x90, 0xA6, 0x78, 0xA8, 0x13, 0xFF, 0x9E, 0x07};
    PutText(f, "plxc");
    Put32(f, 9);
    Put32(f, 2);
    Put32(f, 0);
    Put32(f, uint32_t(record.size()));
    f.insert(f.end(), record.begin(), record.end());

    RKTestTempDir dir;
    Container box(dir);
    WriteFileBytes(box.target, f);
    auto c = box.OpenForReading();
    EXPECT_EQ(c->GetVersion(), 9u);
    c->OpenFolder(Key(0).data(), 4, false, false, true);
    char b[4] = {};
    c->Read(b, 2);
    EXPECT_EQ(std::string(b, 2), "hi");
    c->OpenFolder("TAGS", 4, false, false, true);
    c->Read(b, 3);
    EXPECT_EQ(std::string(b, 3), "tag");
    c->CloseFolder();
    c->CloseFolder();
    // The end entry names no folder record.
    EXPECT_THROW(c->OpenFolder(Key(1).data(), 4, false, false, false), RKFileFolderNotFoundException);
    EXPECT_THROW(c->OpenFolder(Key(2).data(), 4, false, false, false), RKFileFolderNotFoundException);
    // Top-level keys: the folders present.
    uint8_t key[4];
    ASSERT_TRUE(c->FindFirstKey(key, 4));
    EXPECT_EQ(Get32(Bytes(key, key + 4), 0), 0u);
    EXPECT_FALSE(c->FindNextKey(key, 4));
}

// Probing for a record answers as opening it would: found, or not found
// with the search position kept, so a later record is still found; in
// memory and read from the stream, at the top level and inside a record.
TEST(CompiledFile, ProbingForRecordsAnswersAsOpeningThem)
{
    RKTestTempDir dir;
    Container box(dir);
    ASSERT_TRUE(CommitSample(box, BigText(3000)));
    struct Probe {
        const char* key;
        bool found;
    };
    // Inside folder 0: PROP then KIDS; asking past an entry passes it.
    const Probe probes[] = {{"NONE", false}, {"KIDS", true}, {"PROP", false}, {"KIDS", false}};
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "from the stream");
        auto c = box.OpenForReading();
        EXPECT_FALSE(c->TryOpenFolder(Key(7).data(), 4, inMemory, true));
        ASSERT_TRUE(c->TryOpenFolder(Key(0).data(), 4, inMemory, true));
        char buf[16] = {};
        c->Read(buf, 4);
        EXPECT_EQ(std::string(buf, 4), "main");
        EXPECT_FALSE(c->TryOpenFolder("NONE", 4, inMemory, true));
        // Still in folder 0 and still before PROP.
        ASSERT_TRUE(c->TryOpenFolder("PROP", 4, inMemory, true));
        c->Read(buf, 10);
        EXPECT_EQ(std::string(buf, 10), "properties");
        c->CloseFolder();
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.key);
            const bool found = c->TryOpenFolder(p.key, 4, inMemory, false);
            EXPECT_EQ(found, p.found);
            if (found) {
                ASSERT_TRUE(c->TryOpenFolder("KID1", 4, inMemory, true));
                RKString text;
                c->ReadString(text);
                EXPECT_STREQ(text.GetText(), "first child");
                c->CloseFolder();
                c->CloseFolder();
            }
        }
        // The probes left folder 0 innermost: closing it reaches the top.
        c->CloseFolder();
        ASSERT_TRUE(c->TryOpenFolder(Key(3).data(), 4, inMemory, true));
        c->Read(buf, 4);
        c->CloseFolder();
    }
}

TEST(CompiledFile, ATableOfManyChunksReadsWhole)
{
    // More entries than one read of the table takes; every entry distinct
    // in each of its four bytes.
    const uint32_t n = 0x10000 * 2 + 5;
    auto entry = [](uint32_t i) { return i * 2654435761u ^ 0x5A3C96E1u; };
    Bytes f = {0xD0, 0xD9, 0x61, 0xCC, 0x2F, 0xF5, 0xD8, 0x4F, 0x90, 0xA6, 0x78, 0xA8, 0x13, 0xFF, 0x9E, 0x07};
    PutText(f, "plxc");
    Put32(f, 9);
    Put32(f, n);
    for (uint32_t i = 0; i < n; ++i)
        Put32(f, entry(i));
    RKTestTempDir dir;
    Container box(dir);
    WriteFileBytes(box.target, f);
    {
        auto c = box.OpenForReading();
        ASSERT_EQ(c->GetTableCount(), n);
        for (uint32_t i : {0u, 1u, 0xFFFFu, 0x10000u, 0x10001u, 0x1FFFFu, 0x20000u, n - 1})
            EXPECT_EQ(c->GetTableEntry(i), entry(i)) << i;
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < n; ++i)
            wrong += c->GetTableEntry(i) != entry(i);
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(c->GetTableEntry(n), 0xFFFFFFFFu);
    }
    // One byte short of the last entry: the open fails and keeps no table.
    f.pop_back();
    WriteFileBytes(box.target, f);
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(Container::Win32(box.target), 0, kPlxc));
    EXPECT_FALSE(c->Open(false, false));
    EXPECT_EQ(c->GetTableCount(), 0u);
}

TEST(CompiledFile, TablesOpenedOneAfterAnotherEachReadTheirOwnEntries)
{
    // Tables of these sizes, opened in turn on one thread (the later ones
    // of a size take the block an earlier one left), then one cut short.
    RKTestTempDir dir;
    Container box(dir);
    auto header = [](uint32_t n) {
        Bytes f = {0xD0, 0xD9, 0x61, 0xCC, 0x2F, 0xF5, 0xD8, 0x4F, 0x90, 0xA6, 0x78, 0xA8, 0x13, 0xFF, 0x9E, 0x07};
        PutText(f, "plxc");
        Put32(f, 9);
        Put32(f, n);
        return f;
    };
    std::mt19937 rng(5);
    const uint32_t sizes[] = {300, 300, 1000, 700, 5, 300, 4096, 4097, 1000};
    for (uint32_t n : sizes) {
        SCOPED_TRACE(n);
        std::vector<uint32_t> entries(n);
        Bytes f = header(n);
        for (uint32_t& e : entries) {
            e = uint32_t(rng());
            Put32(f, e);
        }
        WriteFileBytes(box.target, f);
        {
            auto c = box.OpenForReading();
            ASSERT_EQ(c->GetTableCount(), n);
            uint32_t wrong = 0;
            for (uint32_t i = 0; i < n; ++i)
                wrong += c->GetTableEntry(i) != entries[i];
            EXPECT_EQ(wrong, 0u);
        }
        // The same table cut short after a block was kept: still refused.
        f.resize(f.size() - 1 - rng() % (4 * n - 1));
        WriteFileBytes(box.target, f);
        RKInterfacePtr<RKCompiledFile> cut;
        cut.Attach(new RKCompiledFile(Container::Win32(box.target), 0, kPlxc));
        EXPECT_FALSE(cut->Open(false, false));
        EXPECT_EQ(cut->GetTableCount(), 0u);
    }
    EXPECT_GE(RKCompiledFileTableAllocator::KeptEntries(), 4097u);

    // A table built while writing after a read one was kept: the entries
    // between two folders stay absent.
    auto w = box.Create();
    ASSERT_TRUE(w->Open(true, true));
    for (uint32_t number : {0u, 5000u}) {
        w->OpenFolder(Key(number).data(), 4, true, false, false);
        w->Write("ab", 2);
        w->CloseFolder();
    }
    EXPECT_EQ(w->GetTableEntry(1), 0xFFFFFFFFu);
    EXPECT_EQ(w->GetTableEntry(4999), 0xFFFFFFFFu);
    EXPECT_NE(w->GetTableEntry(5000), 0xFFFFFFFFu);
    w->Close();
}

TEST(CompiledFile, HeaderErrorsLeaveTheContainerClosed)
{
    RKTestTempDir dir;
    Container box(dir);
    Bytes good = {0xD0, 0xD9, 0x61, 0xCC, 0x2F, 0xF5, 0xD8, 0x4F, 0x90, 0xA6, 0x78, 0xA8, 0x13, 0xFF, 0x9E, 0x07};
    PutText(good, "plxc");
    Put32(good, 1);
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t signature;
        int32_t error;
    } cases[] = {
        {"another id", Bytes(24, 0x11), kPlxc, RK_CONTAINER_BAD_FORMAT},
        {"short id", Bytes(good.begin(), good.begin() + 10), kPlxc, RK_CONTAINER_BAD_FORMAT},
        {"another signature", good, kStat, RK_CONTAINER_BAD_SIGNATURE},
        {"no version", Bytes(good.begin(), good.begin() + 22), kPlxc, RK_CONTAINER_NO_VERSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(box.target, c.bytes);
        RKInterfacePtr<RKCompiledFile> file;
        file.Attach(new RKCompiledFile(Container::Win32(box.target), 0, c.signature));
        EXPECT_FALSE(file->Open(false, false));
        EXPECT_EQ(file->GetOpenError(), c.error);
        EXPECT_FALSE(file->IsOpen());
        EXPECT_THROW(file->OpenFolder(Key(0).data(), 4, false, false, false), RKFileErrorException);
    }
    RKInterfacePtr<RKCompiledFile> missing;
    missing.Attach(new RKCompiledFile(Container::Win32(dir / "none.plx"), 0, kPlxc));
    EXPECT_FALSE(missing->Open(false, false));
    EXPECT_EQ(missing->GetOpenError(), RK_CONTAINER_CANNOT_OPEN);

    // Header alone: an empty table.
    WriteFileBytes(box.target, good);
    auto c = box.OpenForReading();
    EXPECT_EQ(c->GetTableCount(), 0u);
    EXPECT_THROW(c->OpenFolder(Key(0).data(), 4, false, false, false), RKFileFolderNotFoundException);
}

TEST(CompiledFile, DamagedTablesAndRecordsGiveFileExceptions)
{
    RKTestTempDir dir;
    Container box(dir);
    std::string big = BigText(3000);
    ASSERT_TRUE(CommitSample(box, big));
    Bytes good = ReadFileBytes(box.target);

    // A table count far beyond the file: the open fails, nothing huge is made.
    Bytes b = good;
    b[24] = 0xFF, b[25] = 0xFF, b[26] = 0xFF, b[27] = 0x3F;
    WriteFileBytes(box.target, b);
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(Container::Win32(box.target), 0, kPlxc));
    EXPECT_FALSE(c->Open(false, false));

    // A folder offset past the end of the file.
    b = good;
    b[28 + 12] = 0xF0, b[28 + 13] = 0xFF;
    WriteFileBytes(box.target, b);
    c = box.OpenForReading();
    EXPECT_THROW(c->OpenFolder(Key(3).data(), 4, false, false, false), RKFileFolderNotFoundException);

    // A record length past the end of the file.
    b = good;
    uint32_t off3 = Get32(good, 40);
    b[48 + off3 + 3] = 0x70;
    WriteFileBytes(box.target, b);
    c = box.OpenForReading();
    EXPECT_THROW(c->OpenFolder(Key(3).data(), 4, false, false, false), RKFileCorruptFileException);

    // Every truncation and some flipped bits: file exceptions only.
    std::mt19937 rng(1);
    for (int i = 0; i < 300; ++i) {
        b = good;
        if (i % 2)
            b.resize(rng() % good.size());
        else
            b[rng() % b.size()] ^= uint8_t(1 << (rng() % 8));
        WriteFileBytes(box.target, b);
        RKInterfacePtr<RKCompiledFile> d;
        d.Attach(new RKCompiledFile(Container::Win32(box.target), 0, kPlxc));
        if (!d->Open(false, false))
            continue;
        try {
            ReadEverything(*d.Get());
        } catch (const RKFileException&) {
        }
    }
}

TEST(CompiledFile, FoldersReadBackWhileWriting)
{
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed, level 0" : "plain");
        RKTestTempDir dir;
        Container box(dir);
        auto c = box.Create();
        if (compressed)
            c->SetCompression(0, false);
        ASSERT_TRUE(c->Open(true, true));
        c->OpenFolder(Key(2).data(), 4, true, false, false);
        c->Write("early", 5);
        c->CloseFolder();
        c->OpenFolder(Key(2).data(), 4, false, false, true);
        char b[5];
        c->Read(b, 5);
        EXPECT_EQ(std::string(b, 5), "early");
        c->CloseFolder();
        c->Close();
    }
}

TEST(CompiledFile, AFailedFolderWriteStopsLaterWrites)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    file->failWritesAfter = 20;
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(file.Get(), 0, kPlxc));
    ASSERT_TRUE(c->Open(true, true));
    c->OpenFolder(Key(0).data(), 4, true, false, false);
    c->Write(BigText(100).data(), 100);
    EXPECT_THROW(c->CloseFolder(), RKFileException);
    EXPECT_TRUE(c->HasWriteFailed());
    size_t before = file->data.size();
    c->Write("more", 4); // ignored
    EXPECT_THROW(c->OpenFolder(Key(1).data(), 4, true, false, false), RKFileErrorException);
    c->CloseFolder();
    EXPECT_EQ(file->data.size(), before);
    c->Close();
    EXPECT_FALSE(c->Commit("unused.plx", "unused.work", nullptr, nullptr)) << "a broken container is not committed";

    // In a compressed container the compressed writer's first word fails:
    // the record's stream is freed once, and the container stops writing.
    RKInterfacePtr<TestMemoryFile> file2;
    file2.Attach(new TestMemoryFile());
    file2->failWritesAfter = 8; // the placeholder and the key, no more
    RKInterfacePtr<RKCompiledFile> z;
    z.Attach(new RKCompiledFile(file2.Get(), 0, kStat));
    z->SetCompression(6, false);
    ASSERT_TRUE(z->Open(true, true));
    EXPECT_THROW(z->OpenFolder(Key(0).data(), 4, true, false, false), RKFileErrorException);
    EXPECT_TRUE(z->HasWriteFailed());
    z->CloseFolder();
    z->Close();
}

namespace {
// Keeps a file size limit for the lifetime of the object: writes past it fail
// as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = m_old;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_old;
    void (*m_handler)(int);
};
} // namespace

TEST(CompiledFile, CommitNeverLosesTheOldFileToAFullDisk)
{
    RKTestTempDir dir;
    Container box(dir);
    Bytes old = {'o', 'l', 'd'};
    WriteFileBytes(box.target, old);
    std::string big = BigText(200000);
    auto c = box.Create();
    ASSERT_TRUE(c->Open(true, true));
    WriteSample(*c.Get(), big);
    c->Close();
    {
        FileSizeLimit limit(100000);
        EXPECT_FALSE(c->Commit(box.target.c_str(), box.working.c_str(), nullptr, nullptr));
    }
    EXPECT_EQ(ReadFileBytes(box.target), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 2)
        << "the temporary file is gone";
    EXPECT_FALSE(c->Commit((dir / "no/such/folder/x.plx").c_str(), box.working.c_str(), nullptr, nullptr));

    struct Percent : RKFileCopyProgress {
        bool OnCopyProgress(double p) override
        {
            seen.push_back(p);
            return true;
        }
        std::vector<double> seen;
    } progress;
    EXPECT_TRUE(c->Commit(box.target.c_str(), box.working.c_str(), nullptr, &progress));
    ASSERT_FALSE(progress.seen.empty());
    EXPECT_EQ(progress.seen.back(), 100.0);
    auto r = box.OpenForReading();
    CheckSample(*r.Get(), big);
}

TEST(CompiledFile, CopyFolderCarriesARecordUnderANewNumber)
{
    RKTestTempDir dir;
    Container from(dir, "a.plx"), to(dir, "b.plx");
    std::string big = BigText(150000);
    {
        auto c = from.Create();
        ASSERT_TRUE(c->Open(true, true));
        WriteSample(*c.Get(), big);
        c->Close();
        ASSERT_TRUE(c->Commit(from.target.c_str(), from.working.c_str(), nullptr, nullptr));
    }
    auto source = from.OpenForReading();
    struct Stop : RKFileCopyProgress {
        bool OnCopyProgress(double) override { return ++calls < 2; }
        int calls = 0;
    } stop;
    {
        auto c = to.Create();
        ASSERT_TRUE(c->Open(true, true));
        EXPECT_THROW(c->CopyFolder(source.Get(), 1, 0, nullptr), RKFileFolderNotFoundException);
        EXPECT_EQ(c->CopyFolder(source.Get(), 3, 0, nullptr), big.size() + 4);
        EXPECT_THROW(c->CopyFolder(source.Get(), 3, 5, &stop), RKUserExitException);
        c->Close();
        ASSERT_TRUE(c->Commit(to.target.c_str(), to.working.c_str(), nullptr, nullptr));
    }
    auto r = to.OpenForReading();
    r->OpenFolder(Key(0).data(), 4, false, false, true);
    std::string back(big.size(), '\0');
    r->Read(back.data(), uint32_t(back.size()));
    EXPECT_TRUE(back == big);
    r->CloseFolder();
    // The stopped copy left no entry behind: the table ends with folder 0.
    EXPECT_EQ(r->GetTableCount(), 2u);
    EXPECT_THROW(r->OpenFolder(Key(5).data(), 4, false, false, false), RKFileFolderNotFoundException);
}

TEST(CompiledFile, InterfacesOfTheContainer)
{
    RKTestTempDir dir;
    Container box(dir);
    ASSERT_TRUE(CommitSample(box, "abc"));
    auto c = box.OpenForReading();
    RKInterfacePtr<IRKFileRead> read;
    ASSERT_TRUE(RKInterfacePtr<IRKCompiledFile>(static_cast<IRKCompiledFile*>(c.Get())).QueryInto(IID_IRKFileRead, read));
    EXPECT_EQ(read->Tell(), RK_FILE_NO_POSITION);
    c->OpenFolder(Key(3).data(), 4, false, false, true);
    char b[3];
    EXPECT_TRUE(read->ReadExact(b, 3));
    EXPECT_EQ(read->Tell(), 3u);
    EXPECT_TRUE(read->Seek(1, 0));
    uint32_t n = 0;
    EXPECT_TRUE(read->Read(b, 3, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_THROW(read->ReadExact(b, 1), RKFileIncompleteReadException);
    c->AddUse();
    c->AddUse();
    EXPECT_EQ(c->GetUseCount(), 2);
    EXPECT_TRUE(c->IsValid());
    bool finished = false;
    EXPECT_EQ(c->GetDownloadState(&finished), -1);
    EXPECT_TRUE(finished);
}

TEST(CompiledFile, StreamingFilesTellWhichFoldersHaveArrived)
{
    RKTestTempDir dir;
    Container box(dir);
    ASSERT_TRUE(CommitSample(box, BigText(1000)));
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(ReadFileBytes(box.target)));
    file->streaming = true;
    file->reportSize = false;
    file->state = RK_DOWNLOAD_RECEIVING;
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(file.Get(), 0, kPlxc));
    ASSERT_TRUE(c->Open(false, false, true));
    uint32_t end0 = c->GetFolderEnd(0);
    ASSERT_GT(end0, 0u);
    file->available = end0 - 1;
    EXPECT_FALSE(c->IsFolderAvailable(0));
    file->available = end0;
    EXPECT_TRUE(c->IsFolderAvailable(0));
    bool finished = true;
    EXPECT_EQ(c->GetDownloadState(&finished), int32_t(end0));
    EXPECT_FALSE(finished);
    // A folder the table does not reach has no end to wait for: it counts
    // as there only once the download has finished.
    const uint32_t endEntry = c->GetTableCount() - 1;
    file->available = SIZE_MAX;
    EXPECT_FALSE(c->IsFolderAvailable(endEntry));
    file->state = RK_DOWNLOAD_FINISHED;
    EXPECT_TRUE(c->IsFolderAvailable(endEntry));
}

TEST(CompiledFile, AHeaderReadWithoutItsTableIsNoArrivedFolder)
{
    // A download whose count had not come when the container opened (a
    // transfer started again cuts the file): it opens with no table, and
    // none of its folders counts as arrived until the download has finished.
    RKTestTempDir dir;
    Container box(dir);
    ASSERT_TRUE(CommitSample(box, BigText(1000)));
    const struct {
        uint32_t state;
        bool arrived;
    } cases[] = {{RK_DOWNLOAD_STARTED, false}, {RK_DOWNLOAD_RECEIVING, false}, {RK_DOWNLOAD_FAILED, false},
                 {RK_DOWNLOAD_FINISHED, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.state);
        RKInterfacePtr<TestMemoryFile> file;
        file.Attach(new TestMemoryFile(ReadFileBytes(box.target)));
        file->streaming = true;
        file->reportSize = false;
        file->state = k.state;
        file->available = 24; // the header without its count
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(file.Get(), 0, kPlxc));
        ASSERT_TRUE(c->Open(false, false, true));
        ASSERT_EQ(c->GetTableCount(), 0u);
        file->available = SIZE_MAX; // the rest comes later, for a table already read
        for (uint32_t number : {0u, 3u})
            EXPECT_EQ(c->IsFolderAvailable(number), k.arrived) << number;
    }
}

// An entry with sub-entries but no data block, followed by a sibling: its
// data lookup stops at its own end instead of reading the sibling's word.
TEST(CompiledFile, AnEntryWithoutDataEndsAtItsOwnEnd)
{
    RKTestTempDir dir;
    Container box(dir);
    {
        auto c = box.Create();
        ASSERT_TRUE(c->Open(true, true));
        c->OpenFolder(Key(0).data(), 4, true, false, false);
        c->OpenFolder("NODA", 4, true, false, false);
        c->OpenFolder("KID1", 4, true, false, false);
        c->Write("kid", 3);
        c->CloseFolder();
        c->CloseFolder();
        c->OpenFolder("NEXT", 4, true, false, false);
        c->Write("next", 4);
        c->CloseFolder();
        c->CloseFolder();
        c->Close();
        ASSERT_TRUE(c->Commit(box.target.c_str(), box.working.c_str(), nullptr, nullptr));
    }
    auto c = box.OpenForReading();
    c->OpenFolder(Key(0).data(), 4, false, false, true);
    c->OpenFolder("NODA", 4, false, false, true);
    uint32_t length = 99;
    c->GetDataLength(&length);
    EXPECT_EQ(length, 0u);
    char b[4];
    EXPECT_THROW(c->Read(b, 1), RKFileIncompleteReadException);
    c->CloseFolder();
    c->OpenFolder("NEXT", 4, false, false, true);
    c->Read(b, 4);
    EXPECT_EQ(std::string(b, 4), "next");
    c->CloseFolder();
    c->CloseFolder();
}

// Siblings of different shapes read one after another: each reads as its own
// record, whatever the one before held, over the disk file and in memory.
TEST(CompiledFile, SiblingRecordsEachReadAsTheirOwn)
{
    struct Shape {
        const char* key; // 4 bytes
        std::string data; // empty: no data block
        const char* child; // null: none
        std::string childData;
    };
    const std::string big = BigText(70000); // past the disk file's read-ahead
    const Shape shapes[] = {
        {"AAAA", "alpha", "CH01", "first"},
        {"BBBB", "", nullptr, ""},
        {"CCCC", big, "CH02", "second child"},
        {"DDDD", "d", nullptr, ""},
        {"EEEE", "", "CH03", big.substr(0, 5000)},
        // Small records of a read-only file are copied whole: one that needs
        // more room than the copy kept from the last, then a smaller one.
        {"GGGG", big.substr(0, 3000), "CH04", big.substr(0, 900)},
        {"HHHH", "h", "CH05", "fifth"},
        {"FFFF", "last", nullptr, ""},
    };
    RKTestTempDir dir;
    Container box(dir);
    {
        auto c = box.Create();
        ASSERT_TRUE(c->Open(true, true));
        c->OpenFolder(Key(0).data(), 4, true, false, false);
        for (int round = 0; round < 2; ++round)
            for (const Shape& s : shapes) {
                c->OpenFolder(s.key, 4, true, false, false);
                if (!s.data.empty())
                    c->Write(s.data.data(), uint32_t(s.data.size()));
                if (s.child) {
                    c->OpenFolder(s.child, 4, true, false, false);
                    c->Write(s.childData.data(), uint32_t(s.childData.size()));
                    c->CloseFolder();
                }
                c->CloseFolder();
            }
        c->CloseFolder();
        c->Close();
        ASSERT_TRUE(c->Commit(box.target.c_str(), box.working.c_str(), nullptr, nullptr));
    }
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "through streams");
        auto c = box.OpenForReading();
        c->OpenFolder(Key(0).data(), 4, false, inMemory, false);
        for (int round = 0; round < 2; ++round)
            for (const Shape& s : shapes) {
                SCOPED_TRACE(s.key);
                c->OpenFolder(s.key, 4, false, false, true);
                uint32_t length = 99;
                c->GetDataLength(&length);
                ASSERT_EQ(length, s.data.size());
                std::string back(s.data.size() + 1, '\0');
                uint32_t n = 0;
                if (s.data.empty()) {
                    EXPECT_THROW(c->ReadSome(back.data(), 1, &n), RKFileIncompleteReadException);
                } else {
                    c->ReadSome(back.data(), uint32_t(back.size()), &n);
                    ASSERT_EQ(n, s.data.size());
                    back.resize(n);
                    EXPECT_TRUE(back == s.data);
                    EXPECT_EQ(c->Tell(), n);
                }
                char key[4] = {};
                EXPECT_EQ(c->FindFirstKey(key, 4), s.child != nullptr);
                if (s.child) {
                    EXPECT_EQ(std::string(key, 4), s.child);
                    EXPECT_FALSE(c->FindNextKey(key, 4));
                    c->OpenFolder(s.child, 4, false, false, true);
                    std::string kid(s.childData.size(), '\0');
                    c->Read(kid.data(), uint32_t(kid.size()));
                    EXPECT_TRUE(kid == s.childData);
                    c->CloseFolder();
                }
                // No other sibling's child is found here.
                EXPECT_THROW(c->OpenFolder("CH01", 4, false, false, true), RKFileFolderNotFoundException);
                c->CloseFolder();
            }
        c->CloseFolder();
        c->Close();
    }
}

TEST(CompiledFile, ASeekMovesTheFolderThatReadsComeFrom)
{
    RKTestTempDir dir;
    Container box(dir);
    const std::string outer = "outer record", inner = "0123456789", deepest = "abcdefghij";
    {
        auto c = box.Create();
        ASSERT_TRUE(c->Open(true, true));
        c->OpenFolder(Key(0).data(), 4, true, false, false);
        c->Write(outer.data(), uint32_t(outer.size()));
        c->OpenFolder("CH01", 4, true, false, false);
        c->Write(inner.data(), uint32_t(inner.size()));
        c->OpenFolder("CH02", 4, true, false, false);
        c->Write(deepest.data(), uint32_t(deepest.size()));
        c->CloseFolder();
        c->CloseFolder();
        c->CloseFolder();
        c->Close();
        ASSERT_TRUE(c->Commit(box.target.c_str(), box.working.c_str(), nullptr, nullptr));
    }
    struct Step {
        int32_t offset;
        uint32_t origin;
        bool moves;
        int32_t at; // where the next read starts
    };
    const Step steps[] = {
        {5, 0, true, 5}, {-3, 1, true, 2}, {-2, 2, true, 8}, {10, 0, true, 10}, {11, 0, false, 10}, {0, 0, true, 0},
        {4, 1, true, 4}, {7, 1, false, 4},
    };
    auto walk = [&](RKCompiledFile& c, const std::string& data) {
        for (const Step& s : steps) {
            SCOPED_TRACE(std::to_string(s.offset) + " from " + std::to_string(s.origin));
            EXPECT_EQ(c.Seek(s.offset, s.origin), s.moves);
            EXPECT_EQ(c.Tell(), uint32_t(s.at));
            char got = 0;
            uint32_t n = 0;
            c.ReadSome(&got, 1, &n);
            if (s.at < int32_t(data.size())) {
                ASSERT_EQ(n, 1u);
                EXPECT_EQ(got, data[size_t(s.at)]);
                c.Seek(-1, 1);
            } else {
                EXPECT_EQ(n, 0u);
            }
        }
    };
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "through streams");
        auto c = box.OpenForReading();
        c->OpenFolder(Key(0).data(), 4, false, inMemory, true);
        c->OpenFolder("CH01", 4, false, false, true);
        c->OpenFolder("CH02", 4, false, false, true);
        walk(*c.Get(), deepest);
        c->CloseFolder();
        walk(*c.Get(), inner);
        c->CloseFolder();
        // The outermost folder kept its own place through the children's seeks.
        EXPECT_EQ(c->Tell(), 0u);
        ASSERT_TRUE(c->Seek(6, 0));
        std::string rest(outer.size() - 6, '\0');
        c->Read(rest.data(), uint32_t(rest.size()));
        EXPECT_EQ(rest, outer.substr(6));
        c->CloseFolder();
        c->Close();
    }
}

// Field reads skip the virtual read while the innermost record is in
// memory: each must still come from the record and place the reads answer
// from after every open, close, seek, failed read and reopening.
TEST(CompiledFile, FieldReadsFollowTheOpenRecord)
{
    RKTestTempDir dir;
    Container box(dir);
    const std::string outer = "OUTER-record", first = "0123456789", deeper = "abcdefghij", second = "KLMNOPQRST";
    {
        auto c = box.Create();
        ASSERT_TRUE(c->Open(true, true));
        c->OpenFolder(Key(0).data(), 4, true, false, false);
        c->Write(outer.data(), uint32_t(outer.size()));
        c->OpenFolder("CH01", 4, true, false, false);
        c->Write(first.data(), uint32_t(first.size()));
        c->OpenFolder("CH02", 4, true, false, false);
        c->Write(deeper.data(), uint32_t(deeper.size()));
        c->CloseFolder();
        c->CloseFolder();
        c->OpenFolder("CH03", 4, true, false, false);
        c->Write(second.data(), uint32_t(second.size()));
        c->CloseFolder();
        c->CloseFolder();
        c->Close();
        ASSERT_TRUE(c->Commit(box.target.c_str(), box.working.c_str(), nullptr, nullptr));
    }
    auto field = [](RKCompiledFile& c, uint32_t n) {
        std::string s(n, '\0');
        c.ReadField(s.data(), n);
        return s;
    };
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "through streams");
        auto c = box.OpenForReading();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first opening" : "reopened");
            c->OpenFolder(Key(0).data(), 4, false, inMemory, true);
            EXPECT_EQ(field(*c.Get(), 2), "OU");
            EXPECT_EQ(field(*c.Get(), 3), "TER");
            c->OpenFolder("CH01", 4, false, false, true);
            EXPECT_EQ(field(*c.Get(), 4), "0123");
            c->OpenFolder("CH02", 4, false, false, true);
            EXPECT_EQ(field(*c.Get(), 1), "a");
            ASSERT_TRUE(c->Seek(7, 0));
            EXPECT_EQ(field(*c.Get(), 3), "hij");
            // A field past the end fails as a read does.
            EXPECT_THROW(field(*c.Get(), 1), RKFileIncompleteReadException);
            ASSERT_TRUE(c->Seek(8, 0));
            EXPECT_THROW(field(*c.Get(), 4), RKFileIncompleteReadException);
            ASSERT_TRUE(c->Seek(8, 0));
            EXPECT_EQ(field(*c.Get(), 2), "ij");
            c->CloseFolder();
            // Back in the parent, from where it stood.
            EXPECT_EQ(field(*c.Get(), 2), "45");
            c->CloseFolder();
            EXPECT_EQ(field(*c.Get(), 1), "-");
            c->OpenFolder("CH03", 4, false, false, true);
            EXPECT_EQ(field(*c.Get(), 8), "KLMNOPQR");
            ASSERT_TRUE(c->Seek(-4, 1));
            EXPECT_EQ(field(*c.Get(), 6), "OPQRST");
            c->CloseFolder();
            EXPECT_EQ(field(*c.Get(), 6), "record");
            EXPECT_THROW(field(*c.Get(), 1), RKFileIncompleteReadException);
            c->CloseFolder();
            c->Close();
            if (round == 0)
                ASSERT_TRUE(c->Open(false, false));
        }
    }
}

TEST(CompiledFile, SeededTreesReadTheirBytesFromEveryFirstRead)
{
    // Records of seeded bytes nested three deep; each is read in seeded
    // pieces (the first right after its folder opens, and again after each
    // child closes), in memory and through streams, against the bytes written.
    struct Record {
        std::string key, data;
        std::vector<Record> children;
    };
    std::mt19937 rng(21);
    auto bytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& ch : s)
            ch = char(rng());
        return s;
    };
    std::function<Record(int, int)> make = [&](int depth, int index) {
        Record r;
        r.key = "K" + std::to_string(depth) + std::to_string(index % 10) + "x";
        r.data = bytes(rng() % 40);
        if (depth < 3)
            for (int i = 0, n = int(rng() % 4); i < n; ++i)
                r.children.push_back(make(depth + 1, i));
        return r;
    };
    Record top = make(0, 0);
    for (int i = 0; i < 6; ++i)
        top.children.push_back(make(1, i));
    RKTestTempDir dir;
    Container box(dir);
    {
        auto c = box.Create();
        ASSERT_TRUE(c->Open(true, true));
        std::function<void(const Record&)> write = [&](const Record& r) {
            c->Write(r.data.data(), uint32_t(r.data.size()));
            for (const Record& child : r.children) {
                c->OpenFolder(child.key.data(), 4, true, false, false);
                write(child);
                c->CloseFolder();
            }
        };
        c->OpenFolder(Key(0).data(), 4, true, false, false);
        write(top);
        c->CloseFolder();
        c->Close();
        ASSERT_TRUE(c->Commit(box.target.c_str(), box.working.c_str(), nullptr, nullptr));
    }
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "through streams");
        auto c = box.OpenForReading();
        std::function<void(const Record&)> read = [&](const Record& r) {
            // The record's bytes, read in pieces between its children.
            std::string got;
            size_t child = 0;
            while (got.size() < r.data.size() || child < r.children.size()) {
                if (got.size() < r.data.size()) {
                    const size_t n = std::min<size_t>(1 + rng() % 9, r.data.size() - got.size());
                    std::string piece(n, '\0');
                    if (rng() % 2)
                        c->ReadField(piece.data(), uint32_t(n));
                    else
                        c->Read(piece.data(), uint32_t(n));
                    got += piece;
                }
                if (child < r.children.size() && rng() % 2) {
                    const Record& k = r.children[child++];
                    c->OpenFolder(k.key.data(), 4, false, false, true);
                    read(k);
                    c->CloseFolder();
                }
            }
            EXPECT_EQ(got, r.data) << r.key;
            EXPECT_THROW(c->Read(got.data(), 1), RKFileIncompleteReadException) << r.key;
        };
        c->OpenFolder(Key(0).data(), 4, false, inMemory, true);
        read(top);
        c->CloseFolder();
    }
}

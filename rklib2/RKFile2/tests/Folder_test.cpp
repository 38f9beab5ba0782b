#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileFolderRead.h"
#include "rklib2/RKFile2/RKFileFolderWrite.h"
#include "rklib2/RKFile2/RKFileStreamSlave.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "TestMemoryFile.h"
#include "TestBytes.h"

namespace {

using RKFileTest::Put32;
using RKFileTest::PutText;

using Bytes = std::vector<uint8_t>;


// A folder in memory for reading.
struct ReadFixture {
    explicit ReadFixture(Bytes bytes)
    {
        file.Attach(new TestMemoryFile(bytes));
        main = std::make_unique<RKFileStream>(file.Get());
        folder = std::make_unique<RKFileFolderRead>(new RKFileStreamSlave(main.get()), uint32_t(bytes.size()));
    }
    RKInterfacePtr<TestMemoryFile> file;
    std::unique_ptr<RKFileStream> main;
    std::unique_ptr<RKFileFolderRead> folder;
};

std::string ReadData(RKFolder& f, uint32_t n)
{
    std::string s(n, '\0');
    uint32_t got = 0;
    f.Read(s.data(), n, &got);
    s.resize(got);
    return s;
}

// Keyed entries A, C (key length 4), each holding a data block, then the
// folder's own data block.
Bytes SampleFolder()
{
    Bytes b;
    for (const char* name : {"AAAA", "CCCC"}) {
        Put32(b, 4 + 4 + 3);
        PutText(b, name);
        Put32(b, 3 | 0x80000000);
        PutText(b, std::string(name, 3));
    }
    Put32(b, 5 | 0x80000000);
    PutText(b, "own!!");
    return b;
}

} // namespace

TEST(FolderWrite, LaysOutEntriesThenTheDataBlock)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    RKFileStream main(file.Get());
    RKFileFolderWrite writer(new RKFileStreamSlave(&main));
    writer.Write("0123456789", 10);
    writer.OpenFolder("KEY1", 4, true, false, false);
    writer.Write("sixteen bytes!!!", 16); // the child's own data: Finish answers 20
    EXPECT_EQ(writer.GetDataLength(), 16u);
    EXPECT_TRUE(writer.CloseFolder());
    EXPECT_FALSE(writer.CloseFolder()); // no child: the data block goes out
    EXPECT_EQ(writer.Finish(), 42u);

    Bytes expected;
    Put32(expected, 24);
    PutText(expected, "KEY1");
    Put32(expected, 16 | 0x80000000);
    PutText(expected, "sixteen bytes!!!");
    Put32(expected, 10 | 0x80000000);
    PutText(expected, "0123456789");
    EXPECT_EQ(file->data, expected);
}

TEST(FolderWrite, EntriesWithoutKeyAndNesting)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    RKFileStream main(file.Get());
    RKFileFolderWrite writer(new RKFileStreamSlave(&main));
    writer.OpenFolder(nullptr, 0, true, false, false);
    writer.OpenFolder("in", 2, true, false, false);
    writer.Write("xy", 2);
    EXPECT_TRUE(writer.CloseFolder());
    EXPECT_TRUE(writer.CloseFolder());
    EXPECT_THROW(writer.Seek(0, 0), RKFileNotSupportedException);
    uint32_t size = writer.Finish();
    EXPECT_EQ(size, file->data.size());

    Bytes expected;
    Put32(expected, (4 + 2 + 4 + 2) | 0x40000000);
    Put32(expected, 2 + 4 + 2);
    PutText(expected, "in");
    Put32(expected, 2 | 0x80000000);
    PutText(expected, "xy");
    EXPECT_EQ(file->data, expected);

    ReadFixture r(file->data);
    // A keyed search passes over the keyless entry without reading a key.
    EXPECT_THROW(r.folder->OpenFolder("in", 2, false, false, false), RKFileFolderNotFoundException);
    {
        ReadFixture r2(file->data);
        r2.folder->OpenFolder(nullptr, 0, false, false, false); // takes the first entry
        r2.folder->OpenFolder("in", 2, false, false, true);
        EXPECT_EQ(ReadData(*r2.folder, 10), "xy");
    }
}

TEST(FolderWrite, StreamedDataGoesOutUnbuffered)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile());
    RKFileStream main(file.Get());
    RKFileFolderWrite writer(new RKFileStreamSlave(&main));
    writer.BeginStreamedData(6);
    writer.Write("abc", 3);
    EXPECT_EQ(file->data.size(), 7u); // word and bytes already there
    writer.Write("def", 3);
    EXPECT_THROW(writer.Write("g", 1), RKFileErrorException);
    writer.CloseFolder();
    EXPECT_EQ(writer.Finish(), 10u);
}

TEST(FolderRead, EntriesOpenInStoredOrder)
{
    ReadFixture r(SampleFolder());
    r.folder->OpenFolder("AAAA", 4, false, false, true);
    EXPECT_EQ(ReadData(*r.folder, 10), "AAA");
    EXPECT_TRUE(r.folder->CloseFolder());
    r.folder->OpenFolder("CCCC", 4, false, false, true);
    EXPECT_TRUE(r.folder->CloseFolder());
    EXPECT_FALSE(r.folder->CloseFolder());

    ReadFixture later(SampleFolder());
    later.folder->OpenFolder("CCCC", 4, false, false, false);
    later.folder->CloseFolder();
    EXPECT_THROW(later.folder->OpenFolder("AAAA", 4, false, false, false), RKFileFolderNotFoundException);
}

TEST(FolderRead, AMissingKeyDoesNotHideTheEntriesAfterIt)
{
    ReadFixture r(SampleFolder());
    EXPECT_THROW(r.folder->OpenFolder("BBBB", 4, false, false, false), RKFileFolderNotFoundException);
    r.folder->OpenFolder("AAAA", 4, false, false, true);
    r.folder->CloseFolder();
    EXPECT_THROW(r.folder->OpenFolder("BBBB", 4, false, false, false), RKFileFolderNotFoundException);
    r.folder->OpenFolder("CCCC", 4, false, false, true);
    EXPECT_EQ(ReadData(*r.folder, 10), "CCC");
}

TEST(FolderRead, DataBlockReadWriteAndSeek)
{
    ReadFixture r(SampleFolder());
    uint32_t n = 0;
    char c[8];
    EXPECT_THROW(r.folder->Read(c, 1, &n), RKFileIncompleteReadException); // not opened yet
    r.folder->OpenData();
    EXPECT_EQ(r.folder->GetDataLength(), 5u);
    EXPECT_EQ(ReadData(*r.folder, 3), "own");
    EXPECT_EQ(r.folder->Tell(), 3u);
    EXPECT_TRUE(r.folder->Seek(5, 0));
    EXPECT_FALSE(r.folder->Seek(6, 0));
    EXPECT_FALSE(r.folder->Seek(-1, 0));
    EXPECT_TRUE(r.folder->Seek(-2, 2));
    EXPECT_FALSE(r.folder->Seek(1, 2));
    EXPECT_EQ(ReadData(*r.folder, 8), "!!");
    EXPECT_EQ(ReadData(*r.folder, 8), ""); // at the end: nothing more
    ASSERT_TRUE(r.folder->Seek(3, 0));
    EXPECT_THROW(r.folder->Write("abcd", 4), RKFileCorruptFileException); // past the block
    r.folder->Write("?!", 2);
    EXPECT_EQ(r.file->data[r.file->data.size() - 2], '?');
    EXPECT_TRUE(r.folder->Seek(1, 99)); // other origins move nothing
}

TEST(FolderRead, FoldersWithoutDataBlock)
{
    Bytes b;
    Put32(b, 4 + 2);
    PutText(b, "KKKKzz");
    ReadFixture r(b);
    r.folder->OpenData();
    EXPECT_FALSE(r.folder->HasData());
    uint32_t n;
    char c;
    EXPECT_THROW(r.folder->Read(&c, 1, &n), RKFileIncompleteReadException);
    EXPECT_THROW(r.folder->Seek(0, 0), RKFileCorruptFileException);
}

TEST(FolderRead, AChildWithoutDataBlockDoesNotTakeItsParentsNext)
{
    // "KID1" holds one keyed entry and no data block; the parent's data
    // block follows it and is the parent's alone.
    Bytes b;
    Put32(b, 4 + 4 + 4);
    PutText(b, "KID1");
    Put32(b, 4);
    PutText(b, "GRND");
    Put32(b, 3 | 0x80000000);
    PutText(b, "top");
    ReadFixture r(b);
    r.folder->OpenFolder("KID1", 4, false, false, true);
    EXPECT_EQ(r.folder->GetDataLength(), 0u);
    r.folder->CloseFolder();
    r.folder->OpenData();
    EXPECT_EQ(r.folder->GetDataLength(), 3u);
}

TEST(FolderRead, KeyScanListsKeyedEntries)
{
    Bytes b;
    Put32(b, 2 | 0x40000000);
    PutText(b, "--");
    Bytes sample = SampleFolder();
    b.insert(b.end(), sample.begin(), sample.end());
    ReadFixture r(b);
    char key[5] = {};
    EXPECT_FALSE(r.folder->FindNextKey(key, 4)); // no scan started
    ASSERT_TRUE(r.folder->FindFirstKey(key, 4));
    EXPECT_STREQ(key, "AAAA");
    ASSERT_TRUE(r.folder->FindNextKey(key, 4));
    EXPECT_STREQ(key, "CCCC");
    EXPECT_FALSE(r.folder->FindNextKey(key, 4));
    // The scan is apart from the search.
    r.folder->OpenFolder("AAAA", 4, false, false, false);
}

TEST(FolderRead, DamagedLengthsNeverReadPastTheFolder)
{
    // An entry claiming more than the folder holds ends the search.
    Bytes b = SampleFolder();
    b[0] = 0xFF, b[1] = 0xFF, b[2] = 0xFF, b[3] = 0x3F;
    ReadFixture r(b);
    EXPECT_THROW(r.folder->OpenFolder("AAAA", 4, false, false, false), RKFileFolderNotFoundException);
    EXPECT_THROW(r.folder->OpenData(), RKFileCorruptFileException);
    char key[4];
    EXPECT_FALSE(r.folder->FindFirstKey(key, 4));

    // A data block longer than its folder.
    Bytes d;
    Put32(d, 100 | 0x80000000);
    PutText(d, "abc");
    ReadFixture r2(d);
    EXPECT_THROW(r2.folder->OpenData(), RKFileCorruptFileException);

    // An entry shorter than its key.
    Bytes k;
    Put32(k, 2);
    PutText(k, "AAAA");
    ReadFixture r3(k);
    EXPECT_THROW(r3.folder->OpenFolder("AAAA", 4, false, false, false), RKFileFolderNotFoundException);
}

TEST(FolderRead, InMemoryEntriesReadThroughACache)
{
    ReadFixture r(SampleFolder());
    r.folder->OpenFolder("CCCC", 4, false, true, true);
    int readsBefore = r.file->reads;
    EXPECT_EQ(ReadData(*r.folder, 1), "C");
    EXPECT_EQ(ReadData(*r.folder, 1), "C");
    EXPECT_EQ(ReadData(*r.folder, 1), "C");
    EXPECT_LE(r.file->reads - readsBefore, 1);
}

namespace {

// A random folder of keyed, keyless and data entries nested a few levels,
// now and then (when lies) with a length that lies.
void RandomFolder(std::mt19937& rng, Bytes& out, int depth, bool lies = true)
{
    const int entries = int(rng() % 5);
    for (int i = 0; i < entries; ++i) {
        Bytes inner;
        if (depth < 3 && rng() % 2)
            RandomFolder(rng, inner, depth + 1, lies);
        const uint32_t kind = rng() % 3; // keyed, keyless, data
        if (kind == 2) {
            inner.assign(rng() % 6, uint8_t('a' + rng() % 26));
            Put32(out, uint32_t(inner.size()) | 0x80000000);
        } else if (kind == 1) {
            Put32(out, uint32_t(inner.size()) | 0x40000000);
        } else {
            Bytes keyed;
            PutText(keyed, std::string(1, char('A' + rng() % 3)) + "KEY");
            keyed.insert(keyed.end(), inner.begin(), inner.end());
            inner.swap(keyed);
            Put32(out, uint32_t(inner.size()));
        }
        if (lies && rng() % 16 == 0) // a lying length
            out[out.size() - 4] = uint8_t(out[out.size() - 4] + 1 + rng() % 40);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    if (rng() % 2) {
        Put32(out, 3 | 0x80000000);
        PutText(out, "own");
    }
}

std::string Hex(const Bytes& b)
{
    std::string out;
    char two[4];
    for (uint8_t c : b) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// One operation on a folder, its outcome as text.
std::string Apply(RKFileFolderRead& f, uint32_t op, uint32_t arg)
{
    try {
        char key[5] = {};
        const char* keys[] = {"AKEY", "BKEY", "CKEY"};
        switch (op) {
        case 0:
            f.OpenFolder(keys[arg % 3], 4, false, false, arg % 2 == 0);
            return "open";
        case 1:
            f.OpenFolder(nullptr, 0, false, false, true);
            return "open next";
        case 2: return f.CloseFolder() ? "closed" : "none";
        case 3: return "read " + ReadData(f, arg % 6);
        case 4: return f.Seek(int32_t(arg % 5) - 1, arg % 3) ? "seek" : "no seek";
        case 5: return f.FindFirstKey(key, 4) ? std::string("first ") + key : "no first";
        case 6: return f.FindNextKey(key, 4) ? std::string("next ") + key : "no next";
        case 7:
            f.OpenData();
            return "data " + std::to_string(f.GetDataLength());
        case 8: return "tell " + std::to_string(f.Tell()) + " length " + std::to_string(f.GetDataLength());
        default: {
            RKFileFolderRead::Entry e;
            if (!f.NextEntry(e))
                return "no entry";
            return "entry " + std::to_string(e.word) + " " + std::to_string(e.offset);
        }
        }
    } catch (const RKFileFolderNotFoundException&) {
        return "not found";
    } catch (const RKFileIncompleteReadException&) {
        return "incomplete";
    } catch (const RKFileCorruptFileException&) {
        return "corrupt";
    }
}

} // namespace

// A folder copied whole into memory answers every operation as the same
// folder read through streams does, damaged lengths included.
TEST(FolderRead, InMemoryCopiesMatchStreamedFolders)
{
    std::mt19937 rng(20261217);
    for (int round = 0; round < 300; ++round) {
        Bytes bytes;
        RandomFolder(rng, bytes, 0);
        ReadFixture streamed(bytes);
        RKFileStream from(streamed.file.Get());
        std::unique_ptr<RKFileFolderRead> copy = RKFileFolderRead::CopyWhole(&from, uint32_t(bytes.size()));
        ASSERT_NE(copy, nullptr);
        std::string history;
        for (int step = 0; step < 40; ++step) {
            const uint32_t op = rng() % 10, arg = rng();
            const std::string want = Apply(*streamed.folder, op, arg);
            history += std::to_string(op) + "/" + std::to_string(arg % 6) + ": " + want + "\n";
            ASSERT_EQ(Apply(*copy, op, arg), want) << "round " << round << " bytes " << Hex(bytes) << "\n" << history;
        }
    }
    // Big copies live in pages of their own: the same answers, and a stream
    // that ends short still gives no copy.
    for (int round = 0; round < 4; ++round) {
        Bytes bytes;
        RandomFolder(rng, bytes, 0);
        const uint32_t pad = RKFileFolderRead::kMappedCopyMin + uint32_t(rng() % 4096);
        Put32(bytes, pad | 0x40000000);
        bytes.insert(bytes.end(), pad, uint8_t(round));
        RandomFolder(rng, bytes, 0);
        ReadFixture streamed(bytes);
        RKFileStream from(streamed.file.Get());
        std::unique_ptr<RKFileFolderRead> copy = RKFileFolderRead::CopyWhole(&from, uint32_t(bytes.size()));
        ASSERT_NE(copy, nullptr);
        for (int step = 0; step < 60; ++step) {
            const uint32_t op = rng() % 10, arg = rng();
            const std::string want = Apply(*streamed.folder, op, arg);
            ASSERT_EQ(Apply(*copy, op, arg), want) << "big round " << round << " step " << step;
        }
        RKFileStream again(streamed.file.Get());
        EXPECT_EQ(RKFileFolderRead::CopyWhole(&again, uint32_t(bytes.size()) + 1), nullptr);
    }
    // Many entries before the data block, now and then one lying length
    // far in: the walk to the block crosses many reads of the stream.
    for (int round = 0; round < 24; ++round) {
        Bytes bytes;
        const int parts = 40 + int(rng() % 400);
        for (int i = 0; i < parts; ++i) {
            Bytes inner;
            RandomFolder(rng, inner, 1, false);
            Put32(bytes, uint32_t(inner.size() + 4) | (rng() % 2 ? 0x40000000u : 0u));
            if (!(bytes[bytes.size() - 1] & 0x40))
                PutText(bytes, "BKEY");
            else
                bytes.insert(bytes.end(), 4, uint8_t('k'));
            bytes.insert(bytes.end(), inner.begin(), inner.end());
        }
        if (round % 3 == 1)
            bytes[size_t(rng() % (bytes.size() / 4)) * 4] ^= 0x10; // maybe a length that lies
        if (round % 3 != 2) {
            Put32(bytes, 5 | 0x80000000);
            PutText(bytes, "data!");
        }
        // Through a plain stream of the file, as a container's folders are.
        ReadFixture streamed(bytes);
        RKFileFolderRead plain(new RKFileStream(streamed.file.Get()), uint32_t(bytes.size()));
        RKFileStream from(streamed.file.Get());
        std::unique_ptr<RKFileFolderRead> copy = RKFileFolderRead::CopyWhole(&from, uint32_t(bytes.size()));
        ASSERT_NE(copy, nullptr);
        for (int step = 0; step < 40; ++step) {
            const uint32_t op = step == 0 ? 7 : (step == 1 ? 3 : rng() % 10), arg = rng();
            const std::string want = Apply(*copy, op, arg);
            ASSERT_EQ(Apply(plain, op, arg), want) << "long round " << round << " step " << step;
            ASSERT_EQ(Apply(*streamed.folder, op, arg), want) << "long round " << round << " step " << step;
        }
    }
    // Past its length a stream cannot give the whole copy.
    Bytes small = SampleFolder();
    ReadFixture r(small);
    RKFileStream from(r.file.Get());
    EXPECT_EQ(RKFileFolderRead::CopyWhole(&from, uint32_t(small.size()) + 1), nullptr);
}

TEST(FolderRead, KeysOfEveryLengthMatchOnlyThemselves)
{
    // One entry per key length, holding that length as its data; streamed
    // and in-memory folders.
    auto keyOf = [](uint32_t n, uint8_t last) {
        std::string k(n, char('a' + n));
        k.back() = char(last);
        return k;
    };
    Bytes bytes;
    for (uint32_t n = 1; n <= 12; ++n) {
        const std::string key = keyOf(n, 'z');
        Put32(bytes, n + 4 + 1);
        PutText(bytes, key);
        Put32(bytes, 1 | 0x80000000);
        bytes.push_back(uint8_t('0' + n));
    }
    ReadFixture streamed(bytes);
    RKFileStream from(streamed.file.Get());
    std::unique_ptr<RKFileFolderRead> copy = RKFileFolderRead::CopyWhole(&from, uint32_t(bytes.size()));
    ASSERT_NE(copy, nullptr);
    for (RKFileFolderRead* folder : {streamed.folder.get(), copy.get()}) {
        for (uint32_t n = 1; n <= 12; ++n) {
            // Differing in the last byte or the first: not there.
            std::string wrong = keyOf(n, 'y');
            EXPECT_THROW(folder->OpenFolder(wrong.data(), n, false, false, false), RKFileFolderNotFoundException) << n;
            wrong = keyOf(n, 'z');
            wrong[0] = 'A';
            if (n > 1)
                EXPECT_THROW(folder->OpenFolder(wrong.data(), n, false, false, false), RKFileFolderNotFoundException)
                    << n;
            const std::string key = keyOf(n, 'z');
            folder->OpenFolder(key.data(), n, false, false, true);
            EXPECT_EQ(ReadData(*folder, 4), std::string(1, char('0' + n))) << n;
            folder->CloseFolder();
        }
    }
    // The short form of a key answers for an entry stored under it, and the
    // long form for one stored under all of it.
    Bytes either;
    for (const char* key : {"SHRT", "LONGLONG"}) {
        Put32(either, uint32_t(std::strlen(key)) + 4 + 1);
        PutText(either, key);
        Put32(either, 1 | 0x80000000);
        either.push_back(uint8_t(key[0]));
    }
    for (bool inMemory : {false, true}) {
        ReadFixture r(either);
        RKFileStream whole(r.file.Get());
        std::unique_ptr<RKFileFolderRead> held = RKFileFolderRead::CopyWhole(&whole, uint32_t(either.size()));
        RKFileFolderRead* folder = inMemory ? held.get() : r.folder.get();
        folder->OpenFolderEitherKey("SHRTxxxx", 4, 8, false, true);
        EXPECT_EQ(ReadData(*folder, 4), "S");
        folder->CloseFolder();
        folder->OpenFolderEitherKey("LONGLONG", 4, 8, false, true);
        EXPECT_EQ(ReadData(*folder, 4), "L");
        folder->CloseFolder();
        EXPECT_THROW(folder->OpenFolderEitherKey("LONXLONG", 4, 8, false, true), RKFileFolderNotFoundException);
    }
}

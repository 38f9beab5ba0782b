#include <gtest/gtest.h>

#include <memory>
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

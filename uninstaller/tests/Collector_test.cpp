#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "uninstaller/RKUninstallCollector.h"

namespace {

std::vector<std::string> Texts(const RKStringList& list)
{
    std::vector<std::string> texts;
    for (const RKStringList::Node* node = list.GetHead(); node; node = node->next)
        texts.emplace_back(static_cast<const char*>(node->element));
    return texts;
}

struct Lists {
    RKStringList files, folders;
    RKUninstallFailureList failures;
    RKUninstallCollector collector{files, folders, failures, RKString("too long")};

    void Add(const char* name, const std::string& data) { collector.AddValue(name, data.data(), data.size()); }
    ~Lists()
    {
        files.RemoveAll();
        folders.RemoveAll();
        failures.RemoveAll();
    }
};

} // namespace

TEST(UninstallCollector, FileValueNames)
{
    for (const char* name : {"File", "file7", "FILES", "Filename", "fILE"})
        EXPECT_TRUE(RKUninstallCollector::IsFileValue(name)) << name;
    for (const char* name : {"MyFile1", "Fil", "", "DisplayName", " File"})
        EXPECT_FALSE(RKUninstallCollector::IsFileValue(name)) << name;
    EXPECT_FALSE(RKUninstallCollector::IsFileValue(nullptr));
}

TEST(UninstallCollector, FoldersOfPaths)
{
    EXPECT_STREQ(static_cast<const char*>(RKUninstallCollector::FolderOf("C:\\Program\\Sub\\a.txt")), "C:\\Program\\Sub");
    EXPECT_STREQ(static_cast<const char*>(RKUninstallCollector::FolderOf("C:\\a.txt")), "C:");
    EXPECT_STREQ(static_cast<const char*>(RKUninstallCollector::FolderOf("a.txt")), "");
}

TEST(UninstallCollector, FilesHeadFirstAndFoldersOnce)
{
    Lists lists;
    lists.Add("File1", "C:\\P\\a.txt");
    lists.Add("DisplayName", "Product");
    lists.Add("File2", "C:\\P\\S\\b.txt");
    lists.Add("MyFile", "C:\\Other\\x.txt");
    lists.Add("File3", "c:\\p\\c.txt");
    EXPECT_EQ(Texts(lists.files), (std::vector<std::string>{"c:\\p\\c.txt", "C:\\P\\S\\b.txt", "C:\\P\\a.txt"}));
    // Folded duplicates keep the form first seen; the deeper one comes first.
    EXPECT_EQ(Texts(lists.folders), (std::vector<std::string>{"C:\\P\\S", "C:\\P"}));
    EXPECT_EQ(lists.failures.GetCount(), 0);
}

TEST(UninstallCollector, FoldersFoldCodePageLetters)
{
    Lists lists;
    lists.Add("File1", "C:\\Caf\xc9\\a");
    lists.Add("File2", "c:\\caf\xe9\\b");
    EXPECT_EQ(lists.folders.GetCount(), 1);
    EXPECT_EQ(lists.files.GetCount(), 2);
}

TEST(UninstallCollector, DataEndsAtItsLengthOrNul)
{
    Lists lists;
    // No terminator: only the given bytes count.
    const char raw[] = {'C', ':', '\\', 'Q', '\\', 'a'};
    lists.collector.AddValue("File1", raw, sizeof raw);
    lists.Add("File2", std::string("C:\\Q\\b\0junk", 11));
    lists.collector.AddValue("File3", nullptr, 0);
    EXPECT_EQ(Texts(lists.files), (std::vector<std::string>{"", "C:\\Q\\b", "C:\\Q\\a"}));
    EXPECT_EQ(Texts(lists.folders), (std::vector<std::string>{"C:\\Q"}));
}

TEST(UninstallCollector, LongPathsBecomeFailuresAndLaterValuesStillCount)
{
    Lists lists;
    std::string at259 = "C:\\" + std::string(252, 'n') + ".txt";
    ASSERT_EQ(at259.size(), 259u);
    std::string at260 = "C:\\" + std::string(253, 'n') + ".txt";
    lists.Add("File1", at260);
    lists.Add("File2", at259);
    lists.Add("File3", "C:\\Z\\after.txt");
    EXPECT_EQ(lists.files.GetCount(), 2);
    ASSERT_EQ(lists.failures.GetCount(), 1);
    EXPECT_EQ(std::string(lists.failures.GetHead()->element.GetFilePath()), at260);
    EXPECT_STREQ(static_cast<const char*>(lists.failures.GetHead()->element.GetErrorText()), "too long");

    // A directory too long for its field: the file is kept, no folder guessed.
    std::string deep = "C:\\" + std::string(254, 'd') + "\\f";
    ASSERT_LE(deep.size(), 259u);
    lists.Add("File4", deep);
    EXPECT_EQ(lists.files.GetCount(), 3);
    EXPECT_EQ(Texts(lists.folders), (std::vector<std::string>{"C:\\Z", "C:"}));
}

#include <gtest/gtest.h>

#include <cstring>

#include "uninstaller/RKStringList.h"
#include "uninstaller/RKUninstallFailureList.h"

namespace {

// Walks both directions and checks the links agree with the count.
template <class List>
void ExpectConsistent(const List& list)
{
    int32_t forward = 0;
    const typename List::Node* last = nullptr;
    for (const auto* node = list.GetHead(); node; node = node->next) {
        EXPECT_EQ(node->previous, last);
        last = node;
        ++forward;
    }
    EXPECT_EQ(last, list.GetTail());
    EXPECT_EQ(forward, list.GetCount());
    EXPECT_EQ(list.IsEmpty(), forward == 0);
}

} // namespace

TEST(UninstallLists, StringListIsLastInFirstOut)
{
    RKStringList list;
    ExpectConsistent(list);
    list.AddHead("A");
    // The first node is both head and tail.
    EXPECT_EQ(list.GetHead(), list.GetTail());
    EXPECT_EQ(list.GetHead()->next, nullptr);
    EXPECT_EQ(list.GetHead()->previous, nullptr);
    list.AddHead("B");
    list.AddHead("C");
    ExpectConsistent(list);
    EXPECT_STREQ(static_cast<const char*>(list.GetTail()->element), "A");

    const char* expected[] = {"C", "B", "A"};
    for (const char* text : expected) {
        RKString taken = list.RemoveHead();
        EXPECT_STREQ(static_cast<const char*>(taken), text);
        ExpectConsistent(list);
    }
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);

    // Usable again after being emptied.
    list.AddHead("D");
    ExpectConsistent(list);
    EXPECT_STREQ(static_cast<const char*>(list.RemoveHead()), "D");
}

TEST(UninstallLists, ElementsAreOwnCopies)
{
    RKStringList list;
    RKString text("C:\\P\\a.txt");
    list.AddHead(text);
    text = "changed";
    EXPECT_STREQ(static_cast<const char*>(list.GetHead()->element), "C:\\P\\a.txt");
    list.AddHead(RKString());
    EXPECT_STREQ(static_cast<const char*>(list.RemoveHead()), "");
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(UninstallLists, FailureListKeepsEqualRecords)
{
    RKUninstallFailureList list;
    RKUninstallFailure record("C:\\P\\a.txt", "File not found");
    list.AddHead(record);
    list.AddHead(record);
    list.AddHead(RKUninstallFailure("C:\\P\\b.txt", "Could not delete the file (read only?)"));
    ExpectConsistent(list);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(list.GetTail()->element == record);
    EXPECT_TRUE(list.GetTail()->previous->element == record);

    RKUninstallFailure first = list.RemoveHead();
    EXPECT_STREQ(static_cast<const char*>(first.GetFilePath()), "C:\\P\\b.txt");
    EXPECT_STREQ(static_cast<const char*>(first.GetErrorText()), "Could not delete the file (read only?)");
    EXPECT_TRUE(list.RemoveHead() == record);
    EXPECT_TRUE(list.RemoveHead() == record);
    ExpectConsistent(list);
}

TEST(UninstallLists, FoldedComparisonOfFolders)
{
    RKStringList folders;
    folders.AddHead("C:\\Prog");
    EXPECT_TRUE(folders.ContainsNoCase("c:\\PROG"));
    EXPECT_FALSE(folders.ContainsNoCase("C:\\Prog2"));
    EXPECT_FALSE(folders.ContainsNoCase("C:\\Pro"));
    folders.AddHead("C:\\Caf\xc9");                    // E acute, upper case
    EXPECT_TRUE(folders.ContainsNoCase("c:\\caf\xe9")); // e acute
    EXPECT_FALSE(folders.ContainsNoCase("c:\\cafe"));
    EXPECT_TRUE(RKStringList::EqualNoCase("", nullptr));
    folders.RemoveAll();
}

TEST(UninstallLists, DestroyingAFilledListFreesItsNodes)
{
    // Leak checkers see this in the sanitizer build.
    RKStringList list;
    list.AddHead("left over");
    RKUninstallFailureList failures;
    failures.AddHead(RKUninstallFailure("x", "y"));
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

template <class E>
int CatchLevel()
{
    try {
        throw E();
    } catch (const RKFileNonFatalException&) {
        return 1;
    } catch (const RKFileException&) {
        return 2;
    }
    return 0;
}

} // namespace

TEST(FileException, NonFatalCatchesOnlyItsKindsAndTheRootCatchesAll)
{
    EXPECT_EQ(CatchLevel<RKFileNonFatalException>(), 1);
    EXPECT_EQ(CatchLevel<RKFileFolderNotFoundException>(), 1);
    EXPECT_EQ(CatchLevel<RKFileIncompleteReadException>(), 1);
    EXPECT_EQ(CatchLevel<RKFileErrorException>(), 2);
    EXPECT_EQ(CatchLevel<RKFileIncompleteWriteException>(), 2);
    EXPECT_EQ(CatchLevel<RKFileCorruptFileException>(), 2);
    EXPECT_EQ(CatchLevel<RKFileNotSupportedException>(), 2);
}

TEST(FileException, ConstructionTracesBaseThenOwnLine)
{
    std::vector<std::string> lines;
    RKSetTraceCapture([&](const std::string& text) { lines.push_back(text); });
    RKFileFolderNotFoundException e("no such folder");
    RKFileErrorException f;
    RKSetTraceCapture({});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "rklib2/RKFile2/RKFileException(100): RKFileNonFatalException\n");
    EXPECT_EQ(lines[1], "rklib2/RKFile2/RKFileException(108): RKFileFolderNotFoundException\n");
    EXPECT_EQ(lines[2], "rklib2/RKFile2/RKFileException(84): RKFileErrorException\n");
    EXPECT_STREQ(e.GetName(), "RKFileFolderNotFoundException");
    EXPECT_STREQ(e.GetDetail(), "no such folder");
    EXPECT_STREQ(f.GetDetail(), "");
}

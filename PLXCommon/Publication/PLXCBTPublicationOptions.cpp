#include "PLXCommon/Publication/PLXCBTPublicationOptions.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"

#include <vector>

namespace PLXCBTPublicationOptionsRead {

// The chunk's texts: a missing length is a missing value, not an empty text.
void Text(RKFolderFile& file, PLXString& out)
{
    const uint32_t length = PLXFieldReader::U32(file);
    if (!PLXRecordBytes::CanHold(file, length, 1))
        throw RKFileNonFatalException("text longer than its record");
    std::vector<char> bytes(length);
    if (length)
        file.Read(bytes.data(), length);
    size_t used = 0;
    while (used < bytes.size() && bytes[used] != 0)
        ++used;
    out.SetBuffer(bytes.data(), int32_t(used));
}

} // namespace PLXCBTPublicationOptionsRead

PLXCBTPublicationOptions::PLXCBTPublicationOptions() { topics.push_back(DefaultTopic()); }

PLXCBTPublicationOptions::Topic PLXCBTPublicationOptions::DefaultTopic()
{
    Topic t;
    t.name = "Topic 1";
    t.passValue = 100.0;
    t.percentage = true;
    return t;
}

PLXCBTPublicationOptions::Topic& PLXCBTPublicationOptions::GetTopic(int32_t index)
{
    if (index < 0)
        index = 0;
    if (size_t(index) >= topics.size())
        topics.resize(size_t(index) + 1);
    return topics[size_t(index)];
}

void PLXCBTPublicationOptions::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    using PLXCBTPublicationOptionsRead::Text;
    topics.clear();
    try {
        PLXFolderScope scope(file);
        scope.Open("CBT", 4); // the three characters and their NUL
        Text(file, courseName);
        Text(file, administratorName);
        int32_t count = R::Or<int32_t>([&] { return R::I32(file); }, 0);
        // Each topic takes at least 14 bytes: a lying count stops at the
        // record's end, not at memory's.
        if (count > kMaxTopics || (count > 0 && !PLXRecordBytes::CanHold(file, uint64_t(count), 14)))
            throw RKFileNonFatalException("more topics than the record holds");
        const bool current = file.GetVersion() >= 0x5000108;
        for (int32_t i = 0; i < count; ++i) {
            Topic t;
            Text(file, t.name);
            if (current) {
                t.passValue = R::F64(file);
                t.percentage = R::U8(file) != 0;
            } else {
                R::F64(file); // a value of older versions, unused
                t.passValue = R::F64(file);
                t.percentage = false;
            }
            t.critical = R::U8(file) != 0;
            topics.push_back(std::move(t));
        }
        Text(file, administratorEmail);
        reportHeader = R::Or<uint8_t>([&] { return R::U8(file); }, 1) != 0;
        topicSummary = R::Or<uint8_t>([&] { return R::U8(file); }, 1) != 0;
        questionDetails = R::Or<uint8_t>([&] { return R::U8(file); }, 1) != 0;
    } catch (const RKFileNonFatalException&) {
        // what was read so far stays
    }
    if (topics.empty())
        topics.push_back(DefaultTopic());
}

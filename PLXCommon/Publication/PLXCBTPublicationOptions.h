#pragma once
// The publication-wide settings of tests: course and administrator, the
// shape of the result report, and the topics with their pass rules.
#include <vector>

#include "PLXCommon/Files/PLXString.h"

class RKFolderFile;

class PLXCBTPublicationOptions {
public:
    struct Topic {
        PLXString name;
        double passValue = 0.0;
        bool percentage = false;
        bool critical = false;
    };
    // A chunk announcing more topics than this is damaged.
    static constexpr int32_t kMaxTopics = 0x10000;

    PLXCBTPublicationOptions();
    void CopyFrom(const PLXCBTPublicationOptions& other) { *this = other; }
    // From the "CBT" chunk; a cut chunk keeps what was read, and a chunk
    // without topics gives the default topic.
    void Read(RKFolderFile& file);
    // Indexed access past the end extends the list with empty topics.
    Topic& GetTopic(int32_t index);
    int32_t GetTopicCount() const { return int32_t(topics.size()); }

    PLXString courseName;
    PLXString administratorName;
    PLXString administratorEmail;
    bool reportHeader = true;
    bool topicSummary = true;
    bool questionDetails = true;
    std::vector<Topic> topics;

private:
    static Topic DefaultTopic();
};

#pragma once
// The stored options of a page or frame that is a test question: its
// type, attempts, topic and answers.
#include <cstdint>
#include <vector>

#include "PLXCommon/Files/PLXFile.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXCBTOwnerOptions {
public:
    // Damage, not a real question: more answers than this are refused.
    static constexpr uint32_t kMaxAnswers = 0x10000;

    struct Answer {
        double value = 0;
        uint8_t correct = 0;
        RKString text;
        RKString matchText;
        uint8_t ignoreCase = 1;
    };

    PLXCBTOwnerOptions() = default;
    PLXCBTOwnerOptions(const PLXCBTOwnerOptions& other) { CopyFrom(other); }
    PLXCBTOwnerOptions& operator=(const PLXCBTOwnerOptions& other)
    {
        CopyFrom(other);
        return *this;
    }

    void CopyFrom(const PLXCBTOwnerOptions& other);
    // Both stored forms; any file error ends the reading quietly, keeping
    // the answers read before it.
    void Read(PLXFile& file);

    uint8_t ownerFlag = 0;
    int32_t questionType = 0;
    uint8_t topicCritical = 0;
    uint8_t testCritical = 0;
    int32_t topicIndex = 0;
    uint8_t limitAttempts = 0;
    int32_t maxAttempts = 1;
    std::vector<Answer> answers;

private:
    void ReadOld(PLXFile& file);
    void ReadNew(PLXFile& file);
};

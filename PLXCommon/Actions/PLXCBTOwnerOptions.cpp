#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"

#include <cstring>

#include "PLXCommon/Files/PLXRecordBytes.h"
#include "PLXCommon/Files/PLXString.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXCBTOwnerOptionsFields {

uint8_t Byte(PLXFile& f)
{
    uint8_t b;
    f.Read(&b, 1);
    return b;
}

uint32_t Word(PLXFile& f)
{
    uint8_t b[4];
    f.Read(b, 4);
    return RKFileBytes::Get32(b);
}

double Float64(PLXFile& f)
{
    uint8_t b[8];
    f.Read(b, 8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(b[i]) << (8 * i);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

template <class T, class F>
T Or(F read, T missing)
{
    try {
        return read();
    } catch (const RKFileNonFatalException&) {
        return missing;
    }
}

// The answer count, bounded by what the record can hold.
uint32_t Bounded(PLXFile& f, uint32_t n, uint32_t itemSize)
{
    if (n > PLXCBTOwnerOptions::kMaxAnswers || !PLXRecordBytes::CanHold(f, n, itemSize))
        throw RKFileNonFatalException("answer count larger than its record");
    return n;
}

} // namespace PLXCBTOwnerOptionsFields

void PLXCBTOwnerOptions::CopyFrom(const PLXCBTOwnerOptions& other)
{
    if (&other == this)
        return;
    ownerFlag = other.ownerFlag;
    questionType = other.questionType;
    topicCritical = other.topicCritical;
    testCritical = other.testCritical;
    topicIndex = other.topicIndex;
    limitAttempts = other.limitAttempts;
    maxAttempts = other.maxAttempts;
    answers = other.answers;
}

void PLXCBTOwnerOptions::Read(PLXFile& file)
{
    answers.clear();
    try {
        if (file.GetVersion() <= 0x5000100)
            ReadOld(file);
        else
            ReadNew(file);
    } catch (const RKFileException&) {
        // Ends quietly; what was read stays.
    }
}

void PLXCBTOwnerOptions::ReadOld(PLXFile& file)
{
    using namespace PLXCBTOwnerOptionsFields;
    ownerFlag = Or<uint8_t>([&] { return Byte(file); }, 0);
    questionType = Or<int32_t>([&] { return int32_t(Word(file)); }, 0);
    uint32_t n = Or<uint32_t>([&] { return Word(file); }, 5);
    // An answer stores at least 5 bytes; a missing count of 5 reads until the end.
    uint32_t limit = n > kMaxAnswers ? kMaxAnswers : n;
    for (uint32_t i = 0; i < limit; ++i) {
        Answer a;
        a.value = double(int32_t(Word(file)));
        a.correct = Byte(file);
        answers.push_back(std::move(a));
    }
}

void PLXCBTOwnerOptions::ReadNew(PLXFile& file)
{
    using namespace PLXCBTOwnerOptionsFields;
    const uint32_t v = file.GetVersion();
    uint32_t optionsVersion = 1;
    if (v >= 0x5000107)
        optionsVersion = Or<uint32_t>([&] { return Word(file); }, 1);
    ownerFlag = Or<uint8_t>([&] { return Byte(file); }, 0);
    questionType = Or<int32_t>([&] { return int32_t(Word(file)); }, 0);
    if (optionsVersion < 2 && questionType >= 4)
        ++questionType;
    uint32_t n = Bounded(file, Or<uint32_t>([&] { return Word(file); }, 0), 13);
    bool answersWhole = true;
    for (uint32_t i = 0; i < n && answersWhole; ++i) {
        try {
            Answer a;
            a.value = Float64(file);
            a.correct = Byte(file);
            PLXString::Read(file, a.text);
            if (v >= 0x5000104)
                PLXString::Read(file, a.matchText);
            if (v >= 0x5000105)
                Byte(file);
            if (v >= 0x5000106)
                a.ignoreCase = Byte(file);
            answers.push_back(std::move(a));
        } catch (const RKFileNonFatalException&) {
            answersWhole = false; // a missing answer field ends the reading
        }
    }
    if (!answersWhole)
        return;
    topicCritical = Or<uint8_t>([&] { return Byte(file); }, 0);
    testCritical = Or<uint8_t>([&] { return Byte(file); }, 0);
    limitAttempts = Or<uint8_t>([&] { return Byte(file); }, 0);
    maxAttempts = Or<int32_t>([&] { return int32_t(Word(file)); }, 10);
    if (v >= 0x5000103) {
        topicIndex = Or<int32_t>([&] { return int32_t(Word(file)); }, 0);
    } else {
        RKString dropped;
        PLXString::ReadOrDefault(file, dropped, "");
    }
}

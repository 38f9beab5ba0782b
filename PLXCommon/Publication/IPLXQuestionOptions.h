#pragma once
// What the properties of a question frame offer the page: the frame's test
// question options (type, topic, attempts, answers).
class PLXCBTOwnerOptions;

class IPLXQuestionOptions {
public:
    virtual ~IPLXQuestionOptions() = default;
    virtual const PLXCBTOwnerOptions& GetQuestionOptions() const = 0;
};

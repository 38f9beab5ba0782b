#pragma once
// A text such as "name = value" split at the first separator: the parts
// before and after it, each with one leading and one trailing space removed.
#include "rklib2/RKUtil2/RKString.h"

class RKNameValuePair {
public:
    // Nothing is found when the separator is missing or starts the text.
    RKNameValuePair(const char* text, const char* separator);

    const RKString& GetName() const { return m_name; }
    const RKString& GetValue() const { return m_value; }
    bool IsFound() const { return m_found; }

private:
    RKString m_name;
    RKString m_value;
    bool m_found = false;
};

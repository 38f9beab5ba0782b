#pragma once
// A script value that reads itself from a publication record: a type byte
// (1 null, 2 boolean, 3 number, 4 string, others undefined), then its payload.
#include "PLXCommon/Files/PLXFile.h"
#include "script/RKScriptValue.h"

class PLXExpressionValue : public RKScriptValue {
public:
    PLXExpressionValue() = default;
    PLXExpressionValue(const RKScriptValue& other) : RKScriptValue(other) {}
    PLXExpressionValue(const PLXExpressionValue& other) = default;
    PLXExpressionValue& operator=(const PLXExpressionValue& other) = default;
    PLXExpressionValue& operator=(const RKScriptValue& other)
    {
        RKScriptValue::operator=(other);
        return *this;
    }

    void Read(PLXFile& file);
    void Write(PLXFile& file) const;
};

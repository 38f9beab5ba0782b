#include "script/RKScriptPrimitiveWrapper.h"

#include "script/RKScriptStandardBooleanInstance.h"
#include "script/RKScriptStandardNumberInstance.h"
#include "script/RKScriptStandardStringInstance.h"
#include "script/RKScriptValue.h"

RKScriptObject* RKScriptPrimitiveWrapper::Wrap(const RKScriptValue& primitive)
{
    switch (primitive.GetKind()) {
    case RKScriptKindBoolean:
        return new RKScriptStandardBooleanInstance(primitive.GetBoolean());
    case RKScriptKindNumber:
        return new RKScriptStandardNumberInstance(primitive.GetNumber());
    case RKScriptKindString:
        return new RKScriptStandardStringInstance(primitive);
    default:
        return nullptr;
    }
}

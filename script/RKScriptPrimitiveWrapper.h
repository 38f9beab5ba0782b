#pragma once
// Makes the Boolean, Number or String object that wraps a primitive value,
// for conversions of primitives to objects (installed into RKScriptValue by
// the standard object set).
class RKScriptObject;
class RKScriptValue;

class RKScriptPrimitiveWrapper {
public:
    // A new instance for a Boolean, Number or String value; null otherwise.
    static RKScriptObject* Wrap(const RKScriptValue& primitive);
};

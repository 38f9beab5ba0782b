#pragma once
// The String prototype: the string methods, which work on bytes of 8-bit
// text. All but toString and valueOf apply to any this value, converted to a
// string. Its own primitive value is the empty text.
#include "script/RKScriptStandardPrototype.h"

class RKScriptStandardStringPrototype : public RKScriptStandardPrototype {
public:
    RKScriptStandardStringPrototype();

    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;
    void Initialise() override;

    // The text a string method reads from an object whose toString is the
    // built-in one (a String object's own text), or null when the
    // conversion must run. Reads toString as the conversion would.
    static const RKScriptValue* BuiltInText(RKScriptObject* object);
    // The method a call on a string value would find on its wrapper, when
    // the call may take the text itself as its this value instead: a
    // built-in method that reads this only as text, with the built-in
    // toString in place. Null otherwise. Reads the method, then toString,
    // as the call on a wrapper would.
    static const RKScriptValue* FindTextMethod(const RKString& name);

private:
    // Methods found by FindTextMethod, with toString, as entries of the
    // prototype's table under the stamp they were found with.
    struct TextMethod {
        RKString name;
        uint64_t stamp = 0;
        const RKScriptPropertyTable::Entry* method = nullptr;
        const RKScriptPropertyTable::Entry* toString = nullptr;
    };
    static constexpr int kTextMethods = 4;
    const RKScriptValue* FindTextMethodHere(const RKString& name);

    RKScriptValue m_primitive;
    TextMethod m_textMethods[kTextMethods];
    int32_t m_nextTextMethod = 0;
};

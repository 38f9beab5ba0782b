#pragma once
// "<name>" placeholders in a text replaced by script variables.
#include <cstddef>
#include <functional>
#include <string>

#include "rklib2/RKUtil2/RKString.h"

class PLXScriptGlobalObject;

class PLXScriptVariableSubstitution {
public:
    // Past this many characters nothing more is inserted: nested values
    // that grow without end stop here.
    static constexpr size_t kMaxLength = 1 << 20;

    // Each placeholder becomes the value, as text, of the variable the scope
    // (or an enclosing one) has under that name; one naming no variable is
    // removed. With nested, inserted text is searched again, except for the
    // variables being expanded (a value holding its own name ends the cycle).
    static void Substitute(RKString& text, PLXScriptGlobalObject* scope, bool nested);
    // A placeholder that names no variable is offered to other, which puts
    // its text into the answer and says whether it did; otherwise it is removed.
    using Fallback = std::function<bool(const std::string& placeholder, std::string& text)>;
    static void Substitute(RKString& text, PLXScriptGlobalObject* scope, bool nested, const Fallback& other);
    // As Substitute without nesting, each value losing a leading drive
    // ("C:") and every backslash, slash and colon: a file name built from the reader's
    // text stays one name in the folder the author wrote.
    static void SubstituteFileName(RKString& text, PLXScriptGlobalObject* scope);
    // A value with those characters removed.
    static std::string StripFolders(const std::string& value);
};

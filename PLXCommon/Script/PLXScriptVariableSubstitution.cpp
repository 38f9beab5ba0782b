#include "PLXCommon/Script/PLXScriptVariableSubstitution.h"

#include <string>
#include <vector>

#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "script/RKScriptValue.h"

namespace PLXScriptVariableSubstitutionParts {

class Expander {
public:
    Expander(PLXScriptGlobalObject* scope, bool nested, bool fileName = false,
             const PLXScriptVariableSubstitution::Fallback* other = nullptr)
        : m_scope(scope), m_nested(nested), m_fileName(fileName), m_other(other)
    {
    }

    void Expand(const std::string& text, std::string& out)
    {
        size_t at = 0;
        while (at < text.size() && !Full(out)) {
            const size_t open = text.find('<', at);
            const size_t close = open == std::string::npos ? std::string::npos : text.find('>', open + 1);
            if (close == std::string::npos) {
                Append(out, text.substr(at));
                return;
            }
            // The last "<" before the ">" opens the placeholder.
            const size_t start = text.rfind('<', close);
            Append(out, text.substr(at, start - at));
            Insert(text.substr(start + 1, close - start - 1), out);
            at = close + 1;
        }
    }

private:
    static bool Full(const std::string& out) { return out.size() >= PLXScriptVariableSubstitution::kMaxLength; }

    void Append(std::string& out, const std::string& part)
    {
        if (!Full(out))
            out.append(part, 0, PLXScriptVariableSubstitution::kMaxLength - out.size());
    }

    void Insert(const std::string& name, std::string& out)
    {
        const RKString key(name.c_str());
        if (!m_scope || name.empty() || !m_scope->HasVariable(key)) {
            std::string shown;
            if (m_other && !name.empty() && (*m_other)(name, shown))
                Append(out, shown);
            return;
        }
        RKScriptValue value;
        m_scope->GetVariable(key, value);
        RKString text;
        value.ToString(text);
        if (m_fileName) {
            Append(out, PLXScriptVariableSubstitution::StripFolders(text.GetText()));
            return;
        }
        if (!m_nested) {
            Append(out, text.GetText());
            return;
        }
        for (const std::string& open : m_open)
            if (open == name)
                return;
        m_open.push_back(name);
        Expand(text.GetText(), out);
        m_open.pop_back();
    }

    PLXScriptGlobalObject* m_scope;
    bool m_nested;
    bool m_fileName;
    const PLXScriptVariableSubstitution::Fallback* m_other;
    std::vector<std::string> m_open;
};

} // namespace PLXScriptVariableSubstitutionParts

void PLXScriptVariableSubstitution::Substitute(RKString& text, PLXScriptGlobalObject* scope, bool nested)
{
    std::string out;
    PLXScriptVariableSubstitutionParts::Expander(scope, nested).Expand(text.GetText(), out);
    text = out.c_str();
}

void PLXScriptVariableSubstitution::Substitute(RKString& text, PLXScriptGlobalObject* scope, bool nested,
                                               const Fallback& other)
{
    std::string out;
    PLXScriptVariableSubstitutionParts::Expander(scope, nested, false, &other).Expand(text.GetText(), out);
    text = out.c_str();
}

void PLXScriptVariableSubstitution::SubstituteFileName(RKString& text, PLXScriptGlobalObject* scope)
{
    std::string out;
    PLXScriptVariableSubstitutionParts::Expander(scope, false, true).Expand(text.GetText(), out);
    text = out.c_str();
}

std::string PLXScriptVariableSubstitution::StripFolders(const std::string& value)
{
    size_t from = 0;
    if (value.size() >= 2 && value[1] == ':' &&
        ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z')))
        from = 2;
    std::string out;
    for (size_t i = from; i < value.size(); ++i)
        if (value[i] != '\\' && value[i] != '/' && value[i] != ':')
            out.push_back(value[i]);
    return out;
}

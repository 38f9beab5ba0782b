// Where the script language shares ECMAScript 3's behaviour (Math, UTC date
// arithmetic, string methods on ASCII text), the same expression texts are
// evaluated here, on both paths, and by Node.js when it is installed; without
// Node.js the values it gave are taken from the recorded file beside the
// expressions (data/es3_compare.expected).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/tests/ScriptLibFixture.h"
#include "script/tests/ScriptTimeZone.h"

namespace {

std::string DataFolder()
{
    if (const char* source = std::getenv("RK_SOURCE_DIR"))
        return std::string(source) + "/script/tests/data/";
    std::string file = __FILE__;
    return file.substr(0, file.rfind('/') + 1) + "data/";
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Expressions()
{
    std::vector<std::string> expressions;
    for (const std::string& line : ReadLines(DataFolder() + "es3_compare.js")) {
        if (line.find_first_not_of(" \t") == std::string::npos || line.rfind("//", 0) == 0)
            continue;
        expressions.push_back(line);
    }
    return expressions;
}

// The full path of an executable found on PATH, or empty.
std::string FindOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return "";
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (std::ifstream(candidate).good())
            return candidate;
    }
    return "";
}

// Node.js's lines for the expressions, or none when it cannot be run.
std::vector<std::string> RunNode()
{
    std::string node = FindOnPath("node");
    if (node.empty())
        node = FindOnPath("nodejs");
    if (node.empty())
        return {};
    const std::string command = "'" + node + "' '" + DataFolder() + "es3_compare_node.js' '" + DataFolder() +
                                "es3_compare.js' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    if (pclose(pipe) != 0)
        return {};
    std::vector<std::string> lines;
    std::stringstream stream(output);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

std::string Escape(const char* text)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 32 || *p > 126 || *p == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", *p);
            out += hex;
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

// A value in the form the Node.js side prints; numbers are compared by value.
struct Shown {
    std::string type;
    std::string text;
    double number = 0;
};

Shown Show(const RKScriptValue& value)
{
    Shown shown;
    switch (value.GetKind()) {
    case RKScriptKindUndefined: shown.type = "undefined"; shown.text = "undefined"; break;
    case RKScriptKindNull: shown.type = "null"; shown.text = "null"; break;
    case RKScriptKindBoolean: shown.type = "boolean"; shown.text = value.GetBoolean() ? "true" : "false"; break;
    case RKScriptKindNumber: shown.type = "number"; shown.number = value.GetNumber(); break;
    case RKScriptKindString: shown.type = "string"; shown.text = Escape(value.GetStringBuffer()); break;
    default:
        shown.type = RKScriptObjectIsFunction(value.GetObject()) ? "function" : "object";
        break;
    }
    return shown;
}

// Whether our value matches a line "type:value" of the Node.js side.
bool Matches(const Shown& ours, const std::string& line, std::string& why)
{
    const size_t colon = line.find(':');
    const std::string type = line.substr(0, colon);
    const std::string text = colon == std::string::npos ? "" : line.substr(colon + 1);
    if (type != ours.type) {
        why = "type " + ours.type + ", expected " + line;
        return false;
    }
    if (type == "number") {
        const double expected = std::strtod(text.c_str(), nullptr);
        const double x = ours.number;
        const bool same = (std::isnan(expected) && std::isnan(x)) || x == expected ||
                          (std::isfinite(x) && std::isfinite(expected) &&
                           std::fabs(x - expected) <= 4e-16 * std::fmax(std::fabs(x), std::fabs(expected)));
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", x);
        why = std::string("number ") + buffer + ", expected " + text;
        return same;
    }
    if (type == "object" || type == "function")
        return true;
    why = "'" + ours.text + "', expected '" + text + "'";
    return ours.text == text;
}

class Es3CompareTest : public ScriptLibTest {
protected:
    RKScriptValue EvaluateCompiled(const std::string& expression)
    {
        ScriptRun run("var result__ = (" + expression + ");\n");
        if (!run.Parsed() || (run.RunToEnd(), run.FirstError()))
            return RKScriptValue("<error>");
        RKScriptValue value(run.GlobalValue("result__"));
        value.SetAttributes(0);
        return value;
    }

    RKScriptValue EvaluateTree(const std::string& expression)
    {
        RKScriptParser parser("tree");
        RKString report;
        const std::string text = "var result__ = (" + expression + ");\n";
        if (!parser.Parse(text.c_str(), report, -1))
            return RKScriptValue("<error>");
        RKScriptGlobalObject global;
        global.Initialise();
        CapturingOutput output;
        RKScriptValue value;
        {
            RKScriptSession session(parser.GetStatementList(), &global, nullptr, &output);
            while (!session.Execute()) {
            }
        }
        value = output.errors.empty() ? *global.Get("result__") : RKScriptValue("<error>");
        value.SetAttributes(0);
        global.ClearProperties();
        return value;
    }
};

TEST_F(Es3CompareTest, SameValuesAsNode)
{
    ScriptTimeZone zone("UTC");
    const std::vector<std::string> expressions = Expressions();
    ASSERT_GT(expressions.size(), 200u);
    std::vector<std::string> expected = RunNode();
    const bool fromNode = !expected.empty();
    if (!fromNode)
        expected = ReadLines(DataFolder() + "es3_compare.expected");
    ASSERT_EQ(expected.size(), expressions.size()) << (fromNode ? "Node.js output" : "recorded file");
    for (size_t i = 0; i < expressions.size(); ++i) {
        std::string why;
        EXPECT_TRUE(Matches(Show(EvaluateCompiled(expressions[i])), expected[i], why))
            << "compiled: " << expressions[i] << ": " << why;
        EXPECT_TRUE(Matches(Show(EvaluateTree(expressions[i])), expected[i], why))
            << "tree: " << expressions[i] << ": " << why;
    }
}

TEST_F(Es3CompareTest, RecordedFileMatchesNode)
{
    // Keeps the recording honest where Node.js is at hand.
    const std::vector<std::string> node = RunNode();
    if (node.empty())
        GTEST_SKIP() << "Node.js is not installed";
    const std::vector<std::string> recorded = ReadLines(DataFolder() + "es3_compare.expected");
    ASSERT_EQ(node.size(), recorded.size());
    for (size_t i = 0; i < node.size(); ++i) {
        if (node[i] == recorded[i])
            continue;
        // Last-digit differences of Math between Node.js versions are fine.
        Shown number;
        number.type = "number";
        number.number = std::strtod(node[i].substr(node[i].find(':') + 1).c_str(), nullptr);
        std::string why;
        EXPECT_TRUE(node[i].rfind("number:", 0) == 0 && Matches(number, recorded[i], why))
            << "line " << i << ": node " << node[i] << ", recorded " << recorded[i];
    }
}

}

// The lexer and the parser on arbitrary bytes: every input either parses or
// fails cleanly, and whatever was built is freed. The tree is also written
// back as source and that text parsed again, so the source writer sees every
// tree the parser can build.
#include <cstddef>
#include <cstdint>

#include "rklib2/RKUtil2/RKArray.h"
#include "script/RKScriptLexer.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptStatementList.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptWriteScriptVisitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    RKString written;
    {
        RKScriptParser parser("fuzz");
        RKString report;
        if (parser.Parse(text, report, static_cast<int32_t>(size))) {
            RKScriptWriteScriptVisitor writer;
            if (RKScriptStatementList* list = parser.GetStatementList())
                list->Accept(writer);
            for (auto p = parser.GetFunctionDefinitions().GetHeadPosition(); p;)
                parser.GetFunctionDefinitions().GetNext(p)->Accept(writer);
            written = writer.GetText();
        }
    }
    if (!written.IsEmpty()) {
        RKScriptParser again("fuzz again");
        again.Parse(written.GetText());
    }

    // The tokenising mode over the same bytes (up to the first NUL).
    RKScriptLexer lexer;
    RKArray<int32_t, 10> codes;
    RKArray<int32_t, 10> ends;
    RKArray<RKScriptTreeElement*, 10> values;
    bool inComment = size > 0 && (data[0] & 1);
    RKString copy(text, static_cast<int32_t>(size));
    lexer.Tokenise(copy.GetText(), codes, ends, values, inComment);
    for (int32_t i = 0; i < values.GetSize(); ++i)
        delete values.GetAt(i);
    return 0;
}

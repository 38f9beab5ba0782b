#pragma once
// The root of the syntax tree: every node records the source position it
// was built at (the running parse's source name and the lexer's line), which
// run-time errors quote, and knows the depth of the subtree under it so the
// parser can refuse nesting that recursive walkers could not follow.
#include <cstdint>

#include "script/RKScriptSourcePosition.h"

class RKScriptVisitor;
class RKScriptParser;

class RKScriptTreeElement {
public:
    // The position starts unknown; while a parser is current it takes the
    // parser's source name and its lexer's current line.
    RKScriptTreeElement();
    virtual ~RKScriptTreeElement() = default;
    RKScriptTreeElement(const RKScriptTreeElement&) = delete;
    RKScriptTreeElement& operator=(const RKScriptTreeElement&) = delete;

    // Calls the visitor operation of the node's class with the node.
    virtual void Accept(RKScriptVisitor& visitor) = 0;
    // Writes the node and its children (one level deeper) to the parse
    // debug log.
    virtual void Dump(int32_t level) = 0;

    const RKScriptSourcePosition& GetPosition() const { return m_position; }
    int32_t GetLine() const { return m_position.GetLine(); }
    void SetPosition(const RKScriptSourcePosition& position) { m_position.Assign(position); }

    // 1 for a leaf, else 1 + the depth of the deepest child.
    int32_t GetDepth() const { return m_depth; }

protected:
    // Raises the depth to hold a child of the given depth (null: none).
    void AddChildDepth(const RKScriptTreeElement* child)
    {
        if (child && child->m_depth + 1 > m_depth)
            m_depth = child->m_depth + 1;
    }
    // Raises the depth to at least the given one.
    void RaiseDepth(int32_t depth)
    {
        if (depth > m_depth)
            m_depth = depth;
    }

private:
    RKScriptSourcePosition m_position;
    int32_t m_depth = 1;
};

// Ends a child node: a function definition is released (a function object
// made from it may still hold it), any other node deleted.
void RKScriptDeleteNode(RKScriptTreeElement* node);

// The parser that is building a tree; tree nodes built while it is set take
// its source name and line. One per thread.
void RKScriptSetCurrentParser(RKScriptParser* parser);
void RKScriptClearCurrentParser();
RKScriptParser* RKScriptGetCurrentParser();

// Writes one line of a tree dump: ". " per level, then the formatted text.
// The log is written only when a setting names its file (RKScriptSetDebugLogFile
// or the environment variable RK_SCRIPT_DEBUG_LOG); it is created on first
// use with the line "PLX5 Script Parse Debug Output : Started:- <time>".
void RKScriptDebugLog(const RKScriptTreeElement* element, int32_t level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Dumps a child one level below the parent's level, or the line
// "<name> = NULL; " when there is none.
void RKScriptDumpChild(const RKScriptTreeElement* parent, RKScriptTreeElement* child, int32_t level,
                       const char* name);
// Names the debug log file (null or empty: none); closes an open log.
void RKScriptSetDebugLogFile(const char* path);

#pragma once
// Text output of a script session, supplied by the host. A pane name of null
// means the default pane; the engine writes error reports to "Errors".

class IRKScriptOutput {
public:
    virtual ~IRKScriptOutput() = default;
    virtual void Write(const char* pane, const char* text) = 0;
    virtual void Clear(const char* pane) = 0;
};

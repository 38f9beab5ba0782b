#pragma once
// What a ticker asks of its host: whether it is shown. Hosts that can be
// hidden (graphical objects) answer; others count as shown.
class PLXTickerHostState {
public:
    virtual bool IsShown() = 0;

protected:
    ~PLXTickerHostState() = default;
};

#include "PLXCommon/Player/PLXClockManager.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "script/RKScriptValue.h"

PLXClockManager::~PLXClockManager()
{
    SetUpdating(false, 0, 0);
}

int32_t PLXClockManager::GetHundredthsCount() const
{
    int32_t n = 0;
    for (const auto& c : m_clocks)
        if (c->format.Find("[ff]") >= 0)
            ++n;
    return n;
}

int32_t PLXClockManager::GetPausedCount() const
{
    int32_t n = 0;
    for (const auto& c : m_clocks)
        if (!c->running)
            ++n;
    return n;
}

PLXClockManager::Clock* PLXClockManager::FindClock(const char* name)
{
    for (auto& c : m_clocks)
        if (std::strcmp(c->name.GetText(), name ? name : "") == 0)
            return c.get();
    return nullptr;
}

void PLXClockManager::OnClockAction(const ClockAction& action, PLXScriptGlobalObject* scope)
{
    switch (action.code) {
    case 2000: StartClock(action, scope); break;
    case 2001: RemoveClock(action); break;
    case 2002: PauseClock(action); break;
    case 2003: ResumeClock(action); break;
    default: break;
    }
}

void PLXClockManager::StartClock(const ClockAction& action, PLXScriptGlobalObject* scope)
{
    if (m_clocks.empty() || AllPaused())
        SetUpdating(true, 100, 0);
    if (action.name.IsEmpty())
        return;
    Clock* clock = FindClock(action.name.GetText());
    if (!clock) {
        m_clocks.push_back(std::make_unique<Clock>());
        clock = m_clocks.back().get();
        clock->name = action.name;
    }
    if (scope)
        clock->scope = scope;
    clock->variable = action.variable;
    clock->format = action.format;
    clock->running = true;
    clock->started = false;
    clock->start = 0;
    clock->accumulated = 0;
    clock->elapsed = 0;
}

void PLXClockManager::RemoveClock(const ClockAction& action)
{
    for (auto it = m_clocks.begin(); it != m_clocks.end(); ++it) {
        if (std::strcmp((*it)->name.GetText(), action.name.GetText()) == 0) {
            m_clocks.erase(it);
            break;
        }
    }
    if (m_clocks.empty() || AllPaused())
        SetUpdating(false, 0, 0);
}

void PLXClockManager::PauseClock(const ClockAction& action)
{
    if (Clock* clock = FindClock(action.name.GetText()))
        clock->running = false;
}

void PLXClockManager::ResumeClock(const ClockAction& action)
{
    Clock* clock = FindClock(action.name.GetText());
    if (!clock || clock->running)
        return;
    const bool wasAllPaused = AllPaused();
    clock->running = true;
    if (wasAllPaused)
        SetUpdating(true, 100, 0);
}

bool PLXClockManager::UpdateScheduled(uint32_t time, uint32_t& next)
{
    UpdateClocks(time);
    if (m_clocks.empty() || AllPaused())
        next = 0xFFFFFFFFu;
    else
        next = time + (GetHundredthsCount() > 0 ? 10 : 100);
    return true;
}

void PLXClockManager::UpdateClocks(uint32_t time)
{
    for (auto& c : m_clocks) {
        if (c->running) {
            if (!c->scope || !c->scope->HasVariable(c->variable))
                continue;
            if (!c->started) {
                c->start = time;
                c->started = true;
            }
            // Differences taken modulo 2^32, so the clock's wrap changes nothing.
            int32_t run = int32_t(time - c->start);
            c->elapsed = c->accumulated + uint32_t(run < 0 ? 0 : run);
            RKString text = FormatTime(c->format, c->elapsed);
            c->scope->SetVariable(c->variable, RKScriptValue(text.GetText()));
        } else if (c->started) {
            int32_t run = int32_t(time - c->start);
            c->accumulated += uint32_t(run < 0 ? 0 : run);
            c->started = false;
            c->start = 0;
        }
    }
}

RKString PLXClockManager::FormatTime(const RKString& format, uint32_t elapsed)
{
    const uint32_t hours = elapsed / 3600000u;
    const uint32_t minutes = (elapsed % 3600000u) / 60000u;
    const uint32_t seconds = (elapsed % 60000u) / 1000u;
    const uint32_t ms = elapsed % 1000u;
    struct Token {
        const char* text;
        const char* form;
        uint32_t value;
    } tokens[] = {
        {"[hh]", "%02u", hours}, {"[h]", "%u", hours},       {"[mm]", "%02u", minutes}, {"[m]", "%u", minutes},
        {"[ss]", "%02u", seconds}, {"[s]", "%u", seconds}, {"[ff]", "%02u", ms / 10}, {"[f]", "%u", ms / 100},
    };
    std::string s(format.GetText(), size_t(format.GetLength()));
    for (const Token& t : tokens) {
        char number[16];
        std::snprintf(number, sizeof number, t.form, t.value);
        const size_t len = std::strlen(t.text);
        size_t at = 0;
        while ((at = s.find(t.text, at)) != std::string::npos) {
            s.replace(at, len, number);
            at += std::strlen(number);
        }
    }
    return RKString(s.c_str());
}

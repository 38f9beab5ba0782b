#include "PLXCommon/Database/PLXDatabaseManager.h"

#include <cstring>
#include <string>

#include "PLXCommon/Actions/PLXDatabaseAction.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXVariableChangeBatch.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKDatabase/RKConnectString.h"
#include "rklib2/RKDatabase/RKDatabaseSession.h"
#include "rklib2/RKDatabase/RKRecordSet.h"
#include "script/RKScriptValue.h"

namespace {

const char kErrorVariable[] = "DATABASE_ERROR_MESSAGE";

RKString Sub(const RKString& s, int32_t from, int32_t count)
{
    if (from < 0 || count <= 0 || from >= s.GetLength())
        return RKString();
    if (from + count > s.GetLength())
        count = s.GetLength() - from;
    return RKString(s.GetText() + from, count);
}

// Single quotes before a place, counted from the start: odd means inside a
// literal.
bool InsideLiteral(const std::string& before)
{
    size_t quotes = 0;
    for (char c : before)
        quotes += c == '\'';
    return quotes % 2 == 1;
}

// The marker's value: bound as a parameter ("?"), or, for a number inside a
// quoted literal, written as its "%.15g" text.
void AppendValue(std::string& out, const RKString& name, bool text, PLXScriptGlobalObject* scope,
                 RKDatabaseValueArray& values)
{
    const bool exists = scope && scope->HasVariable(name);
    RKScriptValue value;
    if (exists)
        scope->GetVariable(name, value);
    if (text) {
        RKString s;
        if (exists)
            value.ToString(s);
        values.Add(RKDatabaseValue::MakeText(s));
        out += '?';
        return;
    }
    const double number = exists ? value.ToNumber() : 0.0;
    if (InsideLiteral(out)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", number);
        out += buffer;
        return;
    }
    values.Add(RKDatabaseValue::MakeNumber(number));
    out += '?';
}

}

PLXDatabaseManager::RecordSetEntry::~RecordSetEntry() = default;

PLXDatabaseManager::Connection::~Connection()
{
    // Record sets go before the connection they use.
    entries.clear();
}

PLXApp* PLXDatabaseManager::App() const { return m_app ? m_app : PLXApp::GetCurrent(); }

RKString PLXDatabaseManager::EscapeQuotes(const RKString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        out += text.GetAt(i);
        if (text.GetAt(i) == '\'')
            out += '\'';
    }
    return RKString(out.c_str(), int32_t(out.size()));
}

RKString PLXDatabaseManager::QuoteIdentifier(const RKString& name, char quote)
{
    const char q = quote && quote != ' ' ? quote : '`';
    std::string out(1, q);
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        out += name.GetAt(i);
        if (name.GetAt(i) == q)
            out += q;
    }
    out += q;
    return RKString(out.c_str(), int32_t(out.size()));
}

void PLXDatabaseManager::ConvertIdentifierQuotes(RKString& text, char quote)
{
    if (quote == '`' || quote == 0 || quote == ' ')
        return;
    bool literal = false;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (text.GetAt(i) == '\'')
            literal = !literal;
        else if (text.GetAt(i) == '`' && !literal)
            text.SetAt(i, quote);
    }
}

RKString PLXDatabaseManager::BuildQueryText(const RKString& text, PLXScriptGlobalObject* scope,
                                            RKDatabaseValueArray& values)
{
    std::string out;
    int32_t start = 0;
    for (;;) {
        const int32_t end = text.FindChar('\n', start);
        if (end < 0)
            break; // text after the last line feed is dropped
        const RKString line = Sub(text, start, end - start + 1);
        start = end + 1;
        if (Sub(line, 0, 6) == "SELECT" || Sub(line, 0, 5) == "ORDER") {
            out += line.GetText();
            continue;
        }
        // The last "<" from the end down to the second character.
        int32_t open = -1;
        for (int32_t i = line.GetLength() - 1; i >= 1; --i) {
            if (line.GetAt(i) == '<') {
                open = i;
                break;
            }
        }
        const int32_t close = open >= 0 ? line.FindChar('>', open) : -1;
        if (open < 0 || close < 0 || close == open + 1) {
            out += line.GetText();
            continue;
        }
        out.append(line.GetText(), size_t(open));
        const bool quoted = close + 1 < line.GetLength() && line.GetAt(close + 1) == '\'';
        AppendValue(out, Sub(line, open + 1, close - open - 1), quoted, scope, values);
        out += Sub(line, close + 1 + (quoted ? 1 : 0), line.GetLength()).GetText();
    }
    return RKString(out.c_str(), int32_t(out.size()));
}

RKString PLXDatabaseManager::BuildInsertText(const RKString& text, PLXScriptGlobalObject* scope,
                                             RKDatabaseValueArray& values)
{
    int32_t last = -1;
    for (int32_t i = text.GetLength() - 1; i >= 1; --i) {
        if (text.GetAt(i) == '\n') {
            last = i;
            break;
        }
    }
    std::string out = last >= 0 ? std::string(text.GetText(), size_t(last + 1)) : std::string();
    const RKString line = Sub(text, last + 1, text.GetLength());
    int32_t copied = 0;
    for (int32_t i = 0; i < line.GetLength(); ++i) {
        if (line.GetAt(i) != '<')
            continue;
        const bool starts = i == 0 || line.GetAt(i - 1) == '(' ||
                            (i >= 2 && line.GetAt(i - 1) == ' ' && line.GetAt(i - 2) == ',');
        if (!starts)
            continue;
        const int32_t close = line.FindChar('>', i);
        if (close < 0)
            break;
        out += Sub(line, copied, i - copied).GetText();
        const bool quoted = close + 1 < line.GetLength() && line.GetAt(close + 1) == '\'';
        AppendValue(out, Sub(line, i + 1, close - i - 1), quoted, scope, values);
        copied = close + 1 + (quoted ? 1 : 0);
        i = copied - 1;
    }
    out += Sub(line, copied, line.GetLength()).GetText();
    return RKString(out.c_str(), int32_t(out.size()));
}

RKString PLXDatabaseManager::BuildUpdateText(const RKString& text, PLXScriptGlobalObject* scope,
                                             RKDatabaseValueArray& values)
{
    int32_t feed = text.FindChar('\n');
    if (feed < 0)
        return RKString();
    std::string out(text.GetText(), size_t(feed));
    for (;;) {
        const int32_t equals = text.FindChar('=', feed + 1);
        const int32_t next = equals >= 0 ? text.FindChar('\n', equals + 1) : -1;
        if (equals < 0 || next < 0)
            break;
        RKString value = Sub(text, equals + 1, next - equals - 1);
        if (value.GetLength() > 0 && value.GetAt(0) == '<') {
            bool comma = value.GetAt(value.GetLength() - 1) == ',';
            if (comma)
                value = Sub(value, 0, value.GetLength() - 1);
            out += Sub(text, feed, equals - feed + 1).GetText();
            const bool quoted = value.GetLength() >= 2 && value.GetAt(value.GetLength() - 1) == '\'' &&
                                value.GetAt(value.GetLength() - 2) == '>';
            // The name stands between "<" and the first ">".
            int32_t close = value.FindChar('>');
            if (close < 0)
                close = value.GetLength();
            AppendValue(out, Sub(value, 1, close - 1), quoted, scope, values);
            if (comma)
                out += ',';
        } else {
            out += Sub(text, feed, next - feed).GetText();
        }
        feed = next;
    }
    return RKString(out.c_str(), int32_t(out.size()));
}

bool PLXDatabaseManager::AppendKeyCondition(RKString& text, RKDatabaseValueArray& values, const RecordSetEntry& entry,
                                            char quote, RKString& error)
{
    std::string out(text.GetText(), size_t(text.GetLength()));
    bool any = false;
    for (const RKString& key : entry.keys) {
        RKRecordSetColumn* column = nullptr;
        for (size_t i = 0; entry.recordSet && i < entry.recordSet->GetColumnCount() && !column; ++i)
            if (entry.recordSet->GetColumn(i)->name == key)
                column = entry.recordSet->GetColumn(i);
        RKDatabaseValue value;
        bool made = column != nullptr;
        if (column) {
            switch (column->kind) {
            case RKRecordSetColumn::Integer:
                value = RKDatabaseValue::MakeInteger(column->integerValue);
                break;
            case RKRecordSetColumn::Real:
                value = RKDatabaseValue::MakeReal(column->realValue);
                break;
            case RKRecordSetColumn::Text:
                value = RKDatabaseValue::MakeText(column->GetText());
                break;
            case RKRecordSetColumn::Timestamp:
                value = RKDatabaseValue::MakeText(column->GetText(), RKDatabaseValue::Timestamp);
                break;
            case RKRecordSetColumn::Date:
                value = RKDatabaseValue::MakeText(column->GetText(), RKDatabaseValue::Date);
                break;
            case RKRecordSetColumn::Time:
                value = RKDatabaseValue::MakeText(column->GetText(), RKDatabaseValue::Time);
                break;
            default:
                made = false;
                break;
            }
        }
        if (!made) {
            // Without every key the statement would reach other rows.
            error.Format("The key column %s gives no condition: nothing was changed.", key.GetText());
            return false;
        }
        out += QuoteIdentifier(key, quote).GetText();
        out += "=?";
        out += " AND ";
        values.Add(value);
        any = true;
    }
    if (!any) {
        error = "There are no key columns: nothing was changed.";
        return false;
    }
    out.resize(out.size() - 5);
    out += ';';
    text = RKString(out.c_str(), int32_t(out.size()));
    return true;
}

void PLXDatabaseManager::SetError(PLXScriptGlobalObject* scope, const RKString& text)
{
    if (scope && scope->HasVariable(kErrorVariable))
        scope->SetVariable(kErrorVariable, RKScriptValue(text.GetText(), text.GetLength()));
}

PLXDatabaseManager::Connection* PLXDatabaseManager::FindConnection(const PLXDatabaseAction& action)
{
    for (auto& c : m_connections) {
        if (c->name == action.GetConnection())
            return c.get();
        for (auto& e : c->entries)
            if (e->name == action.GetRecordSetName())
                return c.get();
    }
    return nullptr;
}

PLXDatabaseManager::RecordSetEntry* PLXDatabaseManager::FindEntry(const PLXDatabaseAction& action)
{
    for (auto& c : m_connections)
        for (auto& e : c->entries)
            if (e->name == action.GetRecordSetName())
                return e.get();
    return nullptr;
}

PLXDatabaseManager::RecordSetEntry& PLXDatabaseManager::GetEntry(Connection& connection,
                                                                 const PLXDatabaseAction& action)
{
    for (auto& e : connection.entries)
        if (e->name == action.GetRecordSetName())
            return *e;
    auto entry = std::make_unique<RecordSetEntry>();
    entry->name = action.GetRecordSetName();
    connection.entries.push_back(std::move(entry));
    return *connection.entries.back();
}

PLXDatabaseManager::Connection* PLXDatabaseManager::GetConnection(const PLXDatabaseAction& action,
                                                                  PLXScriptGlobalObject* scope)
{
    if (Connection* found = FindConnection(action))
        return found;
    auto session = std::make_unique<RKDatabaseSession>(action.GetConnection(), this, action.IsReadOnly());
    RKSysHWND window = MayPrompt(action.GetConnection()) ? RKSysGetActiveWindow() : 0;
    if (!session->Connect(window, "", "")) {
        RKString error;
        session->GetErrorText(error);
        SetError(scope, error);
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->name = action.GetConnection();
    connection->session = std::move(session);
    m_connections.insert(m_connections.begin(), std::move(connection));
    return m_connections.front().get();
}

void PLXDatabaseManager::CopyRecord(RecordSetEntry& entry, PLXScriptGlobalObject* scope, bool withRecord)
{
    if (!scope)
        return;
    PLXVariableChangeBatch batch(scope);
    if (!withRecord) {
        for (const FieldMapping& m : entry.mappings)
            if (scope->HasVariable(m.variable))
                scope->SetVariable(m.variable, RKScriptValue(""));
        return;
    }
    if (!entry.recordSet)
        return;
    for (size_t i = 0; i < entry.recordSet->GetColumnCount(); ++i) {
        const RKRecordSetColumn& column = *entry.recordSet->GetColumn(i);
        for (const FieldMapping& m : entry.mappings) {
            const bool applies = (m.table == column.tableName && m.column == column.name) ||
                                 (column.tableName.IsEmpty() && m.column == column.name) ||
                                 (m.table.IsEmpty() && m.column == column.name);
            if (!applies || !scope->HasVariable(m.variable))
                continue;
            switch (column.kind) {
            case RKRecordSetColumn::Integer:
                scope->SetVariable(m.variable, RKScriptValue(double(column.integerValue)));
                break;
            case RKRecordSetColumn::Real:
                scope->SetVariable(m.variable, RKScriptValue(column.realValue));
                break;
            case RKRecordSetColumn::Binary:
                break;
            default: {
                const char* t = column.GetText();
                const int64_t n = column.dataLength > 0 ? column.dataLength : int64_t(std::strlen(t));
                scope->SetVariable(m.variable, RKScriptValue(t, int32_t(n)));
                break;
            }
            }
        }
    }
}

void PLXDatabaseManager::RunAction(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope)
{
    switch (action.GetOperation()) {
    case Open:
        RunOpen(action, scope);
        break;
    case Next:
    case Previous:
    case First:
    case Last:
        RunMove(action, scope, action.GetOperation());
        break;
    case Delete:
        ChangeByKey(action, scope, true);
        break;
    case Update:
        ChangeByKey(action, scope, false);
        break;
    case Insert:
        RunInsert(action, scope);
        break;
    case Close:
        RunClose(action);
        break;
    case Count:
        RunCount(action, scope, false);
        break;
    case CurrentNumber:
        RunCount(action, scope, true);
        break;
    default:
        break;
    }
}

void PLXDatabaseManager::RunOpen(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope)
{
    Connection* connection = GetConnection(action, scope);
    if (!connection)
        return;
    RecordSetEntry& entry = GetEntry(*connection, action);
    entry.recordSet.reset();
    entry.mappings.clear();
    entry.keys.clear();
    RKDatabaseValueArray values;
    RKString query = BuildQueryText(action.GetQuery(), scope, values);
    ConvertIdentifierQuotes(query, connection->session->GetIdentQuoteChar());
    if (!action.IsReadOnly())
        query += "FOR UPDATE";
    RKRecordSet* made = nullptr;
    RKString error;
    if (connection->session->Execute(query, made, error, &values)) {
        entry.recordSet.reset(made);
        entry.statement = query;
        entry.values = values;
        for (const PLXDatabaseAction::Binding& b : action.GetBindings())
            entry.mappings.push_back({b.table, b.column, b.variable});
        entry.keys = action.GetKeyColumns();
        CopyRecord(entry, scope, true);
    }
    SetError(scope, error);
}

void PLXDatabaseManager::RunMove(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope, int32_t operation)
{
    if (action.GetRecordSetName().IsEmpty())
        return;
    RecordSetEntry* entry = FindEntry(action);
    if (!entry || !entry->recordSet)
        return;
    RKRecordSet& set = *entry->recordSet;
    bool moved = operation == Next       ? set.MoveNext()
                 : operation == Previous ? set.MovePrevious()
                 : operation == First    ? set.MoveFirst()
                                         : set.MoveLast();
    RKString error;
    if (moved)
        CopyRecord(*entry, scope, true);
    else {
        set.GetErrorText(error);
        if (operation == First || operation == Last)
            CopyRecord(*entry, scope, false);
    }
    SetError(scope, error);
}

void PLXDatabaseManager::RunInsert(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope)
{
    Connection* connection = GetConnection(action, scope);
    if (!connection || action.GetQuery().Find("VALUES") < 0)
        return;
    RKDatabaseValueArray values;
    RKString text = BuildInsertText(action.GetQuery(), scope, values);
    ConvertIdentifierQuotes(text, connection->session->GetIdentQuoteChar());
    RKRecordSet* made = nullptr;
    RKString error;
    if (connection->session->Execute(text, made, error, &values)) {
        delete made;
        bool closed = false;
        if (!connection->session->IsAutoCommitOn())
            connection->session->Commit(closed);
    }
    SetError(scope, error);
}

void PLXDatabaseManager::ChangeByKey(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope, bool remove)
{
    Connection* connection = FindConnection(action);
    if (!connection)
        return;
    RecordSetEntry& entry = GetEntry(*connection, action);
    if (!entry.recordSet || entry.keys.empty())
        return;
    RKDatabaseSession& session = *connection->session;
    const char quote = session.GetIdentQuoteChar();
    RKDatabaseValueArray values;
    RKString text;
    if (remove) {
        RKString table = entry.recordSet->GetColumnCount() ? entry.recordSet->GetColumn(0)->tableName : RKString();
        if (table.IsEmpty()) {
            const int32_t from = entry.statement.Find(" FROM ");
            if (from < 0)
                return;
            const int32_t p = from + 6;
            const char first = p < entry.statement.GetLength() ? entry.statement.GetAt(p) : 0;
            if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_') {
                int32_t space = entry.statement.FindChar(' ', p);
                table = Sub(entry.statement, p, (space < 0 ? entry.statement.GetLength() : space) - p);
            } else {
                int32_t close = entry.statement.FindChar(first, p + 1);
                table = Sub(entry.statement, p + 1, (close < 0 ? entry.statement.GetLength() : close) - p - 1);
            }
        }
        text = RKString("DELETE FROM ") + QuoteIdentifier(table, quote) + " WHERE ";
    } else {
        text = BuildUpdateText(action.GetQuery(), scope, values);
        ConvertIdentifierQuotes(text, quote);
        text += " WHERE ";
    }
    RKString error;
    if (!AppendKeyCondition(text, values, entry, quote, error)) {
        SetError(scope, error);
        return;
    }
    int32_t row = -1;
    if (session.CommitClosesCursors())
        row = entry.recordSet->GetCurrentRecordNumber();
    RKRecordSet* made = nullptr;
    if (session.Execute(text, made, error, &values)) {
        delete made;
        bool reread = row != -1;
        if (!session.IsAutoCommitOn()) {
            bool closed = false;
            session.Commit(closed);
            reread = closed;
        }
        reread = reread || (remove ? entry.recordSet->MissesDeletions() : entry.recordSet->MissesUpdates());
        if (reread && (!remove || !entry.recordSet->IsForwardOnly())) {
            if (row == -1)
                row = entry.recordSet->GetCurrentRecordNumber();
            entry.recordSet.reset();
            RKRecordSet* again = nullptr;
            RKString ignored;
            if (session.Execute(entry.statement, again, ignored, &entry.values) && again) {
                entry.recordSet.reset(again);
                if (row == -1)
                    row = 0;
                if (!entry.recordSet->MoveTo(row))
                    entry.recordSet->MoveLast();
                CopyRecord(entry, scope, true);
            }
        } else if (remove && entry.recordSet->IsForwardOnly()) {
            if (entry.recordSet->MoveNext())
                CopyRecord(entry, scope, true);
        }
    }
    SetError(scope, error);
}

void PLXDatabaseManager::RunClose(const PLXDatabaseAction& action)
{
    Connection* connection = FindConnection(action);
    if (!connection)
        return;
    for (auto it = connection->entries.begin(); it != connection->entries.end(); ++it) {
        if ((*it)->name == action.GetRecordSetName()) {
            connection->entries.erase(it);
            return;
        }
    }
}

void PLXDatabaseManager::RunCount(const PLXDatabaseAction& action, PLXScriptGlobalObject* scope, bool current)
{
    if (action.GetRecordSetName().IsEmpty() || !scope)
        return;
    RecordSetEntry* entry = FindEntry(action);
    if (!entry || !entry->recordSet || !scope->HasVariable(action.GetResultVariable()))
        return;
    const int32_t n = current ? entry->recordSet->GetCurrentRecordNumber() : entry->recordSet->GetRecordCount();
    if (current && n == -1)
        return;
    scope->SetVariable(action.GetResultVariable(), RKScriptValue(double(n)));
}

void PLXDatabaseManager::CloseAll()
{
    for (auto& c : m_connections) {
        c->entries.clear();
        if (c->session)
            c->session->Disconnect();
    }
    m_connections.clear();
    m_stored.clear();
}

void PLXDatabaseManager::GetConnectString(RKString& connect, const char* name, const char* user)
{
    const RKString wanted(name ? name : "");
    const RKString who(user ? user : "");
    RKString fallback;
    for (const StoredConnectString& s : m_stored) {
        if (!(s.name == wanted))
            continue;
        if (who.IsEmpty() || s.user == who) {
            connect = s.connect;
            return;
        }
        if (s.user.IsEmpty())
            fallback = s.connect;
    }
    if (!fallback.IsEmpty()) {
        connect = fallback;
        return;
    }
    PLXApp* app = App();
    PLXPublication* publication = app ? app->GetPublication() : nullptr;
    connect = publication ? publication->ResolveDataSource(wanted) : RKString();
}

void PLXDatabaseManager::StoreConnectString(const char* name, const char* connect, const char* user)
{
    RKString text(connect ? connect : "");
    const RKString part = RKGetDataSourceFromConnectString(text, false);
    if (!part.IsEmpty()) {
        const int32_t at = text.Find(part.GetText());
        RKString rest = at >= 0 ? Sub(text, 0, at) + Sub(text, at + part.GetLength(), text.GetLength()) : text;
        // Without its data source the string must still name a driver, or
        // the next connection with it would find neither.
        if (rest.Find("DRIVER=") >= 0)
            text = rest;
    }
    const RKString wanted(name ? name : "");
    const RKString who(user ? user : "");
    for (StoredConnectString& s : m_stored) {
        if (s.name == wanted && s.user == who) {
            s.connect = text;
            return;
        }
    }
    m_stored.push_back({wanted, who, text});
}

bool PLXDatabaseManager::MayPrompt(const char* name)
{
    PLXApp* app = App();
    PLXPublication* publication = app ? app->GetPublication() : nullptr;
    PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr;
    if (!props)
        return false;
    for (const PLXPublicationProperties::DatabaseEntry& e : props->databases)
        if (RKString(e.key.GetText()) == (name ? name : ""))
            return e.flag != 0;
    return false;
}

bool PLXDatabaseManager::IsAvailable()
{
    PLXApp* app = App();
    return app && app->GetPublication() != nullptr;
}

void PLXDatabaseManager::AddConnectString(const char* name, const char* connect)
{
    m_stored.insert(m_stored.begin(), {RKString(name ? name : ""), RKString(), RKString(connect ? connect : "")});
}

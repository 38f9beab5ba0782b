#include "rklib2/RKDatabase/RKRecordSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "rklib2/RKDatabase/RKDatabaseSession.h"
#include "rklib2/RKDatabase/RKDatabaseText.h"
#include "rklib2/RKDatabase/RKODBCEntryPoints.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

SQLPOINTER Attribute(intptr_t value) { return reinterpret_cast<SQLPOINTER>(value); }

// Pieces are read through a scratch buffer of this size; a value's buffer
// grows in steps of it.
constexpr SQLLEN kPiece = 4096;
// No single value grows past this: a driver that keeps answering pieces
// cannot exhaust memory.
constexpr int64_t kLargestValue = int64_t(1) << 28;

// Date and time texts: one buffer per column, made at the first record.
constexpr size_t kFormattedCapacity = 64;

void ReplaceData(RKRecordSetColumn& column, const char* text)
{
    if (!column.data)
        column.data.reset(new char[kFormattedCapacity]);
    const size_t n = std::min(std::strlen(text), kFormattedCapacity - 1);
    std::memcpy(column.data.get(), text, n);
    column.data[n] = 0;
}

// Carriage returns out, the rest closed up; gives the new length.
size_t RemoveCarriageReturns(char* text)
{
    char* out = text;
    for (char* in = text; *in; ++in)
        if (*in != '\r')
            *out++ = *in;
    *out = 0;
    return size_t(out - text);
}

}

RKRecordSet::RKRecordSet(RKDatabaseSession* session) : m_session(session) {}

RKRecordSet::~RKRecordSet() { Close(); }

void RKRecordSet::RecordError(SQLHSTMT statement)
{
    m_error = RKDatabaseSession::DiagnosticText(SQL_HANDLE_STMT, statement);
}

bool RKRecordSet::BindParameters(SQLHSTMT statement, std::vector<std::string>& texts, std::vector<SQLLEN>& indicators)
{
    const int32_t n = m_parameters.GetCount();
    texts.assign(size_t(n), std::string());
    indicators.assign(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        RKDatabaseValue& v = m_parameters.GetAt(i);
        SQLRETURN r = SQL_SUCCESS;
        const SQLUSMALLINT number = SQLUSMALLINT(i + 1);
        switch (v.kind) {
        case RKDatabaseValue::Integer64:
            r = RKODBC().SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                        &v.value.integer64, 0, nullptr);
            break;
        case RKDatabaseValue::Real:
            r = RKODBC().SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                        &v.value.real, 0, nullptr);
            break;
        case RKDatabaseValue::Integer32:
            r = RKODBC().SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                        &v.value.integer32, 0, nullptr);
            break;
        default: {
            // Text, and date and time texts the driver converts to its type.
            std::string& t = texts[size_t(i)];
            t = RKDatabaseToDriver(std::string_view(v.text.GetText(), size_t(v.text.GetLength())));
            indicators[size_t(i)] = SQLLEN(t.size());
            SQLSMALLINT type = v.kind == RKDatabaseValue::Timestamp ? SQL_TYPE_TIMESTAMP
                               : v.kind == RKDatabaseValue::Date    ? SQL_TYPE_DATE
                               : v.kind == RKDatabaseValue::Time    ? SQL_TYPE_TIME
                                                                    : SQL_VARCHAR;
            SQLULEN size = type == SQL_VARCHAR ? std::max<SQLULEN>(t.size(), 1) : SQLULEN(t.size());
            r = RKODBC().SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, type, size,
                                        0, t.data(), SQLLEN(t.size()),
                                        &indicators[size_t(i)]);
            break;
        }
        }
        if (!RKODBCSucceeded(r))
            return false;
    }
    return true;
}

bool RKRecordSet::Open(const char* statement, bool& hasResult, const RKDatabaseValueArray* parameters)
{
    m_error.Empty();
    if (!RKODBCEntryPoints::EnsureLoaded() || m_statementHandle || !m_session)
        return false;
    RKODBCEntryPoints& odbc = RKODBC();
    m_statementHandle = odbc.AllocStatement(m_session->GetConnectionHandle());
    if (!m_session->IsMySQL()) {
        if (odbc.SQLSetStmtAttr(m_statementHandle, SQL_ATTR_CURSOR_SCROLLABLE, Attribute(SQL_SCROLLABLE), 0) !=
            SQL_SUCCESS)
            RecordError(m_statementHandle);
        if (odbc.SQLSetStmtAttr(m_statementHandle, SQL_ATTR_CONCURRENCY, Attribute(SQL_CONCUR_LOCK), 0) != SQL_SUCCESS)
            RecordError(m_statementHandle);
    }
    if (odbc.SQLSetStmtAttr(m_statementHandle, SQL_ATTR_CURSOR_TYPE, Attribute(SQL_CURSOR_DYNAMIC), 0) != SQL_SUCCESS &&
        odbc.SQLSetStmtAttr(m_statementHandle, SQL_ATTR_CURSOR_TYPE, Attribute(SQL_CURSOR_KEYSET_DRIVEN), 0) !=
            SQL_SUCCESS &&
        odbc.SQLSetStmtAttr(m_statementHandle, SQL_ATTR_CURSOR_TYPE, Attribute(SQL_CURSOR_STATIC), 0) != SQL_SUCCESS)
        RecordError(m_statementHandle);
    if (!RKODBCSucceeded(odbc.SQLSetStmtAttr(m_statementHandle, SQL_ATTR_SIMULATE_CURSOR, Attribute(SQL_SC_UNIQUE), 0)))
        RecordError(m_statementHandle);
    QueryCursorCapabilities();

    m_statement = statement ? statement : "";
    if (m_statement.GetLength() > 0 && m_statement.GetAt(m_statement.GetLength() - 1) == ';')
        m_statement = m_statement.Left(m_statement.GetLength() - 1);
    m_tableNameTried = false;
    m_tableName.Empty();
    m_parameters.RemoveAll();
    if (parameters)
        for (int32_t i = 0; i < parameters->GetCount(); ++i)
            m_parameters.Add(parameters->GetAt(i));
    if (!BindParameters(m_statementHandle, m_parameterTexts, m_parameterIndicators)) {
        RecordError(m_statementHandle);
        m_statement.Empty();
        return false;
    }
    std::string text = RKDatabaseToDriver(std::string_view(m_statement.GetText(), size_t(m_statement.GetLength())));
    SQLRETURN r = odbc.SQLExecDirect(m_statementHandle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    if (!RKODBCSucceeded(r)) {
        RecordError(m_statementHandle);
        m_statement.Empty();
        return false;
    }
    SQLSMALLINT count = 0;
    odbc.SQLNumResultCols(m_statementHandle, &count);
    if (count <= 0) {
        hasResult = false;
        return true;
    }
    hasResult = true;
    for (SQLSMALLINT n = 1; n <= count; ++n) {
        SQLCHAR name[1024] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (odbc.SQLDescribeCol(m_statementHandle, SQLUSMALLINT(n), name, 1024, &nameLength, &type, &size, &digits,
                                &nullable) != SQL_SUCCESS)
            continue;
        name[1023] = 0;
        auto column = std::make_unique<RKRecordSetColumn>();
        column->columnNumber = n;
        char table[1024] = {};
        SQLSMALLINT tableLength = 0;
        bool haveBaseTable = false;
        if (odbc.SQLColAttribute(m_statementHandle, SQLUSMALLINT(n), SQL_DESC_BASE_TABLE_NAME, table, 1024,
                                 &tableLength, nullptr) == SQL_SUCCESS) {
            table[1023] = 0;
            haveBaseTable = true;
            column->tableName = RKDatabaseFromDriver(table);
            column->tableName.ReplaceChar('#', '.');
        }
        RKString described = RKDatabaseFromDriver(reinterpret_cast<const char*>(name));
        int32_t dot = described.FindChar('.');
        if (dot >= 0) {
            if (column->tableName.IsEmpty())
                column->tableName = described.Left(dot);
            column->name = described.Mid(dot + 1);
        } else {
            column->name = described;
            if (!haveBaseTable)
                column->tableName = StatementTableName();
        }
        SQLLEN display = 0;
        odbc.SQLColAttribute(m_statementHandle, SQLUSMALLINT(n), SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
        RKRecordSetColumn& c = *column;
        SQLHSTMT h = m_statementHandle;
        const SQLUSMALLINT cn = SQLUSMALLINT(n);
        switch (type) {
        case SQL_TINYINT: case SQL_BIGINT: case SQL_INTEGER: case SQL_SMALLINT:
            c.kind = RKRecordSetColumn::Integer;
            odbc.SQLBindCol(h, cn, SQL_C_LONG, &c.integerValue, 4, &c.length);
            break;
        case SQL_NUMERIC: case SQL_DECIMAL: case SQL_FLOAT: case SQL_DOUBLE:
            c.kind = RKRecordSetColumn::Real;
            odbc.SQLBindCol(h, cn, SQL_C_DOUBLE, &c.realValue, 8, &c.length);
            break;
        case SQL_TYPE_TIMESTAMP:
            c.kind = RKRecordSetColumn::Timestamp;
            odbc.SQLBindCol(h, cn, SQL_C_TYPE_TIMESTAMP, &c.timestamp, sizeof c.timestamp, &c.length);
            break;
        case SQL_TYPE_DATE:
            c.kind = RKRecordSetColumn::Date;
            odbc.SQLBindCol(h, cn, SQL_C_TYPE_DATE, &c.date, sizeof c.date, &c.length);
            break;
        case SQL_TYPE_TIME:
            c.kind = RKRecordSetColumn::Time;
            odbc.SQLBindCol(h, cn, SQL_C_TYPE_TIME, &c.time, sizeof c.time, &c.length);
            break;
        case SQL_LONGVARBINARY: case SQL_VARBINARY:
            c.kind = RKRecordSetColumn::Binary;
            break;
        default: {
            // Long text binds as text of the chosen size; other text binds
            // as its column (or display) size, in UTF-8 up to four bytes a
            // character. Sizes of 0 or past any sensible bound read in pieces.
            SQLULEN chars = size;
            const bool longText = type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR;
            if (longText)
                chars = m_session->GetLongTextSize() > 0 ? SQLULEN(m_session->GetLongTextSize()) : 0;
            else if (display > 0 && SQLULEN(display) > chars)
                chars = SQLULEN(display);
            if (chars == 0 || chars > kLargestBoundText) {
                c.kind = RKRecordSetColumn::LongText;
                break;
            }
            c.kind = RKRecordSetColumn::Text;
            const SQLLEN capacity = SQLLEN(chars) * 4 + 1;
            c.data.reset(new char[size_t(capacity)]());
            odbc.SQLBindCol(h, cn, SQL_C_CHAR, c.data.get(), capacity, &c.length);
            break;
        }
        }
        m_columns.push_back(std::move(column));
    }
    r = odbc.SQLFetchScroll(m_statementHandle, m_forwardOnly ? SQL_FETCH_NEXT : SQL_FETCH_FIRST, 0);
    if (RKODBCSucceeded(r))
        ReadCurrentRecord();
    else
        RecordError(m_statementHandle);
    return true;
}

RKString RKRecordSet::StatementTableName()
{
    if (m_tableNameTried && !m_tableName.IsEmpty())
        return m_tableName;
    m_tableNameTried = true;
    const RKString text = m_statement + ";";
    const RKString upper = text.ToUpperCopy();
    int32_t from = upper.Find(" FROM ");
    if (from < 0)
        return RKString();
    int32_t p = from + 6;
    const char quote = m_session ? m_session->GetIdentQuoteChar() : 0;
    if (quote && p < text.GetLength() && text.GetAt(p) == quote) {
        int32_t close = text.FindChar(quote, p + 1);
        if (close < 0)
            return RKString();
        m_tableName = text.Mid(p + 1, close - p - 1).Left(close - p - 1);
    } else {
        int32_t blank = text.FindChar(' ', p);
        if (blank < 0)
            return RKString();
        m_tableName = text.Mid(p, blank - p).Left(blank - p);
    }
    return m_tableName;
}

void RKRecordSet::QueryCursorCapabilities()
{
    SQLULEN type = 0;
    SQLINTEGER length = 0;
    if (RKODBC().SQLGetStmtAttr(m_statementHandle, SQL_ATTR_CURSOR_TYPE, &type, SQL_IS_UINTEGER, &length) == SQL_ERROR) {
        RecordError(m_statementHandle);
        return;
    }
    m_forwardOnly = false;
    SQLUSMALLINT info = 0;
    switch (type) {
    case SQL_CURSOR_FORWARD_ONLY:
        m_forwardOnly = true;
        info = SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2;
        break;
    case SQL_CURSOR_KEYSET_DRIVEN:
        info = SQL_KEYSET_CURSOR_ATTRIBUTES2;
        break;
    case SQL_CURSOR_DYNAMIC:
        info = SQL_DYNAMIC_CURSOR_ATTRIBUTES2;
        break;
    case SQL_CURSOR_STATIC:
        info = SQL_STATIC_CURSOR_ATTRIBUTES2;
        break;
    default:
        return;
    }
    SQLUINTEGER mask = 0;
    SQLSMALLINT size = 0;
    if (RKODBC().SQLGetInfo(m_session->GetConnectionHandle(), info, &mask, sizeof mask, &size) == SQL_SUCCESS) {
        m_seesDeletions = (mask & SQL_CA2_SENSITIVITY_DELETIONS) != 0;
        m_seesUpdates = (mask & SQL_CA2_SENSITIVITY_UPDATES) != 0;
    }
}

void RKRecordSet::ReadPieces(RKRecordSetColumn& column)
{
    const bool binary = column.kind == RKRecordSetColumn::Binary;
    const SQLSMALLINT type = binary ? SQL_C_BINARY : SQL_C_CHAR;
    // Text pieces hold 4095 characters and their NUL, binary ones 4096 bytes.
    const int64_t most = binary ? kPiece : kPiece - 1;
    char scratch[kPiece + 1];
    SQLLEN reported = 0;
    const SQLUSMALLINT number = SQLUSMALLINT(column.columnNumber);
    SQLRETURN r = RKODBC().SQLGetData(m_statementHandle, number, type, scratch, kPiece, &reported);
    if (r == SQL_ERROR) {
        RecordError(m_statementHandle);
        return;
    }
    // Capacity in whole pieces: ((length + 1) / 4096 + 1) * 4096.
    auto grow = [&column](int64_t need) {
        const int64_t capacity = ((need + 1) / kPiece + 1) * kPiece;
        std::unique_ptr<char[]> bigger(new char[size_t(capacity)]());
        if (column.data && column.dataLength > 0)
            std::memcpy(bigger.get(), column.data.get(), size_t(column.dataLength));
        column.data = std::move(bigger);
        column.length = SQLLEN(capacity);
    };
    column.dataLength = 0;
    if (reported >= 0 && reported >= column.length)
        grow(std::min<int64_t>(reported, kLargestValue));
    else if (reported == SQL_NO_TOTAL && !column.data)
        grow(kPiece); // grown as the pieces come
    if (!column.data)
        return;
    if (reported == SQL_NULL_DATA || !RKODBCSucceeded(r)) {
        column.data[0] = 0;
        return;
    }
    // Appends stay within the capacity, which grows as pieces come, so a
    // total the driver did not know or under-reported is safe.
    auto append = [&](int64_t n) {
        if (column.dataLength + n + 1 > int64_t(column.length)) {
            if (column.dataLength + n + 1 > kLargestValue)
                return false;
            grow(column.dataLength + n);
        }
        std::memcpy(column.data.get() + column.dataLength, scratch, size_t(n));
        column.dataLength += n;
        return true;
    };
    // What this answer put in the scratch buffer.
    auto piece = [&]() -> int64_t {
        if (r == SQL_SUCCESS_WITH_INFO && (reported == SQL_NO_TOTAL || reported > most))
            return most;
        return reported >= 0 ? std::min<int64_t>(reported, most) : 0;
    };
    int64_t remaining = reported >= 0 ? int64_t(reported) : -1;
    for (;;) {
        const int64_t n = piece();
        if (!append(n))
            break;
        if (remaining >= 0)
            remaining -= n;
        if (r == SQL_SUCCESS || remaining == 0)
            break;
        r = RKODBC().SQLGetData(m_statementHandle, number, type, scratch, kPiece, &reported);
        if (r == SQL_NO_DATA) {
            if (binary && remaining > 0)
                RKTRACE("Reading binary data: failed too soon!\n");
            break;
        }
        if (!RKODBCSucceeded(r))
            break;
        if (reported >= 0)
            remaining = reported;
    }
    column.data[size_t(column.dataLength)] = 0;
    if (!binary) {
        RKDatabaseFromDriverInPlace(column.data.get());
        column.dataLength = int64_t(RemoveCarriageReturns(column.data.get()));
    }
}

void RKRecordSet::ReadCurrentRecord()
{
    for (auto& pointer : m_columns) {
        RKRecordSetColumn& c = *pointer;
        char text[kFormattedCapacity];
        switch (c.kind) {
        case RKRecordSetColumn::LongText:
        case RKRecordSetColumn::Binary:
            ReadPieces(c);
            break;
        case RKRecordSetColumn::Timestamp:
            if (c.IsNull())
                text[0] = 0;
            else
                RKDatabaseFormatTimestamp(text, c.timestamp.year, c.timestamp.month, c.timestamp.day, c.timestamp.hour,
                                          c.timestamp.minute, c.timestamp.second);
            ReplaceData(c, text);
            break;
        case RKRecordSetColumn::Date:
            if (c.IsNull())
                text[0] = 0;
            else
                RKDatabaseFormatDate(text, c.date.year, c.date.month, c.date.day);
            ReplaceData(c, text);
            break;
        case RKRecordSetColumn::Time:
            if (c.IsNull())
                text[0] = 0;
            else
                RKDatabaseFormatTime(text, c.time.hour, c.time.minute, c.time.second);
            ReplaceData(c, text);
            break;
        case RKRecordSetColumn::Text:
            if (c.IsNull() && c.data)
                c.data[0] = 0;
            if (c.data) {
                RKDatabaseFromDriverInPlace(c.data.get());
                RemoveCarriageReturns(c.data.get());
            }
            break;
        default:
            break;
        }
    }
}

bool RKRecordSet::Fetch(SQLSMALLINT orientation, SQLLEN offset)
{
    m_error.Empty();
    if (!RKODBCEntryPoints::EnsureLoaded() || !m_statementHandle)
        return false;
    SQLRETURN r = RKODBC().SQLFetchScroll(m_statementHandle, orientation, offset);
    if (RKODBCSucceeded(r)) {
        ReadCurrentRecord();
        return true;
    }
    if (r == SQL_NO_DATA) {
        if (orientation == SQL_FETCH_NEXT)
            MoveLast();
        else if (orientation == SQL_FETCH_PRIOR)
            MoveFirst();
        return false;
    }
    if (orientation == SQL_FETCH_NEXT || orientation == SQL_FETCH_PRIOR || r == SQL_ERROR)
        RecordError(m_statementHandle);
    return false;
}

bool RKRecordSet::MoveNext() { return Fetch(SQL_FETCH_NEXT, 0); }
bool RKRecordSet::MovePrevious() { return Fetch(SQL_FETCH_PRIOR, 0); }
bool RKRecordSet::MoveFirst() { return Fetch(SQL_FETCH_FIRST, 0); }
bool RKRecordSet::MoveLast() { return Fetch(SQL_FETCH_LAST, 0); }
bool RKRecordSet::MoveTo(int32_t record) { return Fetch(SQL_FETCH_ABSOLUTE, record); }
bool RKRecordSet::Move(int32_t offset) { return Fetch(SQL_FETCH_RELATIVE, offset); }

int32_t RKRecordSet::GetRecordCount()
{
    m_error.Empty();
    if (!RKODBCEntryPoints::EnsureLoaded() || !m_statementHandle)
        return 0;
    RKODBCEntryPoints& odbc = RKODBC();
    int32_t result = -1;
    SQLLEN first = 0;
    SQLINTEGER length = 0;
    bool numbered = false;
    if (!m_forwardOnly) {
        if (odbc.SQLGetStmtAttr(m_statementHandle, SQL_ATTR_ROW_NUMBER, &first, SQL_IS_INTEGER, &length) != SQL_SUCCESS) {
            RecordError(m_statementHandle);
            return 0;
        }
        // A driver that numbers no rows counts as a forward-only cursor would.
        numbered = first > 0;
    }
    if (!numbered) {
        RKString query;
        query.Format("SELECT count(*) FROM (%s) AS QUELO_PRO_TEMP12345;", m_statement.GetText());
        SQLHSTMT count = SQL_NULL_HSTMT;
        odbc.SQLAllocStmt(m_session->GetConnectionHandle(), &count);
        std::vector<std::string> texts;
        std::vector<SQLLEN> indicators;
        std::string text = RKDatabaseToDriver(std::string_view(query.GetText(), size_t(query.GetLength())));
        if (count && BindParameters(count, texts, indicators) &&
            odbc.SQLExecDirect(count, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS) == SQL_SUCCESS) {
            SQLINTEGER value = -1;
            odbc.SQLBindCol(count, 1, SQL_C_LONG, &value, sizeof value, nullptr);
            if (RKODBCSucceeded(odbc.SQLFetch(count)))
                result = value;
        } else {
            RecordError(count);
        }
        odbc.FreeStatement(count);
        return result;
    }
    if (RKODBCSucceeded(odbc.SQLFetchScroll(m_statementHandle, SQL_FETCH_LAST, 0))) {
        SQLLEN last = 0;
        if (odbc.SQLGetStmtAttr(m_statementHandle, SQL_ATTR_ROW_NUMBER, &last, SQL_IS_INTEGER, &length) == SQL_SUCCESS)
            result = int32_t(last);
        odbc.SQLFetchScroll(m_statementHandle, SQL_FETCH_ABSOLUTE, first);
    }
    return result;
}

int32_t RKRecordSet::GetCurrentRecordNumber()
{
    m_error.Empty();
    if (!RKODBCEntryPoints::EnsureLoaded() || !m_statementHandle)
        return 0;
    SQLLEN number = 0;
    SQLINTEGER length = 0;
    SQLRETURN r = RKODBC().SQLGetStmtAttr(m_statementHandle, SQL_ATTR_ROW_NUMBER, &number, SQL_IS_INTEGER, &length);
    // SQL_ROW_NUMBER_UNKNOWN and the like read as no number.
    return RKODBCSucceeded(r) && number > 0 ? int32_t(number) : -1;
}

void RKRecordSet::Close()
{
    RKODBCEntryPoints& odbc = RKODBC();
    if (!odbc.SQLFreeHandle)
        RKODBCEntryPoints::EnsureLoaded();
    if (m_statementHandle && m_session && odbc.SQLFreeHandle) {
        try {
            odbc.SQLCloseCursor(m_statementHandle);
            odbc.FreeStatement(m_statementHandle);
        } catch (...) {
        }
    }
    m_statementHandle = SQL_NULL_HSTMT;
    m_columns.clear();
}

#pragma once
// One statement run on a session's connection and, when it returns rows,
// the cursor over them: described and bound columns holding the current
// record's values after every move, moves in both directions and to given
// records, counts, and the last error as text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysODBC.h"
#include "rklib2/RKDatabase/RKDatabaseValue.h"
#include "rklib2/RKUtil2/RKString.h"

class RKDatabaseSession;

struct RKRecordSetColumn {
    enum Kind : int32_t { Integer = 0, Real = 1, Text = 2, Timestamp = 3, Date = 4, Time = 5, LongText = 6, Binary = 7 };

    RKString tableName;
    RKString name;
    int32_t kind = Integer;
    // The bound text (2), the bytes read (6, 7), the formatted text (3-5).
    std::unique_ptr<char[]> data;
    int64_t dataLength = 0;
    int32_t integerValue = 0;
    double realValue = 0;
    TIMESTAMP_STRUCT timestamp{};
    DATE_STRUCT date{};
    TIME_STRUCT time{};
    // Bound kinds: the indicator each fetch writes (SQL_NULL_DATA for a
    // NULL); pieces: the capacity of the data buffer.
    SQLLEN length = 0;
    int32_t columnNumber = -1;

    const char* GetText() const { return data ? data.get() : ""; }
    bool IsNull() const { return length == SQL_NULL_DATA; }
};

class RKRecordSet {
public:
    explicit RKRecordSet(RKDatabaseSession* session);
    virtual ~RKRecordSet();
    RKRecordSet(const RKRecordSet&) = delete;
    RKRecordSet& operator=(const RKRecordSet&) = delete;

    // Parameters, when given, are bound to the statement's "?" markers in
    // order, and again for the counting query.
    bool Open(const char* statement, bool& hasResult, const RKDatabaseValueArray* parameters = nullptr);
    void Close();

    bool MoveNext();
    bool MovePrevious();
    bool MoveFirst();
    bool MoveLast();
    bool MoveTo(int32_t record);
    bool Move(int32_t offset);

    int32_t GetRecordCount();
    int32_t GetCurrentRecordNumber();
    void GetErrorText(RKString& text) const { text = m_error; }
    const RKString& GetErrorText() const { return m_error; }
    bool MissesDeletions() const { return !m_seesDeletions; }
    bool MissesUpdates() const { return !m_seesUpdates; }
    bool IsForwardOnly() const { return m_forwardOnly; }

    size_t GetColumnCount() const { return m_columns.size(); }
    RKRecordSetColumn* GetColumn(size_t index) const { return m_columns[index].get(); }
    const RKString& GetStatementText() const { return m_statement; }
    const RKDatabaseValueArray& GetParameters() const { return m_parameters; }
    RKDatabaseSession* GetSession() const { return m_session; }

    // Completes the current record's values after a successful move.
    virtual void ReadCurrentRecord();

    // A text buffer larger than this is read in pieces instead.
    static constexpr SQLULEN kLargestBoundText = 65536;

protected:
    void ForgetSession() { m_session = nullptr; }

private:
    void RecordError(SQLHSTMT statement);
    void QueryCursorCapabilities();
    bool Fetch(SQLSMALLINT orientation, SQLLEN offset);
    bool BindParameters(SQLHSTMT statement, std::vector<std::string>& texts, std::vector<SQLLEN>& indicators);
    RKString StatementTableName();
    void ReadPieces(RKRecordSetColumn& column);

    SQLHSTMT m_statementHandle = SQL_NULL_HSTMT;
    RKDatabaseSession* m_session;
    std::vector<std::unique_ptr<RKRecordSetColumn>> m_columns;
    RKString m_error;
    bool m_seesDeletions = false;
    bool m_seesUpdates = false;
    bool m_forwardOnly = false;
    RKString m_statement;
    RKDatabaseValueArray m_parameters;
    std::vector<std::string> m_parameterTexts;
    std::vector<SQLLEN> m_parameterIndicators;
    bool m_tableNameTried = false;
    RKString m_tableName;
};

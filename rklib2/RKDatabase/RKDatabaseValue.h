#pragma once
// A statement parameter: a flag byte (0), a 64-bit integer (1), a 32-bit
// value (2, 3, 5), text (4), owned binary data (6); and, for values bound in
// place of text in statements, a double (7) and date and time texts bound
// as their SQL types (8 timestamp, 9 date, 10 time).
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"

class RKDatabaseValue {
public:
    enum Kind : int32_t {
        Flag = 0, Integer64 = 1, Integer32 = 2, Text = 4, Binary = 6, Real = 7,
        Timestamp = 8, Date = 9, Time = 10,
    };

    RKDatabaseValue() = default;
    RKDatabaseValue(const RKDatabaseValue& other) { *this = other; }
    RKDatabaseValue& operator=(const RKDatabaseValue& other);
    ~RKDatabaseValue() { FreeData(); }

    static RKDatabaseValue MakeText(const RKString& text, int32_t kind = Text);
    static RKDatabaseValue MakeInteger(int64_t value);
    static RKDatabaseValue MakeReal(double value);
    // A script number as a statement value: a 64-bit integer when its
    // "%.15g" form is integral, else that form's double.
    static RKDatabaseValue MakeNumber(double value);
    static RKDatabaseValue MakeBinary(const void* data, int32_t count);

    // The value as a literal of SQL text, as a statement written with it
    // would read: for traces.
    RKString Render() const;

    int32_t kind = Flag;
    union {
        uint8_t flag;
        int64_t integer64;
        int32_t integer32;
        double real;
        uint8_t* data;
    } value{};
    int32_t byteCount = 0;
    RKString text;

private:
    void FreeData();
};

class RKDatabaseValueArray {
public:
    int32_t GetCount() const { return int32_t(m_values.size()); }
    // Grows to hold the index, appending empty values.
    RKDatabaseValue& GetAt(int32_t index);
    const RKDatabaseValue& GetAt(int32_t index) const { return m_values[size_t(index)]; }
    void Add(const RKDatabaseValue& value) { m_values.push_back(value); }
    void RemoveAll() { m_values.clear(); }

private:
    std::vector<RKDatabaseValue> m_values;
};

// The statement with each "?" outside a quoted literal replaced by its
// value's literal: what the driver runs, written out for traces.
RKString RKDatabaseRenderStatement(const char* statement, const RKDatabaseValueArray& values);

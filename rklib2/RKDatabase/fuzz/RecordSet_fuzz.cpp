// Fuzz target: a record set over the tests' own driver manager, whose
// columns, values and every answer of SQLGetData (lengths it reports, NULL,
// "no total", fewer bytes, errors) come from the input. The manager is the
// one RK_ODBC_LIBRARY names. Every read stays inside the buffers and ends.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "rklib2/RKDatabase/RKDatabaseSession.h"
#include "rklib2/RKDatabase/RKRecordSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Script = void (*)(const uint8_t*, size_t);
    static Script script = [] {
        const char* path = std::getenv("RK_ODBC_LIBRARY");
        void* library = path ? dlopen(path, RTLD_NOW) : nullptr;
        return library ? reinterpret_cast<Script>(dlsym(library, "RKFakeODBCScript")) : nullptr;
    }();
    if (!script)
        return 0; // not the tests' driver manager: nothing to drive
    script(data, size);
    static RKDatabaseSession* session = [] {
        auto* s = new RKDatabaseSession("VERSION=03.00;", nullptr, true);
        s->Connect(0, "", "");
        return s;
    }();
    // Long text read as bound text of the script's size now and then.
    session->SetLongTextSize(size > 0 && (data[0] & 0x80) ? int32_t(data[size - 1]) : -1);
    RKRecordSet* made = nullptr;
    RKString error;
    if (!session->Execute("SELECT * FROM Fuzz", made, error) || !made)
        return 0;
    std::unique_ptr<RKRecordSet> set(made);
    for (int moves = 0; moves < 8; ++moves) {
        for (size_t c = 0; c < set->GetColumnCount(); ++c) {
            const RKRecordSetColumn& column = *set->GetColumn(c);
            if (column.kind == RKRecordSetColumn::LongText || column.kind == RKRecordSetColumn::Binary)
                if (column.data && column.dataLength >= int64_t(column.length))
                    std::abort(); // the value and its end mark fit the buffer
            if (column.data && column.kind != RKRecordSetColumn::Binary)
                (void)std::strlen(column.GetText());
        }
        if (!set->MoveNext())
            break;
    }
    set->GetRecordCount();
    set->MovePrevious();
    set->MoveTo(2);
    return 0;
}

#include "rklib2/RKUtil2/RKException.h"

#include <cstdio>
#include <string>

#include "platform/RKSysDebug.h"
#include "platform/RKSysFault.h"
#include "rklib2/RKUtil2/RKTrace.h"

void RKException::Report()
{
}

void RKSEException::FormatText(char* buffer, size_t size) const
{
    std::snprintf(buffer, size, "Structured exception : %x", m_code);
}

void RKSEException::Report()
{
    char buffer[1024];
    FormatText(buffer, sizeof buffer);
    RKDebugPrint("%s\n", buffer);
}

void RKNewFailException::FormatText(char* buffer, size_t size) const
{
    std::snprintf(buffer, size, "New failed : %ld bytes", static_cast<long>(m_size));
}

void RKNewFailException::Report()
{
    char buffer[1024];
    FormatText(buffer, sizeof buffer);
    RKSysMessageBox(buffer, "RKSEEXCEPTION", RK_MB_ICONWARNING | RK_MB_TASKMODAL);
}

void RKAssertException::FormatText(char* buffer, size_t size) const
{
    std::snprintf(buffer, size, "%s(%d)", m_file ? m_file : "", static_cast<int>(m_line));
}

void RKAssertException::Report()
{
    char buffer[1024];
    FormatText(buffer, sizeof buffer);
    RKDebugPrint("%s\n", buffer);
}

void RKTranslateStructuredException(uint32_t code)
{
    throw new RKSEException(code);
}

void RKInstallStructuredExceptionHandler()
{
    RKSysInstallFaultHandler("Structured exception : ");
}

const char* RKAssertSourceFile(const char* path)
{
    return RKTraceSourceFile(path);
}

RKRunResult RKRunWithOutermostHandlers(const std::function<void()>& body)
{
    try {
        body();
        return RKRunResult::Completed;
    } catch (RKNewFailException& e) {
        e.Report();
        return RKRunResult::NewFailed;
    } catch (RKAssertException* e) {
        if (e) {
            e->Report();
            delete e;
        }
        return RKRunResult::AssertFailed;
    } catch (RKUserExitException&) {
        return RKRunResult::UserExit;
    } catch (RKException* e) {
        if (e) {
            e->Report();
            delete e;
        }
        return RKRunResult::OtherException;
    } catch (...) {
        return RKRunResult::UnknownException;
    }
}

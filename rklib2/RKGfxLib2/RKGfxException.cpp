#include "rklib2/RKGfxLib2/RKGfxException.h"

#include "rklib2/RKUtil2/RKTrace.h"

void RKGfxException::Report()
{
    RKTrace("%s(%d): graphics failure\n", m_file.GetText(), int(m_line));
}

void RKGfxException::TraceThrown()
{
    RKTRACE("%s(%d) : ******** RKGfxException thrown *********\n", m_file.GetText(), int(m_line));
}

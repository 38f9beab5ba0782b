#include "PLXCommon/Printing/PLXPrinter.h"

#include <algorithm>
#include <cstdint>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXPrinterAction.h"
#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysPrinter.h"
#include "platform/RKSysWindow.h"

PLXPrinter::PLXPrinter(PLXApp* app) : PLXActionReceiver(PLXObjectCode(0, 0, 12)), m_app(app) {}

PLXPrinter::~PLXPrinter()
{
    for (PLXPrinterAction* queued : m_queue)
        queued->Release();
    m_queue.clear();
    if (m_dc)
        RKSysPrinter::DeletePrinterDC(m_dc);
    m_dc = nullptr;
}

namespace PLXPrinterImpl {

// Device pixels from a real value an action gave (NaN, huge margins or
// resolutions): NaN counts as 0, the rest saturates at 32 bits.
int32_t Pixels(double v)
{
    if (!(v == v))
        return 0;
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
}

int32_t Sum(int64_t a, int64_t b)
{
    const int64_t s = a + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : int32_t(s);
}

} // namespace PLXPrinterImpl

RKRect PLXPrinter::PrintableArea(int32_t dpiX, int32_t dpiY, int32_t horzRes, int32_t vertRes, const float margins[4])
{
    // Single-precision values, multiplied and divided by the double 2.54 in
    // double precision: 2.54f cm at 600 dpi falls just below 600.
    auto pixels = [](int32_t dpi, float margin) { return double(float(dpi)) * double(margin) / 2.54; };
    using PLXPrinterImpl::Pixels;
    const int32_t left = Pixels(pixels(dpiX, margins[0]));
    const int32_t top = Pixels(pixels(dpiY, margins[1]));
    const int32_t width = Pixels(double(horzRes) - (pixels(dpiX, margins[2]) + left));
    const int32_t height = Pixels(double(vertRes) - (pixels(dpiY, margins[3]) + top));
    return RKRect(left, top, PLXPrinterImpl::Sum(left, width), PLXPrinterImpl::Sum(top, height));
}

int32_t PLXPrinter::Step(int32_t setting, int32_t dpiY)
{
    static constexpr int32_t kDpi[] = {72, 150, 300, 600};
    const int32_t step = setting >= 0 && setting <= 3 ? dpiY / kDpi[setting] : 1;
    return step > 0 ? step : 1;
}

RKRect PLXPrinter::Place(uint32_t flags, const RKRect& area, int32_t contentWidth, int32_t contentHeight,
                         int32_t screenDpiX, int32_t screenDpiY, int32_t dpiX, int32_t dpiY)
{
    int32_t left = area.left, top = area.top, width = area.Width(), height = area.Height();
    if (contentWidth <= 0 || contentHeight <= 0 || width <= 0 || height <= 0)
        return RKRect(left, top, left, top);
    if (flags & kFit) {
        const double areaAspect = double(width) / double(height);
        const double contentAspect = double(contentWidth) / double(contentHeight);
        if (contentAspect > areaAspect) {
            const int32_t h = int32_t(height * (areaAspect / contentAspect));
            if (flags & kCentre)
                top = PLXPrinterImpl::Sum(top, (int64_t(height) - h) / 2);
            height = h;
        } else {
            const int32_t w = int32_t(width * (contentAspect / areaAspect));
            if (flags & kCentre)
                left = PLXPrinterImpl::Sum(left, (int64_t(width) - w) / 2);
            width = w;
        }
        return RKRect(left, top, PLXPrinterImpl::Sum(left, width), PLXPrinterImpl::Sum(top, height));
    }
    auto ratio = [](int32_t a, int32_t b) {
        const double lo = std::max(1, std::min(a, b)), hi = std::max(1, std::max(a, b));
        return hi / lo;
    };
    int32_t w = PLXPrinterImpl::Pixels(contentWidth * ratio(screenDpiX, dpiX));
    int32_t h = PLXPrinterImpl::Pixels(contentHeight * ratio(screenDpiY, dpiY));
    if (w > width && w > 0) {
        h = int32_t(int64_t(width) * h / w);
        w = width;
    }
    if (h > height && h > 0) {
        w = int32_t(int64_t(height) * w / h);
        h = height;
    }
    if (flags & kCentre) {
        left = PLXPrinterImpl::Sum(left, std::max(0, width / 2 - w / 2));
        top = PLXPrinterImpl::Sum(top, std::max(0, height / 2 - h / 2));
    }
    return RKRect(left, top, PLXPrinterImpl::Sum(left, w), PLXPrinterImpl::Sum(top, h));
}

bool PLXPrinter::SetUp(uint32_t owner, uint32_t flags)
{
    m_owner = owner;
    if (m_dc) {
        RKSysPrinter::DeletePrinterDC(m_dc);
        m_dc = nullptr;
    }
    // No print dialog: the default printer, whichever way the flags ask.
    m_dc = RKSysPrinter::CreateDefaultPrinterDC();
    if (!m_dc) {
        CleanUpJob();
        return false;
    }
    if (!(m_dc->GetDeviceCaps(RKSYS_RASTERCAPS) & RKSYS_RC_STRETCHDIB)) {
        ReleasePrinter();
        return false;
    }
    const uint32_t dialog = m_app ? m_app->ShowPrintingDialog() : 0;
    if (dialog && (flags & (kShowPrinting | kSelection))) {
        // Its right and bottom edges meet the middle of the screen.
        RKSysRect r{0, 0, 0, 0};
        RKSysGetWindowRect(dialog, r);
        const int32_t x = int32_t(float(RKSysGetSystemMetrics(RK_SM_CXSCREEN)) / 2.0f - float(r.right - r.left));
        const int32_t y = int32_t(float(RKSysGetSystemMetrics(RK_SM_CYSCREEN)) / 2.0f - float(r.bottom - r.top));
        RKSysSetWindowPos(dialog, 0, x, y, 0, 0, RK_SWP_NOSIZE | RK_SWP_NOZORDER | RK_SWP_NOREDRAW);
        RKSysShowWindow(dialog, RK_SW_SHOW);
    }
    return true;
}

void PLXPrinter::ReleasePrinter()
{
    if (m_dc)
        RKSysPrinter::DeletePrinterDC(m_dc);
    m_dc = nullptr;
    if (m_app)
        m_app->ClearPrinting();
}

void PLXPrinter::CleanUpJob()
{
    if (m_app)
        m_app->ClosePrintingDialog();
    ReleasePrinter();
}

bool PLXPrinter::StillPrinting()
{
    if (!m_app)
        return false;
    m_app->PumpPrintingDialog();
    return m_app->IsPrinting();
}

int32_t PLXPrinter::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    (void)context;
    auto* printer = dynamic_cast<PLXPrinterAction*>(action);
    if (!printer || printer->GetActionCode() < 900 || printer->GetActionCode() > 902)
        return 0;
    auto* copy = static_cast<PLXPrinterAction*>(printer->Clone());
    // The copy keeps the list's host for the page the action runs on.
    copy->Attach(printer->GetHost());
    m_queue.push_front(copy);
    // Requests that come while a job pumps messages wait for it.
    while (!m_busy && !m_queue.empty())
        ProcessRequest();
    return 1;
}

void PLXPrinter::ProcessRequest()
{
    if (m_queue.empty())
        return;
    m_busy = true;
    PLXPrinterAction* action = m_queue.front();
    m_queue.pop_front();
    struct Done {
        PLXPrinter& printer;
        PLXPrinterAction* action;
        ~Done()
        {
            printer.m_busy = false;
            action->Release();
        }
    } done{*this, action};

    // The source view: the action's view, else the view of the page it runs on.
    PLXView* view = nullptr;
    if (m_app)
        view = dynamic_cast<PLXView*>(
            m_app->FindReceiver(action->GetViewCode(), PLXObjectCode::Zero(), PLXObjectCode::Zero()));
    if (!view && action->GetHost())
        if (auto* instance = dynamic_cast<PLXPageInstance*>(action->GetHost()->GetPageInstance()))
            view = instance->GetView();
    const uint32_t flags = action->GetFlags();
    Request request;
    request.flags = flags;
    request.target = action->GetPrintedObject();
    request.resolution = action->GetResolution();
    for (int i = 0; i < 4; ++i)
        request.margins[i] = action->GetMargins()[i];
    // Rich text, shell printing, snapshots, browser objects and pages
    // that are not shown have no print path here: nothing is printed.
    constexpr uint32_t kOtherKinds = 0x10000000u | 0x08000000u | 0x00800000u | 0x04000000u | 0x00010000u;
    if (flags & kOtherKinds)
        return;
    if (flags & kPage) {
        request.flags &= ~kObject;
        DirectPrint(request, view);
    } else if ((flags & kObject) && request.target.classId != 17) {
        DirectPrint(request, view);
    }
    ReleasePrinter();
}

bool PLXPrinter::DirectPrint(const Request& request, PLXView* view)
{
    if (!m_app || !view)
        return false;

    m_documentName = m_app->GetTranslatedText(kDocumentText);
    if (PLXPublication* publication = m_app->GetPublication()) {
        RKString title;
        bool caption = false;
        publication->GetTitle(title, caption);
        if (!title.IsEmpty())
            m_documentName = title;
    }
    m_app->SetPrinting();
    if (!SetUp(view->GetWindow(), request.flags))
        return false;
    try {
        RKInterfacePtr<IPLXPageGraphicsSession> session = view->GetGraphicsSession();
        if (!session) {
            CleanUpJob();
            return false;
        }
        IPLXObjectGraphicsSession* object = nullptr;
        if (request.flags & kObject) {
            PLXPageInstance* instance = view->GetPageInstance();
            auto* found = instance ? dynamic_cast<PLXActiveGraphicalObject*>(
                                         instance->FindObjectByCode(request.target, true))
                                   : nullptr;
            object = found ? found->GetGraphicsSession() : nullptr;
        }
        RKSysDocInfo info;
        info.lpszDocName = m_documentName.GetText();
        info.fwType = RKSYS_DI_APPBANDING;
        if (RKSysPrinter::StartDoc(m_dc, &info) <= 0) {
            CleanUpJob();
            return false;
        }
        if (RKSysPrinter::StartPage(m_dc) <= 0) {
            RKSysPrinter::AbortDoc(m_dc);
            CleanUpJob();
            return false;
        }
        if (!StillPrinting()) {
            RKSysPrinter::AbortDoc(m_dc);
            CleanUpJob();
            return false;
        }
        const int32_t dpiX = m_dc->GetDeviceCaps(RKSYS_LOGPIXELSX), dpiY = m_dc->GetDeviceCaps(RKSYS_LOGPIXELSY);
        const RKRect area = PrintableArea(dpiX, dpiY, m_dc->GetDeviceCaps(RKSYS_HORZRES),
                                          m_dc->GetDeviceCaps(RKSYS_VERTRES), request.margins);
        int32_t cw = 0, ch = 0;
        if (object) {
            RKRect bounds;
            object->GetGfxBounds(bounds);
            cw = bounds.Width();
            ch = bounds.Height();
        } else {
            const RKPoint size = session->GetPageSize();
            cw = size.x;
            ch = size.y;
        }
        // The screen is the layer's: 96 dots per inch.
        const RKRect place = Place(request.flags, area, cw, ch, 96, 96, dpiX, dpiY);
        const int32_t step = Step(request.resolution, dpiY);
        if (!place.IsEmpty()) {
            if (object)
                session->PrintObject(m_dc, place, step, object, 0x00FFFFFF);
            else
                session->PrintPage(m_dc, place, step);
        }
        if (!StillPrinting()) {
            RKSysPrinter::AbortDoc(m_dc);
            CleanUpJob();
            return false;
        }
        const bool ended = RKSysPrinter::EndPage(m_dc) > 0 && RKSysPrinter::EndDoc(m_dc) > 0;
        if (!ended)
            RKSysPrinter::AbortDoc(m_dc);
        CleanUpJob();
        return ended;
    } catch (...) {
        // A failing page prints nothing; the dialog and the flag go too.
        if (m_dc)
            RKSysPrinter::AbortDoc(m_dc);
        CleanUpJob();
        return false;
    }
}

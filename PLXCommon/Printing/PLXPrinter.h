#pragma once
// The player's printer (object code 0/0/12): a page, or one object of it,
// drawn by the page graphics session straight into the printer inside
// margins given in centimetres, at its on-screen physical size or fitted to
// the paper, at a chosen raster resolution. The job runs while the
// application's print-job flag is set; the "Printing" dialog shows while it
// runs when asked for, and its Cancel ends the job between steps. The
// printer is the layer's default printer: there is no print dialog to
// choose another, so the choice the dialog flags ask for is the default.
#include <cstdint>
#include <deque>

#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXApp;
class PLXPrinterAction;
class PLXView;
class RKSysDC;

class PLXPrinter : public PLXActionReceiver {
public:
    // The printer action's flags this printer reads.
    static constexpr uint32_t kShowPrintDialog = 0x80000000u, kShowPrinting = 0x40000000u,
                              kSelection = 0x20000000u, kObject = 0x02000000u, kPage = 0x01000000u,
                              kCentre = 0x00400000u, kFit = 0x00200000u, kLandscape = 0x00100000u;
    // Translated texts: the document name the spooler gets.
    static constexpr int32_t kDocumentText = 2632;

    struct Request {
        uint32_t flags = kPage;
        PLXObjectCode target;                               // the object with kObject
        float margins[4] = {2.54f, 2.54f, 2.54f, 2.54f}; // left, top, right, bottom, in cm
        int32_t resolution = 2;                             // 0..3: 72, 150, 300, 600 dpi
    };

    explicit PLXPrinter(PLXApp* app);
    ~PLXPrinter() override;

    // Printer actions of codes 900 to 902: a copy is queued at the front
    // and, unless a job runs, the queue is printed newest first; 1 when
    // taken, 0 for anything else.
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    // Prints the newest queued request.
    void ProcessRequest();
    size_t GetQueueLength() const { return m_queue.size(); }

    // The page shown in the view (or one of its objects) straight into the
    // printer; false when nothing was printed (no printer, no session,
    // cancelled, a page or document the printer refused).
    bool DirectPrint(const Request& request, PLXView* view);

    // The printer's context for a job, and the "Printing" dialog placed and
    // shown as the flags ask; false without a printer.
    bool SetUp(uint32_t owner, uint32_t flags);
    // Forgets the printer's context; clears the print-job flag.
    void ReleasePrinter();
    // Closes the dialog, releases the printer, clears the flag.
    void CleanUpJob();
    bool IsBusy() const { return m_busy; }
    RKSysDC* GetPrinterDC() const { return m_dc; }
    const RKString& GetDocumentName() const { return m_documentName; }

    // The printable area of the paper inside the margins (device pixels).
    static RKRect PrintableArea(int32_t dpiX, int32_t dpiY, int32_t horzRes, int32_t vertRes, const float margins[4]);
    // Device pixels per rendered pixel for a resolution setting.
    static int32_t Step(int32_t setting, int32_t dpiY);
    // Where content of the given size goes in the area: fitted or at its
    // physical size (screen against printer resolution), centred or at the
    // area's top left, as the flags say.
    static RKRect Place(uint32_t flags, const RKRect& area, int32_t contentWidth, int32_t contentHeight,
                        int32_t screenDpiX, int32_t screenDpiY, int32_t dpiX, int32_t dpiY);

private:
    // Pumps the dialog; true while the job may go on.
    bool StillPrinting();

    PLXApp* m_app;
    std::deque<PLXPrinterAction*> m_queue; // owned copies
    RKSysDC* m_dc = nullptr;
    uint32_t m_owner = 0;
    RKString m_documentName;
    bool m_busy = false;
};

#pragma once
// The player's printer (object code 0/0/12). A page, or one object of it,
// prints either drawn by the page graphics session straight into the
// printer inside margins given in centimetres at a chosen raster
// resolution, or rendered to a 24-bit picture at screen resolution that is
// stretched onto the paper in bands of one source row; a page that is not
// on screen is rendered in a private hidden view. "All pages" prints every
// page of the publication that way, one a sheet. Text given in the action
// prints as laid-out lines over as many pages as it takes. The job runs
// while the application's print-job flag is set; the "Printing" dialog
// shows while it runs when asked for, and its Cancel ends the job between
// steps.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXApp;
class PLXPage;
class PLXPrinterAction;
class PLXRenderView;
class PLXView;
class RKDIBSurface;
class RKSysDC;
struct RKSysBitmapInfo;

class PLXPrinter : public PLXActionReceiver {
public:
    // The printer action's flags this printer reads.
    static constexpr uint32_t kShowPrintDialog = 0x80000000u, kShowPrinting = 0x40000000u,
                              kSelection = 0x20000000u, kRichFile = 0x10000000u, kRichVariable = 0x08000000u,
                              kShell = 0x04000000u, kObject = 0x02000000u, kPage = 0x01000000u,
                              kText = 0x00800000u, kCentre = 0x00400000u, kFit = 0x00200000u,
                              kLandscape = 0x00100000u, kSnapshots = 0x00010000u;
    // Translated texts: the document name the spooler gets, and the message
    // (with its caption) for a printer that cannot stretch pictures.
    static constexpr int32_t kDocumentText = 2632, kNoStretchText = 2631, kNoStretchCaption = 161;
    // The class id of a web browser object: it prints itself.
    static constexpr int32_t kBrowserClass = 17;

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

    // The page shown in the view (or one of its objects), or a page that is
    // not shown, straight into the printer; false when nothing was printed
    // (no printer, no session, cancelled, a page or document the printer
    // refused).
    bool DirectPrint(const Request& request, PLXView* view, PLXPage* page = nullptr);

    // The printer's context for a job, the page to print rendered when one
    // is given, and the "Printing" dialog placed and shown as the flags
    // ask; false without a printer or when the reader cancels the choice.
    bool SetUp(uint32_t owner, uint32_t flags, PLXPage* page = nullptr);
    // The set-up job: the rendered picture on one sheet, or every page of
    // the publication when the reader chose all pages.
    bool PrintJob();
    bool PrintAllPages();
    // The rendered picture at its physical size (screen against printer
    // resolution), shrunk into the paper keeping its proportions, centred.
    bool PrintBitmapPage();
    // Each row of the picture stretched onto its band of the destination
    // (band edges in single precision); false when a row does not draw.
    static bool StretchBands(RKSysDC* dc, const void* bits, RKSysBitmapInfo* header, int32_t x, int32_t y,
                             int32_t width, int32_t height, uint32_t rop);
    // Band edge k of rows onto height device pixels.
    static int32_t BandEdge(int32_t k, int32_t rows, int32_t height);
    // The bitmap's size on the paper: the ratio of the larger resolution to
    // the smaller per axis, then shrunk to the paper.
    static RKRect BitmapPlace(int32_t width, int32_t height, int32_t screenX, int32_t screenY, int32_t dpiX,
                              int32_t dpiY, int32_t horzRes, int32_t vertRes);
    // RTF (else plain text) laid out at the printer's resolution and drawn
    // page by page inside the margins; false when nothing printed or a page
    // made no progress.
    bool PrintText(const std::string& bytes);
    // The text's rectangle on the paper, in device pixels, from the physical
    // page and its offsets.
    static RKRect RichTextArea(int32_t dpiX, int32_t dpiY, int32_t physicalWidth, int32_t physicalHeight,
                               int32_t offsetX, int32_t offsetY);
    // Rich text from a file, a script variable or the action itself, after
    // a successful set-up; always closes the dialog and clears the flag.
    bool PrintRichText(const PLXPrinterAction& action);
    // The publication's snapshot images, one, two or four a sheet; false
    // without any or when the job does not end.
    bool PrintSnapshots(const PLXPrinterAction& action);
    // The cells of a sheet for one, two or four images (gaps between).
    static std::vector<RKRect> SnapshotCells(const RKRect& area, int32_t perSheet, int32_t gapX, int32_t gapY);
    // A picture fitted into a cell, centred along the spare direction.
    static RKRect FitInCell(const RKRect& cell, int32_t width, int32_t height);
    // The action's file: in the temporary folder, beside the publication (its
    // name alone), or as named when it has a folder of its own.
    bool ResolvePrintFile(const PLXPrinterAction& action, RKString& path) const;

    // Forgets the printer's context; clears the print-job flag.
    void ReleasePrinter();
    // Closes the dialog, releases the printer and the private view, drops
    // the picture, clears the flag.
    void CleanUpJob();
    // The private view, made for the page to print.
    void CreateRenderView();
    void ReleaseRenderView();
    void ReleaseBitmap();
    // The picture of the private view's page, of a view's page, or of one
    // object of a view's page.
    void RenderPageInstance();
    void RenderView(PLXView* view);
    void RenderObject(PLXView* view, const PLXObjectCode& code);

    bool IsBusy() const { return m_busy; }
    bool IsPrintAll() const { return m_printAll; }
    RKSysDC* GetPrinterDC() const { return m_dc; }
    const RKString& GetDocumentName() const { return m_documentName; }
    RKDIBSurface* GetBitmap() const { return m_bitmap.Get(); }
    PLXRenderView* GetRenderView() const { return m_renderView.get(); }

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
    // The document aborted and the job cleaned up; false.
    bool AbortJob();
    void SetDocumentName(bool withTitle);
    // Draws the session's page (or one object) into a new picture.
    void RenderInto(PLXView* view, const PLXObjectCode* object);

    PLXApp* m_app;
    std::deque<PLXPrinterAction*> m_queue; // owned copies
    RKSysDC* m_dc = nullptr;
    uint32_t m_owner = 0;
    RKString m_documentName;
    bool m_busy = false;
    bool m_printAll = false;
    PLXPage* m_page = nullptr;           // the page to print, not owned
    PLXView* m_resolutionView = nullptr; // the view the picture's resolution is of
    std::unique_ptr<PLXRenderView> m_renderView;
    RKInterfacePtr<RKDIBSurface> m_bitmap;
    RKRect m_bitmapRect;
};

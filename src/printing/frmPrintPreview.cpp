/*
 * Records the current document into PreviewPage surfaces, one for each sheet, and shows one of
 * them at a time inside a scrolled grey frame. DoPrintPreview runs the document's drawing routine
 * on the first page, and NewPage supplies the further ones through the PreviewPages pointer that
 * the window registers while it lives. Zoom changes gZoom, records the document again and then has
 * RecalcSizes refit the scroll bars. CurPage and LastPage are zero-based indexes into PagePrev,
 * which keeps surplus pages for reuse. Printing goes through PrintDispatcher and not through the
 * recorded pages.
 */
#include "printing/frmPrintPreview.h"

#include "core/BusyGuard.h"
#include "core/model/modGlobals.h"
#include "core/printing/Documents.h"
#include "core/printing/PainterSurface.h"
#include "gui/Twips.h"
#include "gui/WindowRegistry.h"
#include "printing/PrintDispatcher.h"
#include "printing/PrinterSurface.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
// Both scroll bars are this thick, and stand this far in from the viewport's edges.
constexpr int kScrollBarTwips = 315;

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

// The old key codes of the arrow keys; 0 for any other key.
int arrowCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left:
        return kKeyLeft;
    case Qt::Key_Up:
        return kKeyUp;
    case Qt::Key_Right:
        return kKeyRight;
    case Qt::Key_Down:
        return kKeyDown;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------- page box

PreviewPage::PreviewPage(QWidget *parent) : QWidget(parent), m_surface(::fontMetrics())
{
    setFocusPolicy(Qt::StrongFocus);
    // The image covers the whole widget, so Qt need not erase the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void PreviewPage::setPageSize(double widthTwips, double heightTwips, QPointF originTwips)
{
    // A new size is noticed by paintEvent, but a moved origin leaves the size as it was, so the
    // stale image must be dropped here.
    if (originTwips != m_origin)
        m_image = QImage();
    m_origin = originTwips;
    // At least one pixel each way, so that the widget's size differs from that of an empty image
    // and paintEvent renders it.
    resize(std::max(1, roundEven(widthTwips / Twips::kPerPixel)),
           std::max(1, roundEven(heightTwips / Twips::kPerPixel)));
}

QImage PreviewPage::render() const
{
    // The resolution is fixed instead of taken from the display, because fonts sized in points
    // scale with it: 3780 dots per metre times 0.0254 is about 96 dots per inch.
    QImage image(size(), QImage::Format_RGB32);
    // A surface unit is a twip of the screen.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    // A new QImage starts with undefined pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The page shows where the printer puts the drawing.
    painter.translate(m_origin / Twips::kPerPixel);
    paintOps(painter, m_surface.ops(), 1.0 / Twips::kPerPixel);
    return image;
}

void PreviewPage::invalidate()
{
    m_image = QImage();
    update();
}

void PreviewPage::paintEvent(QPaintEvent *)
{
    // Rendering waits until the page is painted, so hidden pages cost no drawing. The size test
    // also catches an image cleared by invalidate, which measures 0 by 0.
    if (m_image.size() != size())
        m_image = render();
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

// ---------------------------------------------------------------- window

frmPrintPreview::frmPrintPreview(PrintDispatcher &printing, QWidget *parent) : QDialog(parent), m_printing(printing)
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setModal(true);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const struct
    {
        const char *caption;
        const char *key;
        QStyle::StandardPixmap icon;
    } buttons[] = {{"Print", "Print", QStyle::SP_DialogSaveButton}, {"Zoom In", "ZoomIn", QStyle::SP_ArrowUp},
                   {"Zoom Out", "ZoomOut", QStyle::SP_ArrowDown},   {"Prev", "Prev", QStyle::SP_ArrowLeft},
                   {"Next", "Next", QStyle::SP_ArrowRight},         {"OK", "OK", QStyle::SP_DialogOkButton}};
    for (const auto &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *action = Toolbar1->addAction(style()->standardIcon(b.icon), QString::fromLatin1(b.caption));
        // button() finds the action by this name, and toolbarClick compares the same key.
        action->setObjectName(key);
        action->setData(key);
        connect(action, &QAction::triggered, this, [this, key] { toolbarClick(key); });
    }
    layout->addWidget(Toolbar1);

    OuterFrame = new QFrame(this);
    OuterFrame->setObjectName(QStringLiteral("OuterFrame"));
    OuterFrame->setFocusPolicy(Qt::StrongFocus);
    OuterFrame->setAutoFillBackground(true);
    QPalette grey = OuterFrame->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    OuterFrame->setPalette(grey);
    OuterFrame->installEventFilter(this);
    layout->addWidget(OuterFrame, 1);

    HScroll1 = new QScrollBar(Qt::Horizontal, OuterFrame);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    VScroll1 = new QScrollBar(Qt::Vertical, OuterFrame);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    PatchPict = new QWidget(OuterFrame);
    PatchPict->setObjectName(QStringLiteral("PatchPict"));
    PatchPict->setAutoFillBackground(true);
    QPalette patch = PatchPict->palette();
    patch.setColor(QPalette::Window, palette().color(QPalette::Button));
    PatchPict->setPalette(patch);
    for (QScrollBar *bar : {HScroll1, VScroll1}) {
        bar->installEventFilter(this);
        // RecalcSizes changes the ranges with InRecalc set, which can shift a value; it places the
        // page itself once both ranges are final.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int v) {
            if (!InRecalc)
                scrolled(bar, v);
        });
        connect(bar, &QScrollBar::sliderMoved, this, [this, bar](int v) { scrolled(bar, v); });
    }

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    statusPanel = new QLabel(StatusBar1);
    statusPanel->setObjectName(QStringLiteral("Panel1"));
    StatusBar1->addWidget(statusPanel, 1);
    layout->addWidget(StatusBar1);

    auto *first = new PreviewPage(OuterFrame);
    first->setObjectName(QStringLiteral("PagePrev_0"));
    first->installEventFilter(this);
    PagePrev.push_back(first);
    m_previousPages = previewPages();
    // Must come before DoPrintPreview below, since the drawing routine gets its further pages
    // through this pointer. The destructor puts the earlier one back.
    setPreviewPages(this);

    // Opening.
    Loading = true;
    CurPage = 0;
    const QRect area = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // The window is 660 by 770 pixels or a share of the available area, whichever is less: on an
    // area of 1366 by 750 it becomes 660 wide and 735 high (750 times 0.98).
    const int width = std::min(660 * Twips::kPerPixel, roundEven(area.width() * Twips::kPerPixel * 0.96));
    const int height = std::min(770 * Twips::kPerPixel, roundEven(area.height() * Twips::kPerPixel * 0.98));
    move(area.left() + 8, area.top() + 4);
    resize(Twips::px(width), Twips::px(height));
    for (QScrollBar *bar : {HScroll1, VScroll1}) {
        bar->setSingleStep(300);
        // A bar's value is the page's position negated, in twips, so -150 leaves a strip of 150
        // twips of grey before the page.
        bar->setMinimum(-150);
        bar->setMaximum(std::max(bar->maximum(), -150));
        bar->setValue(-150);
    }
    first->move(Twips::px(150), Twips::px(150));
    gZoom = 0.75f;
    // Until this point layoutViewport returns at once, so a resize cannot lay out a window that is
    // still being set up.
    Loading = false;
    DoPrintPreview();
    first->show();
    // The page takes the arrow keys from the start.
    first->setFocus();
    // The dialog is not shown yet, so the layout is run by hand to give OuterFrame its size before
    // layoutViewport reads it.
    layout->activate();
    layoutViewport();
}

frmPrintPreview::~frmPrintPreview()
{
    // If another preview has registered itself since, its registration stays.
    if (previewPages() == this)
        setPreviewPages(m_previousPages);
}

void frmPrintPreview::showPreview(PrintDispatcher &printing)
{
    frmPrintPreview preview(printing, WindowRegistry::mainWindow());
    // The preview waits for the user: a session end closes it as its close box would.
    const UserWait waiting([&preview] { preview.close(); });
    preview.exec();
}

QAction *frmPrintPreview::button(const QString &key) const
{
    // Null for an unknown key. UpdatePageInfo uses the result unchecked, so its keys must match
    // the button table in the constructor.
    return Toolbar1->findChild<QAction *>(key);
}

void frmPrintPreview::sizePage(PreviewPage *page)
{
    // The margins come in inches and become twips at the current zoom: a quarter inch at zoom 0.75
    // gives 0.25 * 1440 * 0.75 = 270 twips.
    const QMarginsF margins = m_printing.printer().printableMargins();
    page->setPageSize(m_printing.printer().Width() * gZoom, m_printing.printer().Height() * gZoom,
                      QPointF(margins.left(), margins.top()) * 1440.0 * gZoom);
}

void frmPrintPreview::DoPrintPreview()
{
    try {
        // The orientation comes first because sizePage reads the printer's width and height.
        // LastPage restarts at 0 so that NewPage counts up from the first page again.
        SetOrientation(m_printing.printer(), pageOrientation(gDocumentKind));
        LastPage = 0;
        sizePage(PagePrev[0]);
        gPreviewMode = true;
        if (const DocumentRoutine routine = documentRoutine(gDocumentKind)) {
            PrintSurface *surface = &PagePrev[0]->surface();
            routine(surface);
        }
    } catch (const std::exception &e) {
        PrintDispatcher::reportFailure(QStringLiteral("frmPrintPreview"), e);
    }
    // This part runs after a reported failure too, so the window stays consistent with the pages
    // it has.
    for (PreviewPage *page : PagePrev)
        page->invalidate();
    // A run may give fewer pages than the one before; the page shown is then pulled back to the
    // last one, and surplus pages stay hidden in PagePrev.
    CurPage = std::min(CurPage, LastPage);
    for (size_t i = 0; i < PagePrev.size(); ++i)
        PagePrev[i]->setVisible(int(i) == CurPage);
    UpdatePageInfo();
}

PrintSurface *frmPrintPreview::NewPage()
{
    // The reference stays valid when push_back below reallocates PagePrev: the vector holds
    // pointers, and the surface lives in the page widget.
    const PrintSurface &previous = PagePrev[size_t(LastPage)]->surface();
    ++LastPage;
    if (size_t(LastPage) >= PagePrev.size()) {
        auto *page = new PreviewPage(OuterFrame);
        page->setObjectName(QStringLiteral("PagePrev_%1").arg(LastPage));
        page->installEventFilter(this);
        PagePrev.push_back(page);
    }
    PreviewPage *page = PagePrev[size_t(LastPage)];
    // The order matters: a reused page is cleared, then takes over the drawing state of the page
    // before it, and only then is its position set to the top left corner, whatever the copy
    // brought along.
    page->surface().Cls();
    page->surface().copyStateFrom(previous);
    page->surface().setCurrentX(0);
    page->surface().setCurrentY(0);
    sizePage(page);
    return &page->surface();
}

void frmPrintPreview::layoutViewport()
{
    if (Loading)
        return;
    const int extent = Twips::px(kScrollBarTwips);
    const int w = OuterFrame->width();
    const int h = OuterFrame->height();
    VScroll1->setGeometry(w - extent, 0, extent, std::max(0, h - extent));
    HScroll1->setGeometry(0, h - extent, std::max(0, w - extent), extent);
    PatchPict->setGeometry(w - extent, h - extent, extent, extent);
    // Pages are siblings of the bars, and a page created later is stacked above them, so the bars
    // are raised again to keep the page scrolling beneath.
    for (QWidget *bar : {static_cast<QWidget *>(VScroll1), static_cast<QWidget *>(HScroll1), PatchPict})
        bar->raise();
    RecalcSizes();
}

void frmPrintPreview::RecalcSizes()
{
    PreviewPage *page = current();
    const double pageHeight = Twips::twips(page->height());
    const double pageWidth = Twips::twips(page->width());
    const double frameHeight = Twips::twips(OuterFrame->height());
    const double frameWidth = Twips::twips(OuterFrame->width());
    bool barHidden = false;

    // The part of the page, in twips, that the frame cannot show above the horizontal bar. A page
    // of 12000 in a frame of 9000 with a bar of 315 gives 3315 and a maximum of 3465; scrolled
    // there, the page ends 150 twips above the bar.
    int v = roundEven(pageHeight - frameHeight + Twips::twips(HScroll1->height()));
    // A page that fits with more than 100 twips to spare is set 50 twips from the top and needs no
    // bar.
    if (v < -100) {
        page->move(page->x(), Twips::px(50));
        VScroll1->hide();
        barHidden = true;
    } else {
        VScroll1->show();
    }
    InRecalc = true;
    if (v < 1)
        v = 1;
    VScroll1->setMaximum(v + 150);
    VScroll1->setPageStep(v < frameHeight ? v : roundEven(frameHeight));
    // The extra 230 twips bring the bar in before the page quite fills the width: a page of 9000
    // in a frame of 9500 with a bar of 315 gives 45, so the bar shows, with a maximum of 195.
    const int h = roundEven(pageWidth - frameWidth + Twips::twips(VScroll1->width()) + 230);
    HScroll1->setMaximum(h + 150);
    if (h < 1) {
        page->move(Twips::px(50), page->y());
        HScroll1->setPageStep(1);
        HScroll1->hide();
        barHidden = true;
    } else {
        HScroll1->setPageStep(h < frameWidth ? h : roundEven(frameWidth));
        HScroll1->show();
    }
    InRecalc = false;
    // The patch fills the corner between the two bars, so it shows only when both do.
    PatchPict->setVisible(!barHidden);
    // A range that shrank moved the bar's position: the page follows it.
    if (!VScroll1->isHidden())
        scrolled(VScroll1, VScroll1->value());
    // isHidden asks only about the bar itself; isVisible would also be false while the dialog is
    // not shown yet, as when the constructor gets here.
    if (!HScroll1->isHidden())
        scrolled(HScroll1, HScroll1->value());
}

// The page moves against the bar: value 300 puts its edge 300 twips outside the frame, and the
// other coordinate is kept.
void frmPrintPreview::scrolled(QScrollBar *bar, int value)
{
    PreviewPage *page = current();
    if (bar == HScroll1)
        page->move(Twips::px(-value), page->y());
    else
        page->move(page->x(), Twips::px(-value));
}

// Only the bar's value is set here; its valueChanged signal moves the page. Steps are cut at the
// ends of the range: from 3300 with a maximum of 3465, Down goes to 3465.
void frmPrintPreview::ScrollByKey(int keyCode)
{
    switch (keyCode) {
    case kKeyDown:
        VScroll1->setValue(std::min(VScroll1->value() + 300, VScroll1->maximum()));
        break;
    case kKeyUp:
        VScroll1->setValue(std::max(VScroll1->value() - 300, VScroll1->minimum()));
        break;
    case kKeyRight:
        HScroll1->setValue(std::min(HScroll1->value() + 300, HScroll1->maximum()));
        break;
    case kKeyLeft:
        HScroll1->setValue(std::max(HScroll1->value() - 300, HScroll1->minimum()));
        break;
    default:
        break;
    }
}

// Direction 1 goes forward and any other value back; a step past either end does nothing.
void frmPrintPreview::MovePage(int direction)
{
    const int next = direction == 1 ? CurPage + 1 : CurPage - 1;
    if (next > LastPage || next < 0)
        return;
    PreviewPage *old = current();
    // Asked before the old page is hidden, because Qt takes the focus away from a widget that
    // hides.
    const bool hadFocus = focusWidget() == old;
    CurPage = next;
    PreviewPage *page = current();
    // Pages have one size at a given zoom, so with the old position taken over the scroll bars
    // stay right without RecalcSizes.
    page->move(old->pos());
    old->hide();
    sizePage(page);
    page->show();
    if (hadFocus)
        page->setFocus();
    // Raising the page puts it above the bars too, so they are raised after it.
    page->raise();
    for (QWidget *w : {static_cast<QWidget *>(VScroll1), static_cast<QWidget *>(HScroll1), PatchPict})
        w->raise();
    UpdatePageInfo();
}

void frmPrintPreview::UpdatePageInfo()
{
    button(QStringLiteral("Prev"))->setEnabled(CurPage > 0);
    button(QStringLiteral("Next"))->setEnabled(CurPage < LastPage);
    // The indexes count from zero: CurPage 0 with LastPage 2 reads "Page: 1 of 3".
    statusPanel->setText(QStringLiteral("Page: %1 of %2").arg(CurPage + 1).arg(LastPage + 1));
}

// Direction 0 zooms in and any other value out, by quarters from 0.25 to 2. Quarters are exact in
// a float, so the limits are met exactly: five steps lead from 0.75 to 2.0.
void frmPrintPreview::Zoom(int direction)
{
    const BusyGuard busy;
    if (direction == 0) {
        if (gZoom >= 2.0f)
            return;
        gZoom = std::min(gZoom + 0.25f, 2.0f);
    } else {
        if (gZoom <= 0.25f)
            return;
        gZoom = gZoom - 0.25f;
    }
    DoPrintPreview();
    // DoPrintPreview has resized the pages, so the bar ranges are worked out after it.
    RecalcSizes();
}

void frmPrintPreview::PrintFromPreview()
{
    const BusyGuard busy;
    if (gPrintPatientCover && isExerciseSheets(gDocumentKind)) {
        // The kind is switched for the cover sheet's call only and put back before the early
        // return, because the second call and the preview itself work from gDocumentKind.
        const DocumentKind kind = gDocumentKind;
        gDocumentKind = DocumentKind::CoverSheet;
        const bool printed = m_printing.PrintDocument();
        gDocumentKind = kind;
        // A cancelled or failed cover sheet stops the whole job.
        if (!printed)
            return;
    }
    m_printing.PrintDocument();
    // A cover sheet leaves its job open for the sheets after it. When it is the previewed document
    // itself nothing follows, so the job is ended here.
    if (gDocumentKind == DocumentKind::CoverSheet && m_printing.jobOpen())
        m_printing.endJob();
}

void frmPrintPreview::ClosePreview()
{
    done(QDialog::Accepted);
}

void frmPrintPreview::toolbarClick(const QString &key)
{
    if (key == QLatin1String("Print"))
        PrintFromPreview();
    else if (key == QLatin1String("ZoomIn"))
        Zoom(0);
    else if (key == QLatin1String("ZoomOut"))
        Zoom(1);
    else if (key == QLatin1String("Prev"))
        MovePage(0);
    else if (key == QLatin1String("Next"))
        MovePage(1);
    else if (key == QLatin1String("OK"))
        ClosePreview();
}

bool frmPrintPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == OuterFrame && event->type() == QEvent::Resize) {
        layoutViewport();
        // The frame still gets its own resize event.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Taken here so that Escape ends the dialog as OK does, with Accepted, instead of through
    // QDialog's reject.
    if (key->key() == Qt::Key_Escape) {
        ClosePreview();
        return true;
    }
    // The page box scrolls by the arrow keys; the viewport and the bars only close on Escape.
    const bool isPage = std::find(PagePrev.begin(), PagePrev.end(), watched) != PagePrev.end();
    if (isPage && arrowCode(key->key())) {
        ScrollByKey(arrowCode(key->key()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#pragma once

// The print preview: document gDocumentKind page by page at an adjustable zoom, drawn
// by the same routines as on paper, with printing from the window. Modal; created when
// shown and discarded when closed.

#include "core/printing/PrinterModule.h"
#include "core/printing/RecordingSurface.h"

#include <QDialog>
#include <QImage>
#include <QPointF>

#include <vector>

class PrintDispatcher;
class QAction;
class QFrame;
class QLabel;
class QScrollBar;
class QStatusBar;
class QToolBar;

// One page box: it keeps the page's drawing and paints it when it is shown.
class PreviewPage : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPage(QWidget *parent);
    RecordingSurface &surface() { return m_surface; }
    // Size in twips of the screen, and where the printer's printable area starts on it.
    void setPageSize(double widthTwips, double heightTwips, QPointF originTwips);
    // The page as the screen shows it.
    QImage render() const;
    // After the document drew again.
    void invalidate();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RecordingSurface m_surface;
    QImage m_image;
    QPointF m_origin;
};

class frmPrintPreview : public QDialog, public PreviewPages
{
    Q_OBJECT
public:
    explicit frmPrintPreview(PrintDispatcher &printing, QWidget *parent = nullptr);
    ~frmPrintPreview() override;

    // Shows the preview of gDocumentKind modally.
    static void showPreview(PrintDispatcher &printing);

    // Public operations, in their order.
    void DoPrintPreview();
    void RecalcSizes();
    void ScrollByKey(int keyCode);
    PrintSurface *NewPage() override;

    void MovePage(int direction);
    void UpdatePageInfo();
    void Zoom(int direction);
    void PrintFromPreview();
    void ClosePreview();

    QToolBar *Toolbar1 = nullptr;
    QFrame *OuterFrame = nullptr;
    std::vector<PreviewPage *> PagePrev;
    QScrollBar *HScroll1 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QWidget *PatchPict = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *statusPanel = nullptr;
    QAction *button(const QString &key) const;

    int CurPage = 0;
    int LastPage = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toolbarClick(const QString &key);
    void layoutViewport();
    void sizePage(PreviewPage *page);
    void scrolled(QScrollBar *bar, int value);
    PreviewPage *current() const { return PagePrev[size_t(CurPage)]; }

    PrintDispatcher &m_printing;
    PreviewPages *m_previousPages = nullptr;
    bool Loading = true;
    bool InRecalc = false;
};

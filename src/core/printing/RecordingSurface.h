#pragma once

// A print surface that keeps what is drawn: one list of drawing operations per page,
// with the page's orientation. Tests read it with fixed text widths; the preview keeps
// its pages in it and paints them when they are shown.

#include "core/printing/PrintSurface.h"

#include <QStringList>

// Fixed metrics for tests: a text is 10 units per character per point wide, a line 23
// units per point high (10 points: 230), the baseline 18 units per point down.
const TextMetrics &fixedMetrics();

class RecordingSurface : public PrintSurface
{
public:
    struct Page
    {
        ::Orientation orientation = ::Orientation::Portrait;
        std::vector<DrawOp> ops;
    };

    explicit RecordingSurface(const TextMetrics &metrics = fixedMetrics()) : PrintSurface(metrics) {}

    const std::vector<Page> &pages() const { return m_pages; }
    // The operations of the page being drawn (or of the last one).
    const std::vector<DrawOp> &ops() const;
    bool jobOpen() const { return m_jobOpen; }
    void clearPages();

    // One readable row per operation: "T x,y Arial 12b text", "L x1,y1 x2,y2",
    // "B ..." (outline), "F ... #rrggbb" (filled), "P ... file".
    QStringList rows(int page) const;
    static QString row(const DrawOp &op);

    void Cls() override;
    void NewPage() override;
    void EndDoc() override;

protected:
    void draw(const DrawOp &op) override;

private:
    std::vector<Page> m_pages;
    bool m_pageOpen = false;
    bool m_jobOpen = false;
};

/*
 * Records drawing operations page by page and turns them into text rows. A page is opened by the
 * first drawing, not by NewPage or EndDoc, which merely close the current one; repeated calls
 * therefore add no empty pages. Recorded pages stay after the job ends, until clearPages.
 */
#include "core/printing/RecordingSurface.h"

#include <QFileInfo>

namespace {

class FixedMetrics : public TextMetrics
{
public:
    double width(const QString &, double size, bool, const QString &text) const override
    {
        // Font name and weight do not count: "Abc" at 10 points is 300 wide in any font.
        return text.size() * size * 10.0;
    }
    double height(const QString &, double size, bool) const override { return size * 23.0; }
    double ascent(const QString &, double size, bool) const override { return size * 18.0; }
};

QString num(double v)
{
    // Ten significant digits hide floating-point noise: 0.1 + 0.2 reads 0.3.
    return QString::number(v, 'g', 10);
}

} // namespace

const TextMetrics &fixedMetrics()
{
    static const FixedMetrics metrics;
    return metrics;
}

const std::vector<DrawOp> &RecordingSurface::ops() const
{
    // Stands in while there are no pages, so a reference can still be returned.
    static const std::vector<DrawOp> none;
    return m_pages.empty() ? none : m_pages.back().ops;
}

void RecordingSurface::clearPages()
{
    m_pages.clear();
    m_pageOpen = false;
}

QString RecordingSurface::row(const DrawOp &op)
{
    const QString from = num(op.x1) + QLatin1Char(',') + num(op.y1);
    const QString to = num(op.x2) + QLatin1Char(',') + num(op.y2);
    switch (op.kind) {
    case DrawOp::Text:
        // One arg() call fills all places in a single pass, so a "%1" within the printed text is
        // left as it is.
        return QStringLiteral("T %1 %2 %3%4 %5")
            .arg(from, op.font, num(op.size), op.bold ? QStringLiteral("b") : QString(), op.text);
    case DrawOp::Line:
        return QStringLiteral("L %1 %2").arg(from, to);
    case DrawOp::Box:
        return QStringLiteral("B %1 %2").arg(from, to);
    case DrawOp::Fill:
        return QStringLiteral("F %1 %2 %3").arg(from, to, QColor(op.color).name());
    case DrawOp::Picture:
        return QStringLiteral("P %1 %2 %3").arg(from, to, QFileInfo(op.text).fileName());
    }
    return {};
}

QStringList RecordingSurface::rows(int page) const
{
    QStringList out;
    if (page < 0 || page >= int(m_pages.size()))
        return out;
    for (const DrawOp &op : m_pages[size_t(page)].ops)
        out << row(op);
    return out;
}

void RecordingSurface::draw(const DrawOp &op)
{
    if (!m_pageOpen) {
        // The orientation is fixed as the page opens; a later change counts from the next page.
        m_pages.push_back(Page{m_orientation, {}});
        m_pageOpen = true;
        m_jobOpen = true;
    }
    m_pages.back().ops.push_back(op);
}

void RecordingSurface::Cls()
{
    if (m_pageOpen)
        m_pages.back().ops.clear();
    PrintSurface::Cls();
}

void RecordingSurface::NewPage()
{
    m_pageOpen = false;
    PrintSurface::NewPage();
}

void RecordingSurface::EndDoc()
{
    // Drawing after this opens a new page behind the existing ones and marks a job as open again.
    m_pageOpen = false;
    m_jobOpen = false;
    PrintSurface::EndDoc();
}

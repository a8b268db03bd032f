/*
 * Makes the program's print fonts and measures text with them. A measuring call builds a key from
 * name, size and weight, looks up the cached metrics and on a miss asks for the font, which is
 * itself cached and triggers the symbol font's registration. Both caches live until the
 * application ends, when a post routine empties them.
 */
#include "core/printing/PrintFonts.h"
#include "core/printing/PrintSurface.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>

#include <memory>

namespace {
QHash<QString, QFont> &madeFonts()
{
    static QHash<QString, QFont> fonts;
    return fonts;
}

// The key a font and its measures are kept under: name, size and weight.
QString fontKey(const QString &name, double points, bool bold)
{
    // Arial, 12 points, bold gives "Arial/12b"; sizes are told apart by six significant digits.
    return name + QLatin1Char('/') + QString::number(points) + (bold ? QLatin1String("b") : QLatin1String(""));
}
} // namespace

namespace PrintFonts {

void ensureRegistered()
{
    static bool done = false;
    // Without a GUI application the flag stays unset, so a later call tries again; once one
    // exists, the search runs a single time, whether or not a file is found.
    if (done || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    done = true;
    if (QFontDatabase::families().contains(QStringLiteral("Wingdings")))
        return;
    for (const char *path : {"/usr/share/wine/fonts/wingding.ttf", "/usr/share/fonts/truetype/wine/wingding.ttf"})
        if (QFile::exists(QString::fromLatin1(path))
            && QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0)
            return;
}

QFont font(const QString &name, double points, bool bold)
{
    QHash<QString, QFont> &made = madeFonts();
    const QString key = fontKey(name, points, bold);
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    ensureRegistered();
    const bool symbol = name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
    QFont f(name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Liberation Sans") : name);
    f.setPointSizeF(points > 0 ? points : 1.0);
    f.setBold(bold);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without merging, Qt does not take a missing symbol from some other font.
    f.setStyleStrategy(symbol ? QFont::StyleStrategy(QFont::NoFontMerging | QFont::ForceOutline) : QFont::ForceOutline);
    made.insert(key, f);
    return f;
}

} // namespace PrintFonts

namespace {

// Measures at 1440 dots per inch: one device pixel is one twip.
class FontTextMetrics : public TextMetrics
{
public:
    FontTextMetrics() : m_device(1, 1, QImage::Format_ARGB32)
    {
        // 1440 dots per inch / 0.0254 m is about 56693 dots per metre, so a 10 point font measures
        // as 200 pixels. The image is there only to carry this resolution.
        m_device.setDotsPerMeterX(56693);
        m_device.setDotsPerMeterY(56693);
        // Fonts go before the application does.
        qAddPostRoutine([] {
            static_cast<const FontTextMetrics &>(fontMetrics()).m_cache.clear();
            madeFonts().clear();
        });
    }
    double width(const QString &font, double size, bool bold, const QString &text) const override
    {
        return metrics(font, size, bold).horizontalAdvance(text);
    }
    double height(const QString &font, double size, bool bold) const override
    {
        return metrics(font, size, bold).lineSpacing();
    }
    double ascent(const QString &font, double size, bool bold) const override
    {
        return metrics(font, size, bold).ascent();
    }

private:
    const QFontMetricsF &metrics(const QString &font, double size, bool bold) const
    {
        const QString key = fontKey(font, size, bold);
        auto it = m_cache.find(key);
        // The metrics sit behind a pointer, so the returned reference stays valid when the hash
        // grows and moves its entries; clearing the cache ends it.
        if (it == m_cache.end())
            it = m_cache.insert(key, std::make_shared<QFontMetricsF>(PrintFonts::font(font, size, bold), &m_device));
        return **it;
    }
    QImage m_device;
    mutable QHash<QString, std::shared_ptr<QFontMetricsF>> m_cache;
};

} // namespace

const TextMetrics &fontMetrics()
{
    static const FontTextMetrics metrics;
    return metrics;
}

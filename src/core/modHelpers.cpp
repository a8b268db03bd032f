#include "core/modHelpers.h"

#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "core/Shell.h"
#include "core/modGlobals.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

QString NullToStr(const db::Value &value)
{
    if (value.isNull())
        return {};
    if (value.isDate())
        return GeneralDate(value.toDate());
    return value.toText();
}

qint16 NullToInt(const db::Value &value)
{
    if (value.isNull())
        return 0;
    double number = 0;
    if (value.isInteger() || value.isReal() || value.isCurrency()) {
        number = value.toDouble();
    } else {
        static const QRegularExpression lead(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
        const auto m = lead.match(value.toText());
        number = m.hasMatch() ? m.captured(1).toDouble() : 0.0;
    }
    const double rounded = std::nearbyint(number);
    if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return qint16(rounded);
}

QDateTime DefaultDate()
{
    return QDateTime(QDate(1990, 1, 1), QTime(0, 0));
}

namespace {

// A date typed in the locale's short format, with a four-digit year or a two-digit one
// read in the window 1950 to 2049.
QDate readShortDate(const QString &text)
{
    const QLocale loc;
    const QString format = loc.dateFormat(QLocale::ShortFormat);
    QString twoDigits = format, fourDigits = format;
    if (format.contains(QLatin1String("yyyy")))
        twoDigits.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    else
        fourDigits.replace(QLatin1String("yy"), QLatin1String("yyyy"));

    // A year of exactly two digits at the end takes the window; any other text is read
    // with the four-digit form, so "2026" never reads as 20 or 1926.
    static const QRegularExpression twoDigitYear(QStringLiteral("^[^0-9]*(?:[0-9]+[^0-9]+){2}[0-9]{2}$"));
    if (twoDigitYear.match(text).hasMatch()) {
        const QDate probe = loc.toDate(text, twoDigits);
        if (probe.isValid()) {
            const int yy = probe.year() % 100;
            return QDate(yy < 50 ? 2000 + yy : 1900 + yy, probe.month(), probe.day());
        }
        // The locale's parse takes the 1900s and so refuses 29 February 00; spell the year out.
        const QStringList parts = text.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts);
        if (parts.size() == 3) {
            const int yy = parts.at(2).toInt();
            QString expanded = text;
            expanded.chop(2);
            expanded += QString::number(yy < 50 ? 2000 + yy : 1900 + yy);
            return loc.toDate(expanded, fourDigits);
        }
        return {};
    }
    return loc.toDate(text, fourDigits);
}

QTime readTime(const QString &text)
{
    const QLocale loc;
    QStringList formats;
    for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        QString f = loc.timeFormat(type);
        f.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
        formats << f.trimmed();
    }
    formats << QStringLiteral("H:mm:ss") << QStringLiteral("H:mm");
    for (const QString &f : std::as_const(formats)) {
        const QTime t = loc.toTime(text, f);
        if (t.isValid())
            return t;
    }
    return {};
}

} // namespace

QDateTime NullToDate(const db::Value &value)
{
    if (value.isDate() && value.toDate().isValid())
        return value.toDate();
    if (value.isText()) {
        const QString t = value.toText().trimmed();
        QDateTime dt = db::dateFromStorage(t);
        if (!dt.isValid() && !t.isEmpty()) {
            // A typed date, as the windows show it: the short date, then maybe a time.
            const int space = t.indexOf(QLatin1Char(' '));
            const QDate d = readShortDate(space < 0 ? t : t.left(space));
            if (d.isValid()) {
                if (space < 0) {
                    dt = QDateTime(d, QTime(0, 0), Qt::UTC);
                } else {
                    const QTime time = readTime(t.mid(space + 1).trimmed());
                    if (time.isValid())
                        dt = QDateTime(d, time, Qt::UTC);
                }
            }
        }
        if (dt.isValid())
            return dt;
    }
    return DefaultDate();
}

qint16 MinInt(qint16 a, qint16 b)
{
    return a < b ? a : b;
}

qint16 MaxInt(qint16 a, qint16 b)
{
    return a > b ? a : b;
}

QString GeneralDate(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    const QLocale loc;
    QString dateFormat = loc.dateFormat(QLocale::ShortFormat);
    if (!dateFormat.contains(QLatin1String("yyyy")))
        dateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString text = loc.toString(dt.date(), dateFormat);
    if (dt.time() != QTime(0, 0)) {
        QString timeFormat = loc.timeFormat(QLocale::LongFormat);
        timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
        text += QLatin1Char(' ') + loc.toString(dt.time(), timeFormat.trimmed());
    }
    return text;
}

QString PictureFileName(qint32 exerciseId, qint32 n)
{
    return gPicturePath + QString::number(exerciseId) + QLatin1Char('_') + QString::number(n) + QStringLiteral(".JPG");
}

QString IconFileName(qint32 exerciseId)
{
    return gIconPath + QString::number(exerciseId) + QStringLiteral(".JPG");
}

static const ExerciseRecord &slot(int i)
{
    if (i < 0 || i >= kMaxExercises)
        throw AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return gProgram.Exercises[size_t(i)];
}

QString ExerciseTileCaption(int i)
{
    const ExerciseRecord &e = slot(i);
    QString s = e.AbbrevDesc + QLatin1Char('\n') + QString::number(e.Reps) + QLatin1Char('r');
    if (e.Hold != 0)
        s += QLatin1Char('/') + QString::number(e.Hold) + QLatin1Char('s');
    s += QLatin1Char('/') + QString::number(e.Sets) + QLatin1Char('x');
    return s;
}

QString ExerciseSummaryText(int i)
{
    const ExerciseRecord &e = slot(i);
    QString s = e.Desc + QStringLiteral(", ") + QString::number(e.Reps) + QStringLiteral(" reps");
    if (e.Hold != 0)
        s += QStringLiteral(", ") + QString::number(e.Hold) + QStringLiteral(" sec hold");
    s += QStringLiteral(", ") + QString::number(e.Sets) + QStringLiteral(" set");
    return s;
}

QStringList SplitCommaList(const QString &text)
{
    QStringList out;
    const QStringList pieces = text.split(QLatin1Char(','));
    for (QString piece : pieces) {
        while (piece.startsWith(QLatin1Char(' ')))
            piece.remove(0, 1);
        while (piece.endsWith(QLatin1Char(' ')))
            piece.chop(1);
        if (!piece.isEmpty())
            out.append(piece);
    }
    return out;
}

void ParseCommaList(const QString &text)
{
    QStringList pieces = SplitCommaList(text);
    // The count is a 16-bit global.
    if (pieces.size() > 32767)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    gLines = std::move(pieces);
    gNumLines = qint16(gLines.size());
}

QDateTime NowToTheSecond()
{
    QDateTime dt = QDateTime::currentDateTime();
    dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    return dt;
}

void PrintPatientInstructions()
{
    try {
        shell().printDocument(AppPathAndFName(QStringLiteral("Patient Instructions.Doc")));
    } catch (...) {
    }
}

QPoint CenteredPosition(bool isMdiChild, const QSize &window, const QSize &container)
{
    // Differences are whole twips already, so halving drops the remainder towards zero.
    const int left = (container.width() - window.width()) / 2;
    if (isMdiChild)
        return {left, 0};
    return {left, (container.height() - window.height()) / 2};
}

std::optional<QString> LimitLines(const QString &text)
{
    int found = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || (c == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r')))) {
            if (++found == 5)
                return text.left(i);
        }
    }
    return std::nullopt;
}

bool IsNoDate(const QDateTime &dt)
{
    return !dt.isValid() || dt == DefaultDate();
}

QString DateBoxText(const QDateTime &dt)
{
    return IsNoDate(dt) ? QString() : GeneralDate(dt);
}

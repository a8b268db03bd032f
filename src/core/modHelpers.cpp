#include "core/modHelpers.h"

#include "core/AppError.h"
#include "core/files/ProgramFolder.h"
#include "core/model/modGlobals.h"
#include "core/services/Shell.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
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
    // Wall-clock, as the engine gives every date (see db::Value): never shifted by a zone.
    return QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);
}

namespace {

// A two-digit year in the window 1950 to 2049.
int windowedYear(int yy)
{
    return yy < 50 ? 2000 + yy : 1900 + yy;
}

// The letter runs of a date format ("dd", "MMM", "yy"), quoted text as one run each.
QStringList formatRuns(const QString &format)
{
    QStringList runs;
    for (int i = 0; i < format.size();) {
        int run = 1;
        if (format.at(i) == QLatin1Char('\'')) {
            while (i + run < format.size() && format.at(i + run) != QLatin1Char('\''))
                ++run;
            run = std::min(run + 1, int(format.size()) - i);
        } else {
            while (i + run < format.size() && format.at(i + run) == format.at(i))
                ++run;
        }
        runs << format.mid(i, run);
        i += run;
    }
    return runs;
}

bool isNumericDayOrMonth(const QString &run)
{
    return run.size() <= 2 && (run.at(0) == QLatin1Char('d') || run.at(0) == QLatin1Char('M'));
}

// The numeric fields of a date format in their order: 'd', 'M' or 'y' each (month
// and weekday names are no numbers).
QString numericFields(const QString &format)
{
    QString fields;
    for (const QString &run : formatRuns(format)) {
        if (isNumericDayOrMonth(run) || run.at(0) == QLatin1Char('y'))
            fields += run.at(0);
    }
    return fields;
}

// A format that reads what people type as well as what it writes: days and months of
// one digit or two, and a four-digit year.
QString typingFormat(const QString &format)
{
    QString out;
    for (const QString &run : formatRuns(format)) {
        if (isNumericDayOrMonth(run))
            out += run.at(0);
        else if (run.at(0) == QLatin1Char('y'))
            out += QStringLiteral("yyyy");
        else
            out += run;
    }
    return out;
}

// The text with a year typed in two digits spelt out in four, found as the digit run
// that stands where the format has its year.
QString withFullYear(const QString &text, const QString &format)
{
    const int yearField = int(numericFields(format).indexOf(QLatin1Char('y')));
    if (yearField < 0)
        return text;
    int field = 0;
    for (int i = 0; i < text.size();) {
        if (!text.at(i).isDigit()) {
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < text.size() && text.at(i + run).isDigit())
            ++run;
        if (field++ == yearField) {
            bool plain = false;
            const int yy = text.mid(i, 2).toInt(&plain);
            if (run != 2 || !plain)
                return text;
            return text.left(i) + QString::number(windowedYear(yy)) + text.mid(i + 2);
        }
        i += run;
    }
    return text;
}

// A date alone, in the locale's short form (as shown or typed, two-digit years in the
// window), in the month-first form 12/31/2028, or in ISO form.
QDate readDate(const QString &text)
{
    const QLocale loc;
    const QStringList formats{typingFormat(loc.dateFormat(QLocale::ShortFormat)), QStringLiteral("M/d/yyyy"),
                              QStringLiteral("yyyy-M-d")};
    for (const QString &format : formats) {
        const QDate d = loc.toDate(withFullYear(text, format), format);
        if (d.isValid())
            return d;
    }
    return {};
}

// A time of day as the general date writes it, or as typed with or without seconds.
QTime readTime(const QString &text)
{
    const QLocale loc;
    QStringList formats;
    for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        QString f = loc.timeFormat(type);
        f.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
        formats << f.trimmed();
    }
    formats << QStringLiteral("H:mm:ss") << QStringLiteral("H:mm") << QStringLiteral("h:mm:ss AP")
            << QStringLiteral("h:mm AP");
    for (const QString &f : std::as_const(formats)) {
        const QTime t = loc.toTime(text, f);
        if (t.isValid())
            return t;
    }
    return {};
}

} // namespace

std::optional<QDateTime> ReadDateText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QDateTime stored = db::dateFromStorage(t);
    if (stored.isValid())
        return stored;
    if (const QDate d = readDate(t); d.isValid())
        return QDateTime(d, QTime(0, 0), Qt::UTC);
    // A date followed by its time of day; the date itself may hold blanks ("28 Dec 2028").
    for (int space = int(t.indexOf(QLatin1Char(' '))); space > 0; space = int(t.indexOf(QLatin1Char(' '), space + 1))) {
        const QDate d = readDate(t.left(space).trimmed());
        if (!d.isValid())
            continue;
        const QTime time = readTime(t.mid(space + 1).trimmed());
        if (time.isValid())
            return QDateTime(d, time, Qt::UTC);
    }
    return std::nullopt;
}

std::optional<QDateTime> ReadCardExpiry(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return DefaultDate();
    // Month and year as printed on a card: valid through the last day of that month.
    static const QRegularExpression monthYear(QStringLiteral("^([0-9]{1,2})\\s*/\\s*([0-9]{2}|[0-9]{4})$"));
    if (const auto m = monthYear.match(t); m.hasMatch()) {
        const int month = m.captured(1).toInt();
        const int year = m.captured(2).size() == 2 ? windowedYear(m.captured(2).toInt()) : m.captured(2).toInt();
        if (month < 1 || month > 12)
            return std::nullopt;
        const QDate first(year, month, 1);
        return QDateTime(first.addDays(first.daysInMonth() - 1), QTime(0, 0), Qt::UTC);
    }
    return ReadDateText(t);
}

QDateTime NullToDate(const db::Value &value)
{
    if (value.isDate() && value.toDate().isValid())
        return value.toDate();
    if (value.isText()) {
        if (const auto dt = ReadDateText(value.toText()))
            return *dt;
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
    // The local date and time on the wall clock, kept as the engine keeps stored dates.
    const QDateTime local = QDateTime::currentDateTime();
    const QTime t = local.time();
    return QDateTime(local.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC);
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
    // By the wall clock, whatever zone the value was made in.
    return !dt.isValid() || (dt.date() == QDate(1990, 1, 1) && dt.time() == QTime(0, 0));
}

QString DateBoxText(const QDateTime &dt)
{
    return IsNoDate(dt) ? QString() : GeneralDate(dt);
}

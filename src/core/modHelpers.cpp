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

QDateTime NullToDate(const db::Value &value)
{
    if (value.isDate() && value.toDate().isValid())
        return value.toDate();
    if (value.isText()) {
        const QString t = value.toText().trimmed();
        QDateTime dt = db::dateFromStorage(t);
        if (!dt.isValid()) {
            const QLocale loc;
            dt = loc.toDateTime(t, loc.dateTimeFormat(QLocale::ShortFormat));
            if (!dt.isValid()) {
                const QDate d = loc.toDate(t, QLocale::ShortFormat);
                if (d.isValid())
                    dt = QDateTime(d, QTime(0, 0), Qt::UTC);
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

void ParseCommaList(const QString &text)
{
    gLines.clear();
    gNumLines = 0;
    const QStringList pieces = text.split(QLatin1Char(','));
    for (QString piece : pieces) {
        while (piece.startsWith(QLatin1Char(' ')))
            piece.remove(0, 1);
        while (piece.endsWith(QLatin1Char(' ')))
            piece.chop(1);
        if (piece.isEmpty())
            continue;
        if (gNumLines == 32767)
            throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
        gLines.append(piece);
        ++gNumLines;
    }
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

/*
 * Reads a whole text file and splits it into lines, guessing the encoding from the bytes: anything
 * that is not valid UTF-8 is decoded again from the start as Windows-1252.
 */
#include "core/files/TextFile.h"

#include <QFile>
#include <QStringDecoder>

QStringList SplitTextLines(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Windows-1252: Latin-1 with printable characters in 0x80..0x9F.
        static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                          0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
        text.clear();
        text.reserve(bytes.size());
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            // Byte 0x80 takes the first table entry; bytes outside 0x80..0x9F, such as 0xE9, are
            // already their own code point.
            text += (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The pair must go first, or each CR-LF would become two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty())
        return {};
    // Only one line end is cut, so blank lines before it are kept.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QStringList ReadTextLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return SplitTextLines(f.readAll());
}

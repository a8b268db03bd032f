/*
 * Hands files and programs to the desktop and prints documents by way of a PDF. Printing runs in
 * stages, each of which ends the job with false when it fails: find an office program, convert
 * into a temporary folder, then either replace the print file or queue the PDF with lp. Both
 * outside programs run through runBounded, which keeps a local event loop turning while it waits,
 * so other code can run before printDocument returns.
 */
#include "platform/DesktopShell.h"

#include "core/BusyGuard.h"
#include "core/services/PrintService.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace {

constexpr std::chrono::seconds kQueueLimit(30);

QString officeProgram()
{
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Runs the program in a process group of its own and waits for it to end with status 0,
// letting events other than the user's input through. One that outlasts the limit is
// killed with all it started.
bool runBounded(const QString &program, const QStringList &arguments, std::chrono::milliseconds limit)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // In the child, setsid makes the process id the group id as well, which is what lets the
    // negative id in the kill below reach its descendants.
    process.setChildProcessModifier([] { ::setsid(); });
    QEventLoop loop;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start();
    if (!process.waitForStarted())
        return false;
    limitTimer.start(limit);
    // A quick program may already have ended inside waitForStarted. Its quit would then have come
    // before exec and been lost, and the loop would run until the limit.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        // Collects the killed process, for at most five seconds, before QProcess is destroyed.
        process.waitForFinished(5000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The PDF that the office suite made of the document in the folder, or nothing.
QString convertToPdf(const QString &office, const QString &document, const QString &folder,
                     std::chrono::milliseconds limit)
{
    // A profile inside the job's folder keeps the conversion apart from an office window the user
    // has open, which could otherwise take over the request.
    const QString profile = QDir(folder).filePath(QStringLiteral("profile"));
    const QString out = QDir(folder).filePath(QStringLiteral("out"));
    if (!QDir().mkpath(out))
        return {};
    const QStringList arguments{QStringLiteral("-env:UserInstallation=")
                                    + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                                QStringLiteral("--headless"),
                                QStringLiteral("--convert-to"),
                                QStringLiteral("pdf"),
                                QStringLiteral("--outdir"),
                                out,
                                document};
    if (!runBounded(office, arguments, limit))
        return {};
    // Only the last suffix is dropped: "letter.v2.doc" is looked for as "letter.v2.pdf".
    const QString pdf = QDir(out).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
    QFile file(pdf);
    // Exit status 0 is not taken as proof of a result; the file must exist and start with the PDF
    // signature.
    if (!file.open(QIODevice::ReadOnly) || file.read(5) != "%PDF-")
        return {};
    return pdf;
}

// The print file replaced whole by the PDF: written under a temporary name, then renamed.
bool replacePrintFile(const QString &pdf, const QString &target)
{
    QFile source(pdf);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The target keeps its old content until commit renames the new file over it, so an early
    // return leaves it as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool DesktopShell::openDocument(const QString &path)
{
    // Folders and missing paths are refused. fromLocalFile then keeps characters such as "#" or
    // "%" in a name as part of the path.
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopShell::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool DesktopShell::printDocument(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QString office = officeProgram();
    if (office.isEmpty())
        return false;
    const BusyGuard busy;
    const QTemporaryDir folder; // private to the user, removed with what is in it
    if (!folder.isValid())
        return false;
    // The absolute path starts with "/", so the office program cannot read a document's name as an
    // option.
    const QString pdf = convertToPdf(office, QFileInfo(path).absoluteFilePath(), folder.path(), m_conversionLimit);
    if (pdf.isEmpty())
        return false;
    const QString printTo = printTarget();
    if (!printTo.isEmpty())
        return replacePrintFile(pdf, printTo);
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    // Waiting for lp to end also keeps the temporary folder, and the PDF in it, in place while lp
    // reads it. "--" ends lp's options.
    return !lp.isEmpty() && runBounded(lp, {QStringLiteral("--"), pdf}, kQueueLimit);
}

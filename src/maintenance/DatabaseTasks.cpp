/*
 * Compacts or repairs the main database at the user's request, and holds back input outside one
 * window through an event filter. Both tasks ask first, close the databases, work on the file,
 * reopen, report, and finally clear the current patient. A failure goes through reportFailure,
 * which does the reopening itself. InputGate works for as long as the object lives.
 */
#include "maintenance/DatabaseTasks.h"

#include "core/AppError.h"
#include "core/BusyGuard.h"
#include "core/files/ProgramFolder.h"
#include "core/model/modProgram.h"
#include "core/schema/DatabaseMaintenance.h"
#include "core/schema/Schema.h"
#include "core/schema/modDatabases.h"
#include "core/services/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

namespace {

// One box per error of the failure, then the databases again and no current patient.
void reportFailure(const QString &firstLine, const std::exception &error)
{
    QList<AppError::Item> items;
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        items = app->items();
    // An exception that is not an AppError, or one without items, still gives one box, with number
    // 0 and the text of what().
    if (items.isEmpty())
        items.append({0, QString::fromLocal8Bit(error.what())});
    for (const AppError::Item &item : items)
        MsgBox(firstLine + QStringLiteral("\rError number: ") + QString::number(item.number) + QLatin1Char('\r')
                   + item.description,
               MsgButtons::OK, MsgIcon::None);
    // The databases are reopened only after the last box is closed. The patient is cleared only
    // when that succeeds.
    if (ReopenDatabases())
        ClearCurrentPatient();
}

// "Repair completed!", and when rows were lost, how many and where the damaged file is.
QString repairCompletedText(const Maintenance::RepairReport &report)
{
    const QString done = QStringLiteral("Repair completed!");
    // A count of 0 alone does not prove that nothing was lost; lossUncounted must be false too.
    if (report.rowsLost == 0 && !report.lossUncounted)
        return done;
    QString lost;
    // With an incomplete count, 3 gives "At least 3 records" and 0 gives "Some records". With a
    // full count, 1 gives "1 record could not be read and is" and 3 gives "3 records could not be
    // read and are". Each form ends in its verb, because the sentence goes on with "not in the
    // repaired database".
    if (report.lossUncounted)
        lost = report.rowsLost > 0
                   ? QStringLiteral("At least %1 records could not be read and are").arg(report.rowsLost)
                   : QStringLiteral("Some records could not be read and are");
    else
        lost = report.rowsLost == 1 ? QStringLiteral("1 record could not be read and is")
                                    : QStringLiteral("%1 records could not be read and are").arg(report.rowsLost);
    return done + QStringLiteral("\r\n\r\n") + lost
           + QStringLiteral(" not in the repaired database. The damaged database is kept beside the program as \"%1\".")
                 .arg(QFileInfo(report.damagedCopy).fileName());
}

} // namespace

void CompressMainDatabase()
{
    if (MsgBox(QStringLiteral("Compress the CRN database?"), MsgButtons::YesNo, MsgIcon::None,
               QStringLiteral("Compress Database"), 0)
        != MsgResult::Yes)
        return;
    const QString tempPath = AppPathAndFName(QStringLiteral("~TEMP.MDB"));
    const QString mainPath = AppPathAndFName(Schema::kMainFile);
    {
        BusyGuard busy;
        try {
            // Closing is inside the try block, so a failure here is also reported and followed by
            // a reopen. The file must not be in use when compacting starts.
            CloseDatabasesForMaintenance();
            Maintenance::compactDatabase(mainPath, tempPath);
        } catch (const std::exception &e) {
            reportFailure(QStringLiteral("Compression unsuccessful!"), e);
            return;
        }
        // When the reopen fails, the completion message and the clearing below are skipped.
        if (!ReopenDatabases())
            return;
    }
    MsgBox(QStringLiteral("Compression completed!"), MsgButtons::OK, MsgIcon::None,
           QStringLiteral("Compress Database"));
    ClearCurrentPatient();
}

void RepairMainDatabase()
{
    if (MsgBox(QStringLiteral("Repair the CRN database?"), MsgButtons::YesNo, MsgIcon::None,
               QStringLiteral("Repair Database"), 0)
        != MsgResult::Yes)
        return;
    // Declared outside the block because the message needs it after BusyGuard has ended; the
    // program no longer shows as busy while the result box waits.
    Maintenance::RepairReport report;
    {
        BusyGuard busy;
        try {
            const QString mainPath = AppPathAndFName(Schema::kMainFile);
            CloseDatabasesForMaintenance();
            report = Maintenance::repairDatabase(mainPath, Schema::File::Main);
        } catch (const std::exception &e) {
            reportFailure(QStringLiteral("Repair unsuccessful!"), e);
            return;
        }
        if (!ReopenDatabases())
            return;
    }
    MsgBox(repairCompletedText(report), MsgButtons::OK, MsgIcon::None, QStringLiteral("Repair Database"));
    ClearCurrentPatient();
}

// ---------------------------------------------------------------- InputGate

InputGate::InputGate(QWidget *allowed) : m_allowed(allowed)
{
    // Installed on the application object, the filter sees events before the widgets they are
    // meant for, in every window.
    qApp->installEventFilter(this);
}

InputGate::~InputGate()
{
    qApp->removeEventFilter(this);
}

// True swallows the event, false lets it through. If m_allowed is null, no window is exempt and
// only a modal dialog takes input.
bool InputGate::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse, wheel, key, shortcut, touch and context menu events are examined. Painting and
    // timers pass, so blocked windows still redraw.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    // Qt delivers input to the window object first and then to a widget. The first step passes
    // here, and the event is judged when it reaches the widget.
    if (!widget)
        return false;
    // A dialog that the allowed window asks (a message box) is modal and takes input.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && (modal == widget || modal->isAncestorOf(widget)))
        return false;
    // isAncestorOf covers only children within the same window, so a separate dialog gets its
    // input through the modal test above.
    if (m_allowed && (m_allowed == widget || m_allowed->isAncestorOf(widget)))
        return false;
    return true;
}

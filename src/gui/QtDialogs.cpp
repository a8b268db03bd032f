/*
 * Answers dialog requests with modal Qt dialogs, placed over the active modal window or else the
 * main window. A UserWait holding a callback that can close the dialog is in place while it
 * blocks, and such a close gives the same kind of answer as a dismissal by the user. The outcome
 * is then turned into the caller's terms: a MsgResult, an optional text, a bool or a path. The
 * printer is one static object that the printer dialog alters in place.
 */
#include "gui/QtDialogs.h"

#include "core/BusyGuard.h"
#include "gui/WindowRegistry.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

QWidget *dialogParent()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return WindowRegistry::mainWindow();
}

// A session end closes whatever modal window is on top, as its close box would.
void closeTopModal()
{
    if (QWidget *w = QApplication::activeModalWidget())
        w->close();
}

} // namespace

int titleBarWidth(const QString &title)
{
    // The window manager draws the title in a bold title font, between the frame's icon
    // and its buttons, each about as wide as the bar is high.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int frameButton = metrics.height() + 8;
    // With a font height of 18, an average character width of 8 and a title 200 wide, this gives
    // 200 + 4 * 26 + 2 * 8 = 320 pixels.
    return metrics.horizontalAdvance(title) + 4 * frameButton + 2 * metrics.averageCharWidth();
}

QPrinter &sharedPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    // Runs on the first call only, so a paper size picked later in the printer dialog is not set
    // back to Letter.
    static const bool init = [] {
        printer.setPageSize(QPageSize(QPageSize::Letter));
        return true;
    }();
    Q_UNUSED(init);
    return printer;
}

MsgResult QtDialogs::messageBox(const MessageRequest &r)
{
    QMessageBox box(dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(r.title);
    box.setText(r.text);
    switch (r.icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    // The order of each list matters: r.defaultButton is a position in it, counted from 0.
    QList<QPair<QMessageBox::StandardButton, MsgResult>> buttons;
    switch (r.buttons) {
    case MsgButtons::OK:
        buttons = {{QMessageBox::Ok, MsgResult::OK}};
        break;
    case MsgButtons::OKCancel:
        buttons = {{QMessageBox::Ok, MsgResult::OK}, {QMessageBox::Cancel, MsgResult::Cancel}};
        break;
    case MsgButtons::YesNo:
        buttons = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
        break;
    case MsgButtons::YesNoCancel:
        buttons = {{QMessageBox::Yes, MsgResult::Yes},
                   {QMessageBox::No, MsgResult::No},
                   {QMessageBox::Cancel, MsgResult::Cancel}};
        break;
    case MsgButtons::RetryCancel:
        buttons = {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}};
        break;
    }
    QMessageBox::StandardButtons all;
    for (const auto &b : buttons)
        all |= b.first;
    box.setStandardButtons(all);
    // For YesNoCancel, 1 picks No. A position outside the list falls back to the first button.
    const auto def = buttons.value(r.defaultButton, buttons.first());
    box.setDefaultButton(def.first);
    // Esc answers Cancel or No where the box has one, OK otherwise.
    for (const auto &b : buttons)
        if (b.second == MsgResult::Cancel || (b.second == MsgResult::No && r.buttons == MsgButtons::YesNo))
            box.setEscapeButton(b.first);
    // A box narrower than its title has the title shortened by the window manager.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(r.title), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // close() answers as Esc does. A box that ignores it is ended by reject(), which leaves no
    // clicked button, so the answer is then the last return of this method.
    const UserWait waiting([&box] {
        box.close();
        if (box.isVisible())
            box.reject();
    });
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto &b : buttons)
        if (b.first == pressed)
            return b.second;
    // Reached when no listed button was clicked. A Yes/No box can return Cancel this way, although
    // it has no such button.
    return r.buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::Cancel;
}

std::optional<QString> QtDialogs::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    const UserWait waiting([&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting an empty field returns an empty string, which callers can tell from the nullopt of
    // a cancelled dialog.
    return dialog.textValue();
}

bool QtDialogs::printerDialog()
{
    // With neither a printer nor an output file there is nothing to choose, and the caller gets
    // the same false as after Cancel.
    if (QPrinterInfo::availablePrinters().isEmpty() && sharedPrinter().outputFileName().isEmpty())
        return false;
    // The dialog writes its choices into the shared printer, so they also hold for later print
    // jobs.
    QPrintDialog dialog(&sharedPrinter(), dialogParent());
    const UserWait waiting([&dialog] { dialog.reject(); });
    // The printer, its properties and the copies: no page range, no selection.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
                      | QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

QString QtDialogs::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    // The static QFileDialog functions hand out no dialog object to capture, so the callback goes
    // for the topmost modal window instead.
    const UserWait waiting(closeTopModal);
    return QFileDialog::getOpenFileName(dialogParent(), title, folder, filter);
}

QString QtDialogs::chooseFolder(const QString &title, const QString &folder)
{
    const UserWait waiting(closeTopModal);
    return QFileDialog::getExistingDirectory(dialogParent(), title, folder);
}

// The order items window and the clinic information window, driven through their
// named controls: what they show from the program and the clinic record, the totals as
// items are ticked, the payment-method rules, and what "OK" leaves in memory and in the
// database (card numbers sealed there).

#include "core/modHelpers.h"
#include "core/model/modClinic.h"
#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/services/CardSealer.h"
#include "gui/Application.h"
#include "orders/OrderControls.h"
#include "orders/frmClinic.h"
#include "orders/frmItems.h"
#include "support/FakePlatform.h"
#include "support/GuiActions.h"
#include "support/GuiHarness.h"
#include "support/StoreFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// The card of the clinic record and of several programs. Tests compare the shown text with
// MaskedCardNumber(kCard) and number() with kCard itself, so the form of the mask is not written
// down in them.
const QString kCard = QStringLiteral("4111222233334444");

// Makes the patient current and loads a program without naming a key. A patient with a stored
// program gets that one back, as anotherPatientsOrderStartsEmpty() checks; one without gets a new
// program with no items.
void choosePatient(qint32 patientId, const QString &name)
{
    gProgram.PatientID = patientId;
    gProgram.PatientName = name;
    gProgram.InvoiceID.reset();
    gProgram.NewProgram = true;
    LoadProgram(std::nullopt);
}

// Types into a card-number box as a user does: the box takes the focus first.
void typeNumber(CardNumberBox *box, const QString &text)
{
    // The focus events are sent by hand, so the box changes between number and mask even if the
    // test window never becomes the active one.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(box, &in);
    // Selected after the box has taken the focus, so that the keys replace the whole number and
    // are not added to it.
    box->selectAll();
    QTest::keyClicks(box, text);
    // Losing the focus puts the mask back for a card number; the tests read text() after this
    // point and expect it masked.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(box, &out);
}

// Replaces the text of a box by key presses, so the box's own input rules apply as they do for a
// user.
void retype(QLineEdit *box, const QString &text)
{
    box->selectAll();
    // Typing an empty string sends no key at all and would leave the old text standing, so the
    // selection is deleted with a key of its own.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// A click on the box's caption, where a user ticks it.
void tick(QCheckBox *box)
{
    // A QCheckBox reacts to clicks on its indicator and caption alone. The centre of a wide box
    // may lie beyond both, so the click goes 10 pixels from the left edge at half height.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, box->height() / 2));
}

// Chooses an entry as a user would, for windows that react to the choice and not merely to a
// changed index.
void chooseEntry(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    // findText() returns -1 for a text that is no entry, and setting that index would clear the
    // choice without any failure being seen.
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the signal is
    // sent here.
    emit box->activated(i);
}

// Types into the edit line of a combo box and sends no activated(). The box must be editable,
// because lineEdit() is null otherwise.
void typeEntry(QComboBox *box, const QString &text)
{
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
}

// Reads one column of a stored program as text. The column name is placed into the statement
// because SQL can't bind a name as a parameter; the callers pass fixed names.
QString stored(const QString &column, qint32 invoiceId)
{
    return gMainDb->scalar(QStringLiteral("SELECT %1 FROM Invoice WHERE InvoiceID = ?1").arg(column), {invoiceId})
        .toText();
}

// Gives the stored order lines as part|description|quantity|price|rank, in the order of their
// rank. The price counts ten-thousandths, so a Band Kit at $10.00 as first line reads P002|Band
// Kit|1|100000|0. A program without lines gives an empty list.
QStringList storedItems(qint32 invoiceId)
{
    QStringList out;
    auto rs = gMainDb->OpenRecordset(QStringLiteral("SELECT * FROM Items WHERE InvoiceID = ?1 ORDER BY RankOnOrder"),
                                     {invoiceId});
    // The recordset starts on its first row, and an empty one is at its end at once, so the loop
    // needs no check of its own.
    for (; !rs->atEOF(); rs->MoveNext())
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(rs->field(QStringLiteral("PartNumber")).toText(),
                        rs->field(QStringLiteral("Description")).toText())
                   .arg(rs->field(QStringLiteral("Qty")).toLong())
                   .arg(rs->field(QStringLiteral("Price")).toCurrency().tenThousandths())
                   .arg(rs->field(QStringLiteral("RankOnOrder")).toLong());
    return out;
}

// With CORVANE_TEST_SCREENSHOTS naming a folder, the window's frame is saved there, for
// a person to look at (run under a real X server).
void screenshot(Form *form, const QString &name)
{
    // Without the variable the function returns before the wait, so an ordinary run loses no time
    // here.
    const QString folder = qEnvironmentVariable("CORVANE_TEST_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // Lets the event loop run for a moment, so that the window is laid out and painted before it
    // is captured.
    QTest::qWait(200);
    form->frame()->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The card date of the stored clinic row, or of the stored program, as it is stored.
QString storedCardDate(const QString &table, qint32 invoiceId = 0)
{
    // The clinic is read without a key because its table holds a single row; a program is found by
    // its invoiceId, which the clinic call leaves at 0.
    const db::Value v = table == QLatin1String("Clinic")
                            ? gMainDb->scalar(QStringLiteral("SELECT CardDate FROM Clinic"))
                            : gMainDb->scalar(QStringLiteral("SELECT CardDate FROM Invoice WHERE InvoiceID = ?1"),
                                              {invoiceId});
    // The storage form includes the time of day, as in 2028-12-28 14:30:00, so a lost or added
    // time shows up in the comparison.
    return db::dateToStorage(v.toDate());
}

// The locale's date forms for one test; the tests' own locale comes back afterwards.
struct LocaleScope
{
    // m_before is built before this body runs, and a default-constructed QLocale is a copy of the
    // current default. It therefore holds the old locale by the time the new one is set.
    explicit LocaleScope(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(m_before); }
    QLocale m_before;
};

// The seven amounts in a fixed order: video, band, ball, subtotal, tax, shipping, total. The
// expected lists in the tests follow the same order. lblShipMethod holds the shipping amount, not
// the name of the method.
QStringList amounts(const frmItems *w)
{
    return {w->lblVideo->text(), w->lblBand->text(),       w->lblBall->text(), w->lblSubTotal->text(),
            w->lblTax->text(),   w->lblShipMethod->text(), w->lblTotal->text()};
}

} // namespace

// The tests share one pattern: fill the globals, open a window through WindowRegistry, work its
// controls, press a button, then compare the globals, the database and the states reported to the
// main window. Each test, and each data row, runs between its own init() and cleanup().
class tst_Orders : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The harness comes before the patient and the program, which need its database. m_fake
        // and m_dialogs point into it and are valid until cleanup() releases it.
        m_harness = std::make_unique<GuiHarness>(QSize(1000, 800));
        m_fake = &m_harness->main;
        m_dialogs = &m_harness->dialogs;
        gClinic.Name = QStringLiteral("Riverside Physio");
        gClinic.Phone = QStringLiteral("555-0142");
        // In memory and in the database the lines of an address are separated by CR-LF; the text
        // boxes show the same address with a bare line feed.
        gClinic.BillAddr = QStringLiteral("Riverside Physio\r\n1 River Rd\r\nSpringfield");
        gClinic.ShipAddr = QStringLiteral("Riverside Physio\r\nDock 4");
        gClinic.PayMethod = QStringLiteral("VISA");
        gClinic.CardNum = kCard;
        gClinic.CardDate = QDateTime(QDate(2027, 4, 30), QTime(0, 0));
        gClinic.NameOnCard = QStringLiteral("R. Physio");
        gClinic.ShipMethod = QStringLiteral("UPS Ground");
        m_patient = addPatient(QStringLiteral("Able, Amy"));
        // Loaded after the clinic record is filled, because a new order shows the clinic's
        // addresses, payment and shipping as its defaults.
        choosePatient(m_patient, QStringLiteral("Able, Amy"));
        // The state a window has to bring back when it closes. The tests compare with
        // PatientCurrent after OK, after Cancel and after the close box.
        gToolbarState = ToolbarState::PatientCurrent;
        // Drops the states recorded during the set-up, so the lists hold just what the window
        // under test reports.
        m_fake->toolbarStates.clear();
        m_fake->menuStates.clear();
    }
    void cleanup() { m_harness.reset(); }

    // ------------------------------------------------------------ order items window

    void newProgramOpensWithClinicDefaults()
    {
        auto *w = WindowRegistry::show<frmItems>();

        QCOMPARE(w->caption(), QStringLiteral("Order Items"));
        // Opening the window locks the commands and takes the toolbar buttons away, each reported
        // exactly once.
        QCOMPARE(m_fake->toolbarStates, QList<ToolbarState>{ToolbarState::NoButtons});
        QCOMPARE(m_fake->menuStates, QList<MenuState>{MenuState::CommandsLocked});
        QCOMPARE(w->txtBillAddr->toPlainText(), QStringLiteral("Riverside Physio\n1 River Rd\nSpringfield"));
        QCOMPARE(w->txtShipAddr->toPlainText(), QStringLiteral("Riverside Physio\nDock 4"));
        QCOMPARE(w->txtShipPhone->text(), QStringLiteral("555-0142"));
        QCOMPARE(w->cboPayMethod->currentText(), QStringLiteral("VISA"));
        // text() is what a person sees and is masked; number() is the full card number behind it.
        // A comparison with the wrong one would pass over a leaked or a damaged number.
        QCOMPARE(w->txtCardNum->text(), MaskedCardNumber(kCard));
        QCOMPARE(w->txtCardNum->number(), kCard);
        QCOMPARE(w->txtCardDate->text(), QStringLiteral("4/30/2027"));
        QCOMPARE(w->txtNameOnCard->text(), QStringLiteral("R. Physio"));
        QCOMPARE(w->cboShipMethod->currentIndex(), 0);
        QVERIFY(!w->chkVideo->isChecked() && !w->chkBand->isChecked() && !w->chkBall->isChecked()
                && !w->chkTax->isChecked());
        // With nothing ticked the item and tax amounts are empty texts, while the subtotal reads
        // $0.00. The total is then the $4.00 of UPS Ground by itself.
        QCOMPARE(amounts(w), (QStringList{"", "", "", "$0.00", "", "$4.00", "$4.00"}));
        // The box carries its part number in the tag property, and the same number appears in the
        // stored order line.
        QCOMPARE(w->chkBand->property("tag").toString(), QStringLiteral("P002"));
        click(w->txtShiptoBill);
        QCOMPARE(w->txtShipAddr->toPlainText(), w->txtBillAddr->toPlainText());
    }

    // Each shown amount is rounded to cents and read back; a shipping text that is no
    // entry has no amount and the total leaves it out.
    void totals_data()
    {
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("shipping"); // "=text": chosen entry, "~text": typed
        QTest::addColumn<QStringList>("expected");
        // 19.95 + 20.00 = 39.95. The tax is 5 percent, 1.9975, shown as 2.00, and 39.95 + 2.00 +
        // 20.00 = 61.95.
        QTest::newRow("video and ball, tax, next day")
            << QStringList{"chkVideo", "chkBall", "chkTax"} << "=UPS Next Day"
            << QStringList{"$19.95", "", "$20.00", "$39.95", "$2.00", "$20.00", "$61.95"};
        // The subtotal is 49.95, its tax of 2.4975 becomes 2.50, and with 12.00 for shipping the
        // total is 64.45.
        QTest::newRow("all three, tax, 2-Day")
            << QStringList{"chkVideo", "chkBand", "chkBall", "chkTax"} << "=UPS 2-Day"
            << QStringList{"$19.95", "$10.00", "$20.00", "$49.95", "$2.50", "$12.00", "$64.45"};
        // The tax of 0.9975 is rounded to 1.00 before it is added: 19.95 + 1.00 + 4.00 = 24.95.
        QTest::newRow("video with tax rounds to cents")
            << QStringList{"chkVideo", "chkTax"} << "=UPS Ground"
            << QStringList{"$19.95", "", "", "$19.95", "$1.00", "$4.00", "$24.95"};
        QTest::newRow("ticked twice is not ticked") << QStringList{"chkBand", "chkBand"} << "=UPS Ground"
                                                    << QStringList{"", "", "", "$0.00", "", "$4.00", "$4.00"};
        // The clinic window spells this method UPS 2 Day, while the entry here is UPS 2-Day. The
        // typed text matches no entry, so no shipping is charged and the total stays at 10.00.
        QTest::newRow("clinic's text typed, no entry")
            << QStringList{"chkBand"} << "~UPS 2 Day" << QStringList{"", "$10.00", "", "$10.00", "", "", "$10.00"};
    }
    void totals()
    {
        QFETCH(QStringList, ticks);
        QFETCH(QString, shipping);
        QFETCH(QStringList, expected);
        auto *w = WindowRegistry::show<frmItems>();
        // The data rows name the check boxes by object name. A name that occurs twice is clicked
        // twice, which is how the row for a box ticked and unticked works.
        for (const QString &name : ticks)
            tick(w->findChild<QCheckBox *>(name));
        // The first character tells how the shipping is entered, and mid(1) removes it again.
        if (shipping.startsWith(QLatin1Char('=')))
            chooseEntry(w->cboShipMethod, shipping.mid(1));
        else
            typeEntry(w->cboShipMethod, shipping.mid(1));
        QCOMPARE(amounts(w), expected);
        // The data tag becomes part of the file name, with its spaces replaced, so the rows do not
        // overwrite one another's pictures.
        screenshot(w, QStringLiteral("frmItems_")
                          + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    }

    // "OK" stores the program at once with its order rows; reopening shows them, and
    // so does the program loaded again from the database.
    void okStoresTheOrder()
    {
        auto *w = WindowRegistry::show<frmItems>();
        // The video is left out on purpose: the band must then take rank 0 and the ball rank 1,
        // which shows that the ranks count the ordered lines and not the check boxes.
        tick(w->chkBand);
        tick(w->chkBall);
        tick(w->chkTax);
        chooseEntry(w->cboShipMethod, QStringLiteral("UPS Next Day"));
        w->txtShipAddr->setPlainText(QStringLiteral("Amy Able\n7 Elm St\nSpringfield"));
        chooseEntry(w->cboPayMethod, QStringLiteral("Master Card"));
        typeNumber(w->txtCardNum, QStringLiteral("5500111122223333"));
        QCOMPARE(w->txtCardNum->text(), MaskedCardNumber(QStringLiteral("5500111122223333")));
        // Cleared so that the first entry seen below is the one made by closing, and not the
        // NoButtons from opening.
        m_fake->toolbarStates.clear();

        // Button 0 is OK and button 1 is Cancel, in this window and in the clinic window.
        click(button(w, 0));
        // An object released with deleteLater() lives until its DeferredDelete event is delivered.
        // Delivering it here makes the window really gone before the registry is asked for it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(!WindowRegistry::find<frmItems>());
        QCOMPARE(m_fake->toolbarStates.first(), ToolbarState::PatientCurrent);
        QCOMPARE(gToolbarState, ToolbarState::PatientCurrent);
        QCOMPARE(gMenuState, MenuState::AllEnabled);
        QCOMPARE(gNumItems, qint16(2));
        QCOMPARE(gProgram.Items[0], (OrderItem{"P002", "Band Kit", 1, Currency::fromTenThousandths(100000)}));
        QCOMPARE(gProgram.Items[1], (OrderItem{"P003", "Gym Ball", 1, Currency::fromTenThousandths(200000)}));
        // The slots after the last line must be blank, so that no earlier line remains behind the
        // two that count.
        QCOMPARE(gProgram.Items[2], OrderItem());
        QCOMPARE(gProgram.Tax, qint16(5));
        // The program was stored by OK itself, so nothing is left to save.
        QVERIFY(!gProgram.Modified);
        // choosePatient() had cleared the key; it exists now because OK stored the program.
        // Reading it relies on that.
        const qint32 key = *gProgram.InvoiceID;
        QCOMPARE(storedItems(key), (QStringList{"P002|Band Kit|1|100000|0", "P003|Gym Ball|1|200000|1"}));
        QCOMPARE(stored(QStringLiteral("ShipAddr"), key), QStringLiteral("Amy Able\r\n7 Elm St\r\nSpringfield"));
        QCOMPARE(stored(QStringLiteral("PayMethod"), key), QStringLiteral("Master Card"));
        QCOMPARE(stored(QStringLiteral("ShipMethod"), key), QStringLiteral("UPS Next Day"));
        // The database holds the sealed form, recognised by the marker of the fake sealer. Neither
        // the full number nor its last four digits may be readable in it, whereas the program in
        // memory keeps the plain number.
        const QString sealed = stored(QStringLiteral("CardNum"), key);
        QVERIFY(sealed.startsWith(FakeCardSealer::kMarker));
        QVERIFY(!sealed.contains(QStringLiteral("5500111122223333")) && !sealed.contains(QStringLiteral("3333")));
        QCOMPARE(gProgram.CardNum, QStringLiteral("5500111122223333"));

        // The first pass reopens the window from the program in memory, the second after a load
        // from the database. Both must show the same order.
        for (bool fromDatabase : {false, true}) {
            if (fromDatabase) {
                // The lines are wiped before the load, so whatever the window shows afterwards can
                // have come from the database alone.
                gProgram.Items.fill(OrderItem());
                gNumItems = 0;
                LoadProgram(key);
            }
            auto *again = WindowRegistry::show<frmItems>();
            QVERIFY(!again->chkVideo->isChecked() && again->chkBand->isChecked() && again->chkBall->isChecked());
            QVERIFY(again->chkTax->isChecked());
            QCOMPARE(again->cboPayMethod->currentText(), QStringLiteral("Master Card"));
            QCOMPARE(again->cboShipMethod->currentText(), QStringLiteral("UPS Next Day"));
            // 10.00 + 20.00 = 30.00, with 1.50 tax and 20.00 for shipping.
            QCOMPARE(again->lblTotal->text(), QStringLiteral("$51.50"));
            again->subWindow()->close();
            // The window has to be gone before the next pass, so that show() builds a new one that
            // reads the program again.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Patient B's order after patient A's holds none of A's lines.
    void anotherPatientsOrderStartsEmpty()
    {
        auto *w = WindowRegistry::show<frmItems>();
        tick(w->chkVideo);
        tick(w->chkBall);
        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Copied now, because choosePatient() clears gProgram.InvoiceID and A's rows could not be
        // looked up afterwards.
        const qint32 aKey = *gProgram.InvoiceID;

        const qint32 b = addPatient(QStringLiteral("Baker, Bob"));
        choosePatient(b, QStringLiteral("Baker, Bob"));
        // Loading B already empties the list, before any window is opened.
        QCOMPARE(gNumItems, qint16(0));
        auto *forB = WindowRegistry::show<frmItems>();
        QVERIFY(!forB->chkVideo->isChecked() && !forB->chkBand->isChecked() && !forB->chkBall->isChecked());
        QCOMPARE(forB->lblSubTotal->text(), QStringLiteral("$0.00"));
        tick(forB->chkBand);
        click(button(forB, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // B's single line starts again at rank 0, and A's two lines are still stored under A's own
        // key.
        QCOMPARE(storedItems(*gProgram.InvoiceID), QStringList{"P002|Band Kit|1|100000|0"});
        QCOMPARE(storedItems(aKey), (QStringList{"P001|Exercise Video|1|199500|0", "P003|Gym Ball|1|200000|1"}));
        // Back to A: A's own lines again.
        choosePatient(m_patient, QStringLiteral("Able, Amy"));
        // No key is given on the way back to A, so the load has to find the stored program through
        // the patient.
        QCOMPARE(gNumItems, qint16(2));
        QCOMPARE(gProgram.Items[1].PartNumber, QStringLiteral("P003"));
    }

    // "Nbr:" holds the card number for a card method and the order number for a
    // purchase order; switching never carries one into the other.
    void purchaseOrderNumber()
    {
        // Set in memory before the window opens, which reads the method and the number from the
        // program.
        gProgram.PayMethod = QStringLiteral("Purchase Order");
        gProgram.CardNum = QStringLiteral("PO-7731");
        auto *w = WindowRegistry::show<frmItems>();
        QCOMPARE(w->txtCardNum->text(), QStringLiteral("PO-7731"));
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // for a control whose window is not on screen.
        QVERIFY(!w->txtCardNum->isHidden() && !w->lblCardNum->isHidden());
        QVERIFY(w->txtCardDate->isHidden() && w->lblCardDate->isHidden());
        QVERIFY(w->txtNameOnCard->isHidden() && w->lblNameOnCard->isHidden());

        chooseEntry(w->cboPayMethod, QStringLiteral("VISA"));
        QVERIFY(!w->txtCardDate->isHidden() && !w->txtNameOnCard->isHidden());
        // The order number must not turn up as a card number, so the box is empty after the switch
        // to a card.
        QCOMPARE(w->txtCardNum->number(), QString());
        typeNumber(w->txtCardNum, kCard);
        QCOMPARE(w->txtCardNum->text(), MaskedCardNumber(kCard));

        chooseEntry(w->cboPayMethod, QStringLiteral("Purchase Order"));
        // The window remembers the order number while a card method is chosen, and the card number
        // typed in between has not replaced it.
        QCOMPARE(w->txtCardNum->text(), QStringLiteral("PO-7731"));
        typeNumber(w->txtCardNum, QStringLiteral("PO-8000"));
        // An order number stays readable after the focus has left the box; the mask is for card
        // numbers.
        QCOMPARE(w->txtCardNum->text(), QStringLiteral("PO-8000"));
        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(gProgram.PayMethod, QStringLiteral("Purchase Order"));
        QCOMPARE(gProgram.CardNum, QStringLiteral("PO-8000"));

        // A card program switched to a purchase order starts with no order number.
        gProgram.PayMethod = QStringLiteral("VISA");
        gProgram.CardNum = kCard;
        auto *card = WindowRegistry::show<frmItems>();
        chooseEntry(card->cboPayMethod, QStringLiteral("Purchase Order"));
        // The card number may not appear in the clear as an order number, so the box starts empty,
        // and OK then stores an empty number.
        QCOMPARE(card->txtCardNum->text(), QString());
        click(button(card, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(gProgram.CardNum, QString());
    }

    // No date shows as an empty box and is stored as the no-date value; a typed date
    // keeps its century; a card's month and year stand for the month's last day.
    void cardDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        // 1 January 1990 stands for no date. The clinic's 4/30/2027 is in the box first, so this
        // row also shows that a date can be removed.
        QTest::newRow("empty") << "" << QDate(1990, 1, 1);
        QTest::newRow("two-digit year") << "5/31/26" << QDate(2026, 5, 31);
        // Two parts are read as month and year, not as 28 February. February 2028 is in a leap
        // year, so its last day is the 29th.
        QTest::newRow("month and year") << "2/28" << QDate(2028, 2, 29);
        QTest::newRow("ISO") << "2029-07-04" << QDate(2029, 7, 4);
    }
    void cardDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        auto *w = WindowRegistry::show<frmItems>();
        retype(w->txtCardDate, typed);
        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Just the date is compared here; the time of day has its own test in
        // bareOkKeepsTheCardDate().
        QCOMPARE(gProgram.CardDate.date(), expected);
        QVERIFY(gProgram.InvoiceID);
        auto *again = WindowRegistry::show<frmItems>();
        // The rows use the year 1990 for the no-date value alone, so the year is enough to expect
        // an empty box.
        QCOMPARE(again->txtCardDate->text(),
                 expected.year() == 1990 ? QString() : GeneralDate(QDateTime(expected, QTime(0, 0))));
    }

    // A bare "OK" stores the card date the window showed, in the short date form of each
    // locale ("C" is what the tests' C.UTF-8 gives: "28 Dec 2028"); the order items
    // window shows and keeps a time of day too.
    void bareOkKeepsTheCardDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("shown");
        // Each entry holds the locale, the date as the clinic window shows it, and the date with
        // its time as the order items window shows it.
        const QString locales[][3] = {{"C", "28 Dec 2028", "28 Dec 2028 14:30:00"},
                                      {"en_GB", "28/12/2028", "28/12/2028 14:30:00"},
                                      {"en_US", "12/28/2028", "12/28/2028 2:30:00 PM"},
                                      {"de_DE", "28.12.2028", "28.12.2028 14:30:00"}};
        // Four locales and two windows give eight rows, each named after its window and locale.
        for (const auto &l : locales) {
            QTest::addRow("clinic, %s", qPrintable(l[0])) << l[0] << "clinic" << l[1];
            QTest::addRow("order items, %s", qPrintable(l[0])) << l[0] << "items" << l[2];
        }
    }
    void bareOkKeepsTheCardDate()
    {
        QFETCH(QString, locale);
        QFETCH(QString, window);
        QFETCH(QString, shown);
        // Set before the window opens, so that the date is written and read back in this locale.
        // The destructor restores the old one even when a failed comparison leaves the test early.
        const LocaleScope scope(locale);
        const QDateTime cardDate(QDate(2028, 12, 28), QTime(0, 0));
        gClinic.CardDate = cardDate;
        Form *w = nullptr;
        QLineEdit *box = nullptr;
        if (window == QLatin1String("clinic")) {
            auto *clinic = WindowRegistry::show<frmClinic>();
            w = clinic;
            box = clinic->txtCardDate;
        } else {
            gProgram.PayMethod = QStringLiteral("VISA");
            gProgram.CardNum = kCard;
            // 14 * 3600 + 30 * 60 = 52200 seconds after midnight, which is 14:30, or 2:30 PM in
            // the US form.
            gProgram.CardDate = cardDate.addSecs(14 * 3600 + 30 * 60);
            auto *items = WindowRegistry::show<frmItems>();
            w = items;
            box = items->txtCardDate;
        }
        QCOMPARE(box->text(), shown);
        screenshot(w, QStringLiteral("%1_card_date_%2").arg(w->objectName(), locale));

        // Nothing was typed, so the window has to read back the very text it wrote. A form it
        // could not read would raise the message counted below.
        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(m_dialogs->count(QStringLiteral("message")), 0);
        if (window == QLatin1String("clinic")) {
            QVERIFY(!WindowRegistry::find<frmClinic>());
            // The clinic's card date is stored at midnight, whereas the program's keeps its 14:30.
            QCOMPARE(storedCardDate(QStringLiteral("Clinic")), QStringLiteral("2028-12-28 00:00:00"));
        } else {
            QVERIFY(!WindowRegistry::find<frmItems>());
            QCOMPARE(storedCardDate(QStringLiteral("Invoice"), *gProgram.InvoiceID),
                     QStringLiteral("2028-12-28 14:30:00"));
        }
    }

    // A card date that is no date is refused with a message that names the field; the
    // window stays open and nothing is stored until the date is mended.
    void badCardDateIsRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("typed");
        for (const char *window : {"clinic", "items"}) {
            // The three rows fail in different ways: a month 31 in a full date, a month 13 where
            // two parts mean month and year, and a valid date with words after it.
            QTest::addRow("%s, no month 31", window) << window << "31/31/99";
            QTest::addRow("%s, month 13 of a year", window) << window << "13/28";
            QTest::addRow("%s, words after the date", window) << window << "12/28/2028 soon";
        }
    }
    void badCardDateIsRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, typed);
        const bool clinic = window == QLatin1String("clinic");
        // A stored row to stay as it is.
        const QString before = QStringLiteral("2027-04-30 00:00:00");
        // Stores one good row for the window under test, so the refusal can be seen to leave it
        // alone. The other table stays empty, which the counts below rely on.
        if (clinic) {
            SaveClinicInfo();
        } else {
            gProgram.Modified = true;
            SaveCurrentProgram(false);
        }
        // Copies of both records, because a refused OK may change neither of them, whichever
        // window is open.
        const ClinicRecord clinicBefore = gClinic;
        const ProgramRecord programBefore = gProgram;
        // The two window classes are different pointer types. Casting one arm to Form * gives the
        // conditional a common type to which the other converts.
        Form *w = clinic ? static_cast<Form *>(WindowRegistry::show<frmClinic>()) : WindowRegistry::show<frmItems>();
        // Both windows give this box the same object name, so one lookup serves either.
        auto *box = w->findChild<QLineEdit *>(QStringLiteral("txtCardDate"));
        retype(box, typed);

        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(m_dialogs->messages(),
                 QStringList{QStringLiteral("Card date: \"%1\" is not a date. Type the expiry as month and year (12/28)"
                                            " or as a date (12/31/2028).")
                                 .arg(typed)});
        QCOMPARE(m_dialogs->asked().first().request.icon, MsgIcon::Exclamation);
        // It must be the same window as before, not a new one opened in its place.
        QVERIFY(clinic ? WindowRegistry::find<frmClinic>() == w : WindowRegistry::find<frmItems>() == w);
        QCOMPARE(box->text(), typed);
        // The refused text is left selected, so the next key typed replaces it.
        QCOMPARE(box->selectedText(), typed);
        QVERIFY(gClinic == clinicBefore);
        QVERIFY(gProgram == programBefore);
        // The one stored row belongs to the window under test; the refused OK adds none to either
        // table.
        QCOMPARE(count(QStringLiteral("Clinic")), clinic ? 1 : 0);
        QCOMPARE(count(QStringLiteral("Invoice")), clinic ? 0 : 1);
        if (clinic)
            QCOMPARE(storedCardDate(QStringLiteral("Clinic")), before);
        else
            QCOMPARE(storedCardDate(QStringLiteral("Invoice"), *gProgram.InvoiceID), before);

        // Mended, the same "OK" stores it.
        retype(box, QStringLiteral("12/28"));
        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Still the one message from the first attempt: the mended date raises no second one.
        QCOMPARE(m_dialogs->count(QStringLiteral("message")), 1);
        // 12/28 is December 2028, which stands for the last day of that month, the 31st.
        const QString mended = QStringLiteral("2028-12-31 00:00:00");
        if (clinic)
            QCOMPARE(storedCardDate(QStringLiteral("Clinic")), mended);
        else
            QCOMPARE(storedCardDate(QStringLiteral("Invoice"), *gProgram.InvoiceID), mended);
    }

    // The window's close box acts like Cancel: the ticked video reaches neither the item count nor
    // the database, and both states are brought back.
    void closeBoxStoresNothing()
    {
        auto *w = WindowRegistry::show<frmItems>();
        tick(w->chkVideo);
        w->subWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(count(QStringLiteral("Invoice")), 0);
        QCOMPARE(gNumItems, qint16(0));
        QCOMPARE(m_fake->toolbarStates, (QList<ToolbarState>{ToolbarState::NoButtons, ToolbarState::PatientCurrent}));
        QCOMPARE(m_fake->menuStates, (QList<MenuState>{MenuState::CommandsLocked, MenuState::AllEnabled}));
    }

    // A store that fails shows the store's one message and leaves the window open with
    // its edits and its states; nothing changes in memory or in the database.
    void failedStoreKeepsTheWindow()
    {
        // Makes the database refuse the order lines, so the store fails after it has begun and not
        // at a check before it.
        gMainDb->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Items"
                                        " BEGIN SELECT RAISE(ABORT, 'no order lines today'); END"));
        const ProgramRecord before = gProgram;
        auto *w = WindowRegistry::show<frmItems>();
        tick(w->chkBall);

        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // One dialog in all: the failure is reported once and not again by a caller.
        QCOMPARE(m_dialogs->asked().size(), 1);
        QCOMPARE(m_dialogs->asked().first().request.title, QStringLiteral("Error in cmdOKCancel_Click"));
        QVERIFY(m_dialogs->messages().first().contains(QStringLiteral("no order lines today")));
        QCOMPARE(WindowRegistry::find<frmItems>(), w);
        QVERIFY(w->chkBall->isChecked());
        // The window is still open, so its own states must stay in force; the earlier ones come
        // back when it closes.
        QCOMPARE(gToolbarState, ToolbarState::NoButtons);
        QCOMPARE(gMenuState, MenuState::CommandsLocked);
        QVERIFY(gProgram == before);
        QCOMPARE(gNumItems, qint16(0));
        // The trigger refuses the order lines alone, yet no program row may remain either: the two
        // are stored together or not at all.
        QCOMPARE(count(QStringLiteral("Invoice")), 0);
    }

    // ------------------------------------------------------------ clinic window

    void clinicOpensFromTheRecord()
    {
        // An empty record shows what the window falls back to: the first entry of both lists and
        // an empty card date.
        gClinic = ClinicRecord();
        gSiteNumber = 1234567890;
        auto *w = WindowRegistry::show<frmClinic>();

        QCOMPARE(w->caption(), QStringLiteral("Clinic Information"));
        QCOMPARE(m_fake->menuStates, QList<MenuState>{MenuState::CommandsLocked});
        QCOMPARE(m_fake->toolbarStates, QList<ToolbarState>{ToolbarState::HelpOnly});
        QCOMPARE(w->cboPayMethod->currentText(), QStringLiteral("VISA"));
        QCOMPARE(w->cboShipMethod->currentText(), QStringLiteral("UPS Ground"));
        QStringList pay, ship;
        for (int i = 0; i < w->cboPayMethod->count(); ++i)
            pay << w->cboPayMethod->itemText(i);
        for (int i = 0; i < w->cboShipMethod->count(); ++i)
            ship << w->cboShipMethod->itemText(i);
        QCOMPARE(pay, (QStringList{"VISA", "Master Card", "Purchase Order"}));
        // This list spells the second entry UPS 2 Day, unlike the UPS 2-Day of the order items
        // window. A text taken from one window is therefore no entry of the other.
        QCOMPARE(ship, (QStringList{"UPS Ground", "UPS 2 Day", "UPS Next Day"}));
        QVERIFY(!w->txtCardNum->isHidden() && !w->txtCardDate->isHidden() && !w->txtNameOnCard->isHidden());
        QCOMPARE(w->txtCardDate->text(), QString());
        QCOMPARE(w->SiteNumBox->text(), QStringLiteral("1234567890"));
        screenshot(w, QStringLiteral("frmClinic_empty"));
        // The site number can be read but not edited, and the keyboard passes over its box.
        QVERIFY(w->SiteNumBox->isReadOnly());
        QCOMPARE(w->SiteNumBox->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w->lblSiteNum->text(), QStringLiteral("Site  #:"));
        QCOMPARE(w->txtName->maxLength(), 50);
        QCOMPARE(w->txtPhone->maxLength(), 20);
        QCOMPARE(w->txtCardNum->maxLength(), 20);
        QCOMPARE(w->txtNameOnCard->maxLength(), 30);
        QCOMPARE(button(w, 0)->toolTip(), QStringLiteral("Save changes and exit"));
        QCOMPARE(button(w, 1)->toolTip(), QStringLiteral("Discard changes and exit"));
    }

    // A stored method that is no entry chooses the first; a purchase order hides the
    // six card controls, which keep their contents.
    void clinicPaymentRule()
    {
        gClinic.PayMethod = QStringLiteral("Purchase Order");
        // The spelling of the order items window, which is no entry here, so the window falls back
        // to UPS Ground.
        gClinic.ShipMethod = QStringLiteral("UPS 2-Day");
        auto *w = WindowRegistry::show<frmClinic>();
        // The controls belong to several classes, so the list type is written out; it could not be
        // deduced from them.
        for (QWidget *c : std::initializer_list<QWidget *>{w->lblCardNum, w->txtCardNum, w->lblCardDate, w->txtCardDate,
                                                           w->lblNameOnCard, w->txtNameOnCard})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        QCOMPARE(w->cboShipMethod->currentText(), QStringLiteral("UPS Ground"));
        screenshot(w, QStringLiteral("frmClinic_purchase_order"));
        chooseEntry(w->cboPayMethod, QStringLiteral("VISA"));
        QVERIFY(!w->txtCardNum->isHidden() && !w->lblNameOnCard->isHidden());
        screenshot(w, QStringLiteral("frmClinic_visa"));
        // The number and the name were hidden, not cleared, and are there again when a card method
        // is chosen.
        QCOMPARE(w->txtCardNum->text(), MaskedCardNumber(kCard));
        QCOMPARE(w->txtNameOnCard->text(), QStringLiteral("R. Physio"));
        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(gClinic.PayMethod, QStringLiteral("VISA"));
        // OK stores what the window shows, so the fallback entry replaces the method that was no
        // entry.
        QCOMPARE(gClinic.ShipMethod, QStringLiteral("UPS Ground"));
    }

    // Text dropped on the masked number goes into the number, not into its mask.
    void droppedTextJoinsTheNumber()
    {
        auto *w = WindowRegistry::show<frmClinic>();
        CardNumberBox *box = w->txtCardNum;
        QCOMPARE(box->text(), MaskedCardNumber(kCard));
        QMimeData mime;
        mime.setText(QStringLiteral("99"));
        // Four pixels inside the right edge, behind the last character, so the dropped digits are
        // added at the end of the number.
        const QPoint end(box->width() - 4, box->height() / 2);
        // The drag has to enter the box before the drop, as it does with a real mouse. Both events
        // are handled before sendEvent() returns, so the data on the stack lives long enough.
        QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent drop(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(box, &drop);
        QCOMPARE(box->number(), kCard + QStringLiteral("99"));
        QCOMPARE(box->text(), MaskedCardNumber(kCard + QStringLiteral("99")));
    }

    // Leaving the name box starts an empty address with the clinic's name. The address boxes also
    // limit their own text, and the copy button takes the billing address over as it is.
    void clinicAddresses()
    {
        gClinic = ClinicRecord();
        auto *w = WindowRegistry::show<frmClinic>();
        // One event serves for several sends, because sendEvent() does not take ownership of it.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(w->txtName, &out); // no name yet: no address line
        QCOMPARE(w->txtBillAddr->toPlainText(), QString());
        QTest::keyClicks(w->txtName, QStringLiteral("Lakeside Rehab"));
        QCoreApplication::sendEvent(w->txtName, &out);
        QCOMPARE(w->txtBillAddr->toPlainText(), QStringLiteral("Lakeside Rehab\n"));
        QCOMPARE(w->txtShipAddr->toPlainText(), QStringLiteral("Lakeside Rehab\n"));
        QTest::keyClicks(w->txtName, QStringLiteral(" East"));
        QCoreApplication::sendEvent(w->txtName, &out);
        // The address has text by now, so the longer name is not written into it; a user's own
        // address would be lost otherwise.
        QCOMPARE(w->txtBillAddr->toPlainText(), QStringLiteral("Lakeside Rehab\n"));

        // Seven lines are cut to the first five.
        w->txtBillAddr->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
        QCOMPARE(w->txtBillAddr->toPlainText(), QStringLiteral("1\n2\n3\n4\n5"));
        w->txtShipAddr->setPlainText(QString(300, QLatin1Char('x')));
        QCOMPARE(w->txtShipAddr->toPlainText().size(), 255);
        // The limit of 255 is measured on AddressText(), not on the plain text, for an address
        // that contains a line break.
        w->txtShipAddr->setPlainText(QStringLiteral("a\n") + QString(260, QLatin1Char('y')));
        QCOMPARE(AddressText(w->txtShipAddr).size(), 255);

        click(w->cmdCopyBillToShip);
        QCOMPARE(w->txtShipAddr->toPlainText(), QStringLiteral("1\n2\n3\n4\n5"));
        // Copying an empty address empties the other one too; the button does not keep the old
        // text.
        w->txtBillAddr->clear();
        click(w->cmdCopyBillToShip);
        QCOMPARE(w->txtShipAddr->toPlainText(), QString());
    }

    // "OK" stores every field, the card sealed, the addresses with CR-LF, the card date
    // without its time and with its century; the remembered toolbar state comes back.
    void clinicOkStores_data()
    {
        QTest::addColumn<QString>("typedDate");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("two-digit year") << "5/31/26" << QDate(2026, 5, 31);
        QTest::newRow("four-digit year") << "12/1/2031" << QDate(2031, 12, 1);
        // Month and year without a day again mean the last day, 31 December 2028.
        QTest::newRow("month and year") << "12/2028" << QDate(2028, 12, 31);
        // The time is accepted when typed but dropped, so midnight is expected.
        QTest::newRow("with a time of day") << "6/1/2024 2:30:00 PM" << QDate(2024, 6, 1);
    }
    void clinicOkStores()
    {
        QFETCH(QString, typedDate);
        QFETCH(QDate, expected);
        auto *w = WindowRegistry::show<frmClinic>();
        retype(w->txtName, QStringLiteral("Lakeside Rehab"));
        retype(w->txtPhone, QStringLiteral("555-0199"));
        w->txtBillAddr->setPlainText(QStringLiteral("Lakeside Rehab\n9 Shore Ln"));
        chooseEntry(w->cboPayMethod, QStringLiteral("Master Card"));
        typeNumber(w->txtCardNum, QStringLiteral("5500999988887777"));
        retype(w->txtCardDate, typedDate);
        chooseEntry(w->cboShipMethod, QStringLiteral("UPS Next Day"));

        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(!WindowRegistry::find<frmClinic>());
        // Opening and closing report one state each: the window's own, then the one that was in
        // force before.
        QCOMPARE(m_fake->toolbarStates, (QList<ToolbarState>{ToolbarState::HelpOnly, ToolbarState::PatientCurrent}));
        QCOMPARE(m_fake->menuStates, (QList<MenuState>{MenuState::CommandsLocked, MenuState::AllEnabled}));
        QCOMPARE(count(QStringLiteral("Clinic")), 1);
        // The record is copied, wiped and loaded again. If it then equals the copy, every compared
        // field has survived the way through the database, the sealed card number included.
        const ClinicRecord inMemory = gClinic;
        QCOMPARE(inMemory.CardDate, QDateTime(expected, QTime(0, 0)));
        gClinic = ClinicRecord();
        LoadClinicInfo();
        QVERIFY(gClinic == inMemory);
        QCOMPARE(gClinic.Name, QStringLiteral("Lakeside Rehab"));
        QCOMPARE(gClinic.BillAddr, QStringLiteral("Lakeside Rehab\r\n9 Shore Ln"));
        QCOMPARE(gClinic.CardNum, QStringLiteral("5500999988887777"));
        QCOMPARE(gClinic.ShipMethod, QStringLiteral("UPS Next Day"));
        const QString sealed = gMainDb->scalar(QStringLiteral("SELECT CardNum FROM Clinic")).toText();
        // The last four digits must not be readable in the sealed text either.
        QVERIFY(sealed.startsWith(FakeCardSealer::kMarker) && !sealed.contains(QStringLiteral("7777")));
    }

    void clinicFailedStoreKeepsTheWindow()
    {
        // init() stores no clinic row, so OK has to insert one and runs into this trigger.
        gMainDb->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Clinic"
                                        " BEGIN SELECT RAISE(ABORT, 'clinic is read-only today'); END"));
        const ClinicRecord before = gClinic;
        auto *w = WindowRegistry::show<frmClinic>();
        retype(w->txtName, QStringLiteral("Changed"));
        click(button(w, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_dialogs->asked().size(), 1);
        QVERIFY(m_dialogs->messages().first().contains(QStringLiteral("clinic is read-only today")));
        // The same window with the edited name still in it, so the user can try again without
        // typing anew.
        QCOMPARE(WindowRegistry::find<frmClinic>(), w);
        QCOMPARE(w->txtName->text(), QStringLiteral("Changed"));
        // The record in memory keeps its old values, because the store did not succeed.
        QVERIFY(gClinic == before);
        QCOMPARE(gToolbarState, ToolbarState::HelpOnly);
        QCOMPARE(gMenuState, MenuState::CommandsLocked);
    }

    void clinicCancelDiscards()
    {
        const ClinicRecord before = gClinic;
        auto *w = WindowRegistry::show<frmClinic>();
        retype(w->txtName, QStringLiteral("Changed"));
        chooseEntry(w->cboPayMethod, QStringLiteral("Purchase Order"));
        // Cancel drops both edits, writes no clinic row and brings back the earlier toolbar and
        // menu states.
        click(button(w, 1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gClinic == before);
        QCOMPARE(count(QStringLiteral("Clinic")), 0);
        QCOMPARE(gToolbarState, ToolbarState::PatientCurrent);
        QCOMPARE(gMenuState, MenuState::AllEnabled);
    }

private:
    std::unique_ptr<GuiHarness> m_harness;
    // Not owned: this and m_dialogs are set anew by init() from the harness of that test.
    FakeMainWindow *m_fake = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    qint32 m_patient = 0;
};

// Written out instead of using QTEST_MAIN, because the process has to be prepared before the
// application object exists and that object is the program's own Application class. The test
// object is declared after it and so is destroyed first.
int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    tst_Orders t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_orders.moc"

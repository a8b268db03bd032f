// The video-tape order form and the patient record through the main window's print and
// preview commands: PDF files read back with the poppler tools, the order lines of the
// current patient only, a CHECKSUM that overflows, and the preview drawing what prints.

#include "core/BusyGuard.h"
#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/printing/OrderDocuments.h"
#include "core/printing/RecordingSurface.h"
#include "core/services/CardSealer.h"
#include "core/services/PrintService.h"
#include "core/services/Services.h"
#include "gui/QtDialogs.h"
#include "gui/WindowRegistry.h"
#include "mainwindow/mdiCRN.h"
#include "printing/PrintDispatcher.h"
#include "printing/frmPrintPreview.h"
#include "support/ExternalTools.h"
#include "support/PrintJobFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/StoreFixtures.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes one order line straight into the Items table, past the program held in memory, so a form
// shows it after the program is next loaded. The quantity is fixed at 1 and price counts
// ten-thousandths: 199500 is $19.95.
void storeItem(qint32 invoiceId, int rank, const QString &part, const QString &description, qint64 price)
{
    // The values are bound by position, with rank last, although it is the second parameter of
    // this function.
    gMainDb->Execute(QStringLiteral("INSERT INTO Items (InvoiceID, PartNumber, Description, Qty, Price, RankOnOrder)"
                                    " VALUES (?1, ?2, ?3, 1, ?4, ?5)"),
                     {invoiceId, part, description, Currency::fromTenThousandths(price), rank});
}

// Makes the patient current and loads a program without naming a key. A program already stored for
// the patient is found with its order lines, so those rows have to be in the database before this
// call.
void choosePatient(qint32 patientId, const QString &name)
{
    gProgram.PatientID = patientId;
    gProgram.PatientName = name;
    // The key of the patient before must not be carried into the load.
    gProgram.InvoiceID.reset();
    gProgram.NewProgram = true;
    LoadProgram(std::nullopt);
}

} // namespace

class tst_OrderPrinting : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Declared after m_env, so that it is destroyed before it even where cleanup() has not run.
    std::unique_ptr<PrintJobFixture> m_job;

    void menu(const QString &name) { m_job->menu(name); }

private slots:
    // The forms are compared as text, and dates such as 4/30/2027 are expected in the US form
    // whatever locale the machine has.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        // The environment comes first and the print fixture last, once the globals hold what a
        // form is to show. The globals are set again for each test because a test may change them:
        // overflowingChecksumAbortsTheJob() leaves the site number at 5.
        m_env = std::make_unique<TestEnvironment>();
        gZoom = 1.0f;
        gSiteNumber = 1000;
        gClinic.Name = QStringLiteral("Lakeside Therapy");
        gClinic.Phone = QStringLiteral("555-0142");
        gClinic.BillAddr = QStringLiteral("Lakeside Therapy\r\n9 Shore Ln\r\nSpringfield");
        gClinic.PayMethod = QStringLiteral("VISA");
        gClinic.CardNum = QStringLiteral("4111222233334444");
        gClinic.CardDate = QDateTime(QDate(2027, 4, 30), QTime(0, 0));
        gClinic.NameOnCard = QStringLiteral("L. Therapy");
        gClinic.ShipMethod = QStringLiteral("UPS Ground");
        gOrderInfo.OrderFax = QStringLiteral("800-555-0101");
        gOrderInfo.OrderPhone = QStringLiteral("800-555-0100");
        m_job = std::make_unique<PrintJobFixture>();
    }
    void cleanup()
    {
        // The reverse of the order in init(): the print fixture goes while its environment still
        // stands.
        m_job.reset();
        m_env.reset();
    }

    // Patient A's order form shows A's order; patient B's, printed next, none of it.
    void orderFormOfTheCurrentPatient()
    {
        ScriptedDialogs seam;
        const qint32 a = addPatient(QStringLiteral("Able, Amy"));
        const qint32 aProgram = addProgram(a, QDateTime(QDate(2026, 5, 6), QTime(9, 0)), 0);
        // Leaves the two lines stored next as the sole rows of the table, whatever it held before.
        gMainDb->Execute(QStringLiteral("DELETE FROM Items"));
        storeItem(aProgram, 0, QStringLiteral("P001"), QStringLiteral("Exercise Video"), 199500);
        storeItem(aProgram, 1, QStringLiteral("P003"), QStringLiteral("Gym Ball"), 200000);
        // Tax is a percentage, here 5. The card number is sealed before it is stored, yet the form
        // is expected to show it in plain digits, so loading the program has to open it again.
        gMainDb->Execute(QStringLiteral("UPDATE Invoice SET Tax = 5, ShipMethod = 'UPS Next Day', PayMethod = 'VISA',"
                                        " BillAddr = ?1, CardNum = ?2, CardDate = ?3 WHERE InvoiceID = ?4"),
                         {gClinic.BillAddr, cardSealer().seal(gClinic.CardNum), gClinic.CardDate, aProgram});
        choosePatient(a, QStringLiteral("Able, Amy"));
        // The exercises are set in memory, after the load, and are not stored. The site number
        // 1000 plus the codes 101 and 205 gives the CHECKSUM 1306 expected below.
        gNumExercises = 2;
        for (int i = 0; i < 2; ++i) {
            ExerciseRecord &e = gProgram.Exercises[size_t(i)];
            e.code = QString::number(101 + i * 104); // 101 and 205
            e.Desc = QStringLiteral("Heel slide %1").arg(i + 1);
            e.HasVideo = true;
            e.VideoReps = 10;
            e.VideoHold = 3;
            e.VideoSets = 2;
        }

        menu(QStringLiteral("mnuPrintVideo"));

        QCOMPARE(seam.count(QStringLiteral("message")), 0);
        QCOMPARE(pdfPageCount(m_job->pdf()), 1);
        const QString form = pdfText(m_job->pdf(), true);
        // The amounts follow from the two stored lines: 19.95 + 20.00 = 39.95, 5 percent of that
        // is 1.9975 and prints as 2.00, and with 14.00 for shipping the total is 55.95.
        // simplified() turns line breaks and column gaps into single spaces, so a text is found
        // however the columns are spaced.
        for (const char *expected : {"Lakeside Therapy, 555-0142",
                                     "1. BILL TO:",
                                     "2. SHIP TO:",
                                     "Billing address",
                                     "9 Shore Ln",
                                     "3. TAPE CONTENT",
                                     "Patient: Able, Amy",
                                     "Heel slide 2",
                                     "CHECKSUM: 1306",
                                     "4. PAYMENT METHOD",
                                     "5. ORDER QUANTITY & PRICE",
                                     "Card #: 4111222233334444",
                                     "Exp Date: 4/30/2027",
                                     "Exercise Video",
                                     "Gym Ball",
                                     "1 x $19.95 = $19.95",
                                     "Next Day $14.00",
                                     "= $39.95",
                                     "= $2.00",
                                     "= $55.95",
                                     "Please FAX completed order form to Corvane, Inc. at 800-555-0101",
                                     "For questions, call Corvane, Inc. at 800-555-0100"})
            QVERIFY2(form.simplified().contains(QLatin1String(expected)), expected);

        // B has no stored program. A's lines are still in gProgram here, and the load inside
        // choosePatient() is the one step in this test that can take them out.
        const qint32 b = addPatient(QStringLiteral("Baker, Bob"));
        choosePatient(b, QStringLiteral("Baker, Bob"));
        menu(QStringLiteral("mnuPrintVideo"));
        const QString formB = pdfText(m_job->pdf(), true).simplified();
        QVERIFY(formB.contains(QStringLiteral("Patient: Baker, Bob")));
        QVERIFY(!formB.contains(QStringLiteral("Exercise Video")) && !formB.contains(QStringLiteral("Gym Ball")));
        // With no order lines the sum is a row of underscores instead of an amount.
        QVERIFY(formB.contains(QStringLiteral("= $__________")));
    }

    void patientRecordPrints()
    {
        ScriptedDialogs seam;
        // The record prints from memory; this test stores no program. Hold and sets are not set
        // here and print as 0s and 0, so the row ends in 12 0s 0. The code C7 is not a number,
        // which this document accepts.
        gProgram.PatientID = 1;
        gProgram.PatientName = QStringLiteral("Doe, Jane");
        gNumExercises = 1;
        gProgram.Exercises[0].code = QStringLiteral("C7");
        gProgram.Exercises[0].Desc = QStringLiteral("Wall push-up");
        gProgram.Exercises[0].Reps = 12;
        menu(QStringLiteral("mnuPrintPatientRecord"));
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
        QCOMPARE(pdfPageCount(m_job->pdf()), 1);
        const QString text = pdfText(m_job->pdf(), true).simplified();
        for (const char *expected :
             {"Site #: 1000", "Patient: Doe, Jane", "EXERCISE PROGRAM", "Nbr Code Description Reps Hold Sets",
              "1 C7 Wall push-up 12 0s 0", "EXERCISE LOG", "Date Notes", "Signature: ____"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
    }

    // A CHECKSUM beyond 32 bits stops the job with one message that names the exercise
    // whose code is too large, and leaves no page.
    void overflowingChecksumAbortsTheJob()
    {
        ScriptedDialogs seam;
        // 2147483000 + 12 = 2147483012 still fits, with 635 left up to 2147483647. Adding 1000
        // passes the limit, so the message has to name the second exercise and not the first.
        gSiteNumber = 2147483000;
        gNumExercises = 2;
        gProgram.Exercises[0].code = QStringLiteral("12");
        gProgram.Exercises[0].HasVideo = true;
        gProgram.Exercises[1].code = QStringLiteral("1000");
        gProgram.Exercises[1].Desc = QStringLiteral("Wall push-up");
        gProgram.Exercises[1].HasVideo = true;
        menu(QStringLiteral("mnuPrintVideo"));
        // Comparing the whole list, not one entry of it, also shows that no second message
        // followed.
        QCOMPARE(seam.messages(), QStringList{QStringLiteral(
                                      "Error: 6 Overflow: the order form cannot be printed because the code 1000 of"
                                      " exercise 2 (Wall push-up) is too large for its CHECKSUM. The site number"
                                      " and the codes of the exercises on the tape must add up to a whole number"
                                      " from -2147483648 to 2147483647.")});
        QCOMPARE(seam.asked().first().request.title, QStringLiteral("Error in PrintDocument"));
        // An aborted job has to give back what it took: the open job, the wait cursor and the busy
        // state. A missing file and a file without pages both count as nothing printed.
        QVERIFY(!m_job->printing().jobOpen());
        QVERIFY(!QFile::exists(m_job->pdf()) || pdfPageCount(m_job->pdf()) == 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!BusyGuard::isBusy());
        QCOMPARE(m_job->main().statusPanel(1)->text(), QStringLiteral("Printing failed"));
        // The next job works.
        gSiteNumber = 5;
        // The same two exercises print once the sum fits: 5 + 12 + 1000 = 1017.
        menu(QStringLiteral("mnuPrintVideo"));
        QVERIFY(pdfText(m_job->pdf(), true).contains(QStringLiteral("CHECKSUM: 1017")));
    }

    // The preview at zoom 1 draws exactly what the printer is given.
    void previewDrawsWhatPrints_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::newRow("order form") << DocumentKind::VideoOrderForm;
        QTest::newRow("patient record") << DocumentKind::PatientRecord;
    }
    void previewDrawsWhatPrints()
    {
        QFETCH(DocumentKind, kind);
        gProgram.PatientName = QStringLiteral("Doe, Jane");
        gProgram.ShipMethod = QStringLiteral("UPS 2-Day");
        gProgram.Items[0] = {QStringLiteral("P002"), QStringLiteral("Band Kit"), 1,
                             Currency::fromTenThousandths(100000)};
        // Chosen before the preview is built, because the preview has its page count ready as soon
        // as its constructor returns.
        gDocumentKind = kind;
        frmPrintPreview preview(m_job->printing());
        QCOMPARE(preview.statusPanel->text(), QStringLiteral("Page: 1 of 1"));
        // One step in must end at exactly 1, since the rows compared below are recorded at that
        // zoom.
        preview.button(QStringLiteral("ZoomIn"))->trigger();
        QCOMPARE(gZoom, 1.0f);

        RecordingSurface paper(fontMetrics());
        // The zoom is kept across the direct print call and put back before the preview's page is
        // read.
        const float zoom = gZoom;
        // The document function is called directly, with preview mode off, so that it draws as it
        // would for the printer.
        gPreviewMode = false;
        if (kind == DocumentKind::VideoOrderForm)
            PrintOrderForm(paper);
        else
            PrintPatientRecord(paper);
        gZoom = zoom;
        // Compares the complete list of rows recorded for the first page, so an extra, missing or
        // shifted row fails the test.
        QCOMPARE(preview.PagePrev[0]->surface().rows(0), paper.rows(0));
    }
};

// The macro supplies main(), which builds the application object and runs the private slots. The
// moc file has to be included here because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_OrderPrinting)
#include "tst_orderprinting.moc"

// The current program against a real main database: storing as a further or a
// replacing program, loading the latest one, new programs from the clinic's defaults,
// the shut-down question, and stores that fail part way.

#include "core/ErrorGuard.h"
#include "core/modHelpers.h"
#include "core/model/ExerciseRows.h"
#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/services/Dialogs.h"
#include "support/FakeMainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include "support/StoreFixtures.h"
#include <QCoreApplication>

#include <QtTest>

namespace {

// Every row of the stored-program tables, as text, to compare before and after.
QStringList dumpStoredPrograms()
{
    QStringList out;
    for (const char *table : {"Invoice", "Exercise", "Items"}) {
        // Ordering by rowid makes two dumps comparable, and a row stored again under a new key
        // shows up as a difference.
        auto rs = gMainDb->OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        for (; !rs->atEOF(); rs->MoveNext()) {
            // The table name leads the row, so rows of different tables cannot be mistaken for
            // each other.
            QStringList row{QLatin1String(table)};
            for (const auto &f : rs->fields())
                row << rs->field(f.name).toText();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Most fields depend on n, so an exercise that lands in the wrong slot, or a column swapped with
// another, shows in a comparison. For n = 5 the id is 105, Reps 15 and Hold 2, with a movie and a
// video; an even n has neither. The third picture and instruction stay empty to cover blank
// columns.
ExerciseRecord exercise(int n)
{
    ExerciseRecord e;
    e.ExerciseID = 100 + n;
    e.code = QStringLiteral("C%1").arg(n);
    e.Desc = QStringLiteral("Exercise number %1").arg(n);
    e.AbbrevDesc = QStringLiteral("Ex %1").arg(n);
    e.Reps = qint16(10 + n);
    e.Hold = qint16(n % 3);
    e.Sets = 2;
    e.Movie = n % 2 ? QStringLiteral("%1.AVI").arg(n) : QString();
    e.Icon = QStringLiteral("%1.JPG").arg(n);
    e.Picture = {QStringLiteral("%1_1.JPG").arg(n), QStringLiteral("%1_2.JPG").arg(n), QString()};
    e.Instruct = {QStringLiteral("Stand tall."), QStringLiteral("Move slowly, line %1.").arg(n), QString()};
    e.HasVideo = n % 2;
    e.VideoReps = 3;
    e.VideoHold = 1;
    e.VideoSets = qint16(n);
    return e;
}

// n must not exceed the number of slots. Records behind n keep what they held, and only the count
// marks them as unused.
void setExercises(int n)
{
    for (int i = 0; i < n; ++i)
        gProgram.Exercises[size_t(i)] = exercise(i);
    gNumExercises = qint16(n);
}

// The patient as the patient list's "OK" leaves it, with its latest program loaded.
void choosePatient(qint32 patientId, const QString &name)
{
    gProgram.PatientID = patientId;
    gProgram.PatientName = name;
    gProgram.InvoiceID.reset();
    // Tells the next store to add a program. LoadProgram leaves the flag set when it finds an
    // earlier program, so opening a patient does not put that program at risk of being replaced.
    gProgram.NewProgram = true;
    // Without a key the current patient decides which program is loaded, so PatientID has to be
    // set before this call.
    LoadProgram(std::nullopt);
}

} // namespace

// Each test runs against databases, a main window and dialogs built afresh in init(). A test adds
// rows with the fixtures, makes a patient current, changes gProgram and its counts, and calls
// SaveCurrentProgram or LoadProgram. It then checks three places: the tables, the globals, and
// what the window and the dialogs recorded.
class tst_ProgramStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_main = std::make_unique<FakeMainWindow>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // These clinic values are the defaults that a new program starts from; newProgram compares
        // against them one by one.
        gClinic.Name = QStringLiteral("Riverside Physio");
        gClinic.Phone = QStringLiteral("555-0142");
        gClinic.BillAddr = QStringLiteral("1 River Rd\r\nSpringfield");
        gClinic.PayMethod = QStringLiteral("Visa");
        gClinic.CardNum = QStringLiteral("4111111111111111");
        gClinic.CardDate = QDateTime(QDate(2027, 4, 1), QTime(0, 0));
        gClinic.NameOnCard = QStringLiteral("R. Physio");
        gClinic.ShipAddr = QStringLiteral("1 River Rd");
        gClinic.ShipMethod = QStringLiteral("Ground");
        // The provider for new programs. A store overwrites it with the provider of the stored
        // program.
        gProvider = QStringLiteral("Dr. Lane");
    }
    void cleanup()
    {
        // Taken down in the reverse of the order in init(), so the environment outlives the window
        // and the dialogs.
        m_dialogs.reset();
        m_main.reset();
        m_env.reset();
    }

    void nothingStoredOrAsked_data()
    {
        QTest::addColumn<bool>("withPatient");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("questions");
        QTest::newRow("no patient, asking") << false << true << true << 0;
        // Without a patient nothing is stored, even for a modified program and with no question
        // asked.
        QTest::newRow("no patient, not asking") << false << true << false << 0;
        QTest::newRow("not modified, asking") << true << false << true << 0;
        QTest::newRow("not modified, not asking") << true << false << false << 0;
        // No leaves the program modified, so the second call asks again: two calls, two questions.
        QTest::newRow("answered No twice") << true << true << true << 2;
    }
    void nothingStoredOrAsked()
    {
        QFETCH(bool, withPatient);
        QFETCH(bool, modified);
        QFETCH(bool, ask);
        QFETCH(int, questions);
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        if (withPatient)
            choosePatient(p, QStringLiteral("Smith, John"));
        setExercises(2);
        gProgram.Modified = modified;
        // One answer for each call. The rows that expect no question leave both unused.
        m_dialogs->answer(MsgResult::No);
        m_dialogs->answer(MsgResult::No);

        SaveCurrentProgram(ask);
        SaveCurrentProgram(ask);

        QCOMPARE(m_dialogs->count(QStringLiteral("message")), questions);
        QCOMPARE(count(QStringLiteral("Invoice")), 0);
        // A call that stores nothing must leave the flag as it found it, or the changes would be
        // lost without a question later.
        QCOMPARE(gProgram.Modified, modified);
    }

    void shutDownQuestionStoresOnYes()
    {
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        choosePatient(p, QStringLiteral("Smith, John"));
        setExercises(1);
        gProgram.Modified = true;
        // The answer is queued before the call, because the question is put and answered inside
        // it.
        m_dialogs->answer(MsgResult::Yes);

        SaveCurrentProgram(true);

        QCOMPARE(m_dialogs->asked().size(), 1);
        const MessageRequest &q = m_dialogs->asked().first().request;
        QCOMPARE(q.text, QStringLiteral("Save current exercise program in database"));
        QCOMPARE(q.title, QStringLiteral("Exercise Program Modified"));
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        QCOMPARE(q.icon, MsgIcon::Information);
        QCOMPARE(q.defaultButton, 0);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PatientID = ?1"), {p}), 1);
        QVERIFY(!gProgram.Modified);
    }

    // The first store after choosing a patient adds a program; later stores replace it.
    void storeAddsThenReplaces()
    {
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        // A second patient with a program of her own shows that a replacing store stays within the
        // right program.
        const qint32 other = addPatient(QStringLiteral("Other, Ann"));
        const qint32 first = addInvoice(p, QDateTime(QDate(2024, 1, 5), QTime(9, 0)), QStringLiteral("Dr. Old"));
        for (int i = 0; i < 3; ++i)
            addExerciseRow(first, i, 1 + i, QStringLiteral("Old %1").arg(i));
        const qint32 othersProgram = addInvoice(other, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));

        choosePatient(p, QStringLiteral("Smith, John"));
        QCOMPARE(gProgram.InvoiceID, OptionalKey(first));
        // An earlier program is loaded and its key is current, yet the next store must still add.
        // The flag decides this, not the presence of a key.
        QVERIFY(gProgram.NewProgram);
        QCOMPARE(gNumExercises, qint16(3));

        setExercises(12);
        gNumItems = 2;
        // Amounts are whole ten-thousandths: 199500 is 19.95 and 45000 is 4.50.
        gProgram.Items[0] = {QStringLiteral("VT-1"), QStringLiteral("Video tape"), 1,
                             Currency::fromTenThousandths(199500)};
        gProgram.Items[1] = {QStringLiteral("SH-1"), QStringLiteral("Shipping"), 2,
                             Currency::fromTenThousandths(45000)};
        gProgram.Provider = QStringLiteral("Dr. Moss");
        const QDateTime date(QDate(2024, 3, 9), QTime(15, 45, 10));
        gProgram.Date = date;
        gProgram.Modified = true;
        // Loading has already written status texts; after this only those of the store remain.
        m_main->statusTexts.clear();

        SaveCurrentProgram(false);

        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PatientID = ?1"), {p}), 2);
        // The store puts the key of the new row into gProgram.
        const qint32 added = *gProgram.InvoiceID;
        QVERIFY(added != first);
        QVERIFY(!gProgram.NewProgram);
        QVERIFY(!gProgram.Modified);
        // The provider just stored becomes the default for the next new program.
        QCOMPARE(gProvider, QStringLiteral("Dr. Moss"));
        QCOMPARE(m_main->statusTexts, QStringList{QStringLiteral("Status: Ready")});
        // The program that was loaded first keeps its three exercises; the twelve belong to the
        // added one.
        QCOMPARE(count(QStringLiteral("Exercise"), QStringLiteral("InvoiceID = ?1"), {first}), 3);
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT Provider FROM Invoice WHERE InvoiceID = ?1"), {added}).toText(),
                 QStringLiteral("Dr. Moss"));
        // The time has to survive to the second, not just the day.
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT \"Date\" FROM Invoice WHERE InvoiceID = ?1"), {added}).toDate(),
                 date);

        // Storing again replaces the added program: still two, the old rows gone.
        gProgram.Exercises[0].Reps = 42;
        // The first store cleared the flag, and a program that is not modified is skipped.
        gProgram.Modified = true;
        SaveCurrentProgram(false);

        const qint32 replaced = *gProgram.InvoiceID;
        // Replacing removes the old program and stores the current one under a new key. A key
        // noted before a store is therefore stale after it.
        QVERIFY(replaced != added);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PatientID = ?1"), {p}), 2);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("InvoiceID = ?1"), {added}), 0);
        // The rows that hang on the old key must go with it, or they would stay behind without a
        // program.
        QCOMPARE(count(QStringLiteral("Exercise"), QStringLiteral("InvoiceID = ?1"), {added}), 0);
        QCOMPARE(count(QStringLiteral("Items"), QStringLiteral("InvoiceID = ?1"), {added}), 0);
        QCOMPARE(count(QStringLiteral("Exercise"), QStringLiteral("InvoiceID = ?1"), {replaced}), 12);
        // The order lines are ranked from 0 in slot order, giving VT-1 rank 0 and SH-1 rank 1.
        QCOMPARE(gMainDb
                     ->scalar(QStringLiteral("SELECT group_concat(PartNumber || ':' || Qty || ':' || RankOnOrder)"
                                             " FROM (SELECT * FROM Items WHERE InvoiceID = ?1 ORDER BY RankOnOrder)"),
                              {replaced})
                     .toText(),
                 QStringLiteral("VT-1:1:0,SH-1:2:1"));
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("InvoiceID = ?1"), {othersProgram}), 1);

        // What was stored loads back slot for slot.
        const auto stored = gProgram.Exercises;
        // Empties the slots, so what is compared below can only have come from the database.
        gProgram.Exercises.fill(ExerciseRecord());
        LoadProgram(replaced);
        QCOMPARE(gNumExercises, qint16(12));
        for (int i = 0; i < 12; ++i)
            QCOMPARE(gProgram.Exercises[size_t(i)], stored[size_t(i)]);
        QCOMPARE(gProgram.Exercises[0].Reps, qint16(42));
        QCOMPARE(gProgram.Provider, QStringLiteral("Dr. Moss"));
        QCOMPARE(gNumItems, qint16(2));
        QCOMPARE(gProgram.Items[0], (OrderItem{QStringLiteral("VT-1"), QStringLiteral("Video tape"), 1,
                                               Currency::fromTenThousandths(199500)}));
        QCOMPARE(gProgram.Items[1], (OrderItem{QStringLiteral("SH-1"), QStringLiteral("Shipping"), 2,
                                               Currency::fromTenThousandths(45000)}));
        // The slot behind the last stored line must come back blank.
        QCOMPARE(gProgram.Items[2], OrderItem());
    }

    // A program without exercises or order lines is still stored, as a single header row.
    void programOfOnlyHeaderFields()
    {
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        choosePatient(p, QStringLiteral("Smith, John"));
        gNumItems = 0;
        gProgram.Modified = true;
        SaveCurrentProgram(false);
        QCOMPARE(count(QStringLiteral("Invoice")), 1);
        QCOMPARE(count(QStringLiteral("Exercise")), 0);
        QCOMPARE(count(QStringLiteral("Items")), 0);
    }

    // Empty payment and shipping methods are stored as no value; the card number sealed.
    void storedColumns()
    {
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        choosePatient(p, QStringLiteral("Smith, John"));
        // Both are emptied after choosePatient, which has filled them from the clinic's defaults.
        gProgram.PayMethod.clear();
        gProgram.ShipMethod.clear();
        gProgram.CardNum = QStringLiteral("5500005555555559");
        gProgram.Modified = true;
        SaveCurrentProgram(false);
        const qint32 key = *gProgram.InvoiceID;

        QCOMPARE(count(QStringLiteral("Invoice"),
                       QStringLiteral("InvoiceID = ?1 AND PayMethod IS NULL AND ShipMethod IS NULL"), {key}),
                 1);
        const QString raw =
            gMainDb->scalar(QStringLiteral("SELECT CardNum FROM Invoice WHERE InvoiceID = ?1"), {key}).toText();
        // The raw column has to begin with the sealer's marker, and the check after it makes sure
        // that no run of the number's digits is readable in it.
        QVERIFY(raw.startsWith(FakeCardSealer::kMarker));
        QVERIFY(!raw.contains(QStringLiteral("5555")));

        // A value left in memory must not survive the loading of a NULL column; it has to become
        // an empty text.
        gProgram.PayMethod = QStringLiteral("stale");
        LoadProgram(key);
        QCOMPARE(gProgram.PayMethod, QString());
        QCOMPARE(gProgram.ShipMethod, QString());
        QCOMPARE(gProgram.CardNum, QStringLiteral("5500005555555559"));
    }

    // Every exercise column goes through the one reader and writer, in each table that
    // holds exercises; the library's own columns only where the table has them.
    void exerciseRowsRoundTripInEveryTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("library");
        QTest::newRow("program") << "Exercise" << false;
        QTest::newRow("protocol") << "ProtocolExercise" << false;
        QTest::newRow("library") << "ExerciseLibrary" << true;
    }
    void exerciseRowsRoundTripInEveryTable()
    {
        QFETCH(QString, table);
        QFETCH(bool, library);
        ExerciseRecord e;
        e.ExerciseID = 90001;
        e.code = QStringLiteral("X-1");
        e.Desc = QStringLiteral("Heel slide");
        e.AbbrevDesc = QStringLiteral("Heel sl.");
        e.Joint = QStringLiteral("Knee");
        e.Motion = QStringLiteral("Flexion");
        e.Type = QStringLiteral("AROM");
        e.Reps = 12;
        // A negative number here and the largest 16-bit value in the next field check that neither
        // sign nor range is lost on the way.
        e.Hold = -3;
        e.Sets = 32767;
        e.Movie = QStringLiteral("m.avi");
        e.Icon = QStringLiteral("i.bmp");
        e.Picture = {QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2")};
        e.Instruct = {QStringLiteral("i0"), QStringLiteral("i1"), QStringLiteral("i2")};
        e.HasVideo = true;
        e.VideoReps = 5;
        e.VideoHold = 6;
        e.VideoSets = 7;
        db::Database &db = library ? *gLibraryDb : *gMainDb;
        if (!library) {
            // A program or protocol exercise belongs to a parent row. Both parents are inserted,
            // and the one that fits the table supplies the key below.
            const qint32 p = addPatient(QStringLiteral("Smith, John"));
            db.Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (?1)"), {p});
            db.Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('P')"));
        }
        // No stored row has this id yet, so the recordset starts out empty and is used to add one.
        auto rs = db.OpenDynaset(table, QStringLiteral("ExerciseID = ?1"), {e.ExerciseID});
        const ExerciseRows rows(*rs);
        // AddNew opens the new row and Update stores it, so each field has to be set between the
        // two calls.
        rs->AddNew();
        if (!library) {
            rs->setField(table == QLatin1String("Exercise") ? QStringLiteral("InvoiceID")
                                                            : QStringLiteral("ProtocolID"),
                         db.scalar(QStringLiteral("SELECT max(rowid) FROM %1")
                                       .arg(table == QLatin1String("Exercise") ? QStringLiteral("Invoice")
                                                                               : QStringLiteral("Protocol"))));
            // The parent key and the rank belong to the table and not to the exercise record, so
            // they are set here beside what rows.write puts in.
            rs->setField(QStringLiteral("RankOnTape"), 0);
        }
        rows.write(*rs, e);
        rs->Update();
        auto back = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE ExerciseID = ?1").arg(table),
                                     {e.ExerciseID});
        ExerciseRecord expected = e;
        // The program and protocol tables have no columns for these three, so they are not stored
        // and read back empty.
        if (!library)
            expected.Joint = expected.Motion = expected.Type = QString();
        // The reader is built anew from the second recordset, which has its own set of fields.
        QCOMPARE(ExerciseRows(*back).read(*back), expected);
    }

    // A stored number that cannot be read here is written back as it was while the method
    // stays of its kind; switching between a card and a purchase order drops it, so a card
    // number never turns into an order number.
    void unreadableNumberKeptForItsKindOnly_data()
    {
        QTest::addColumn<QString>("storedMethod");
        QTest::addColumn<QString>("newMethod");
        QTest::addColumn<bool>("kept");
        // Two different cards count as one kind, so moving between them keeps the number.
        QTest::newRow("card stays a card") << "VISA"
                                           << "Master Card" << true;
        QTest::newRow("card becomes an order") << "VISA"
                                               << "Purchase Order" << false;
        QTest::newRow("order stays an order") << "Purchase Order"
                                              << "Purchase Order" << true;
        QTest::newRow("order becomes a card") << "Purchase Order"
                                              << "VISA" << false;
    }
    void unreadableNumberKeptForItsKindOnly()
    {
        QFETCH(QString, storedMethod);
        QFETCH(QString, newMethod);
        QFETCH(bool, kept);
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        choosePatient(p, QStringLiteral("Smith, John"));
        gProgram.PayMethod = storedMethod;
        gProgram.CardNum = QStringLiteral("4111999988887777");
        gProgram.Modified = true;
        SaveCurrentProgram(false);
        // Looks up the key at the time of the call, so after the second store it reads the row of
        // the program that is then current.
        const auto storedNumber = [] {
            return gMainDb
                ->scalar(QStringLiteral("SELECT CardNum FROM Invoice WHERE InvoiceID = ?1"), {*gProgram.InvoiceID})
                .toText();
        };
        const QString sealed = storedNumber();

        // From here on the number stored above can no longer be opened, although its sealed text
        // is still in the table.
        m_env->sealer().loseKey();
        choosePatient(p, QStringLiteral("Smith, John"));
        // An unreadable number loads as empty. The store that follows has to tell this apart from
        // a number the user has cleared.
        QCOMPARE(gProgram.CardNum, QString());
        gProgram.PayMethod = newMethod;
        gProgram.Modified = true;
        SaveCurrentProgram(false);

        // When kept, the column holds the very same sealed text as before, which shows that it was
        // carried over and not sealed again.
        QCOMPARE(storedNumber(), kept ? sealed : QString());
    }

    // The latest program has the greatest date, the greatest key among equal dates; its
    // exercises load in rank order and never more than the slots hold.
    void loadsLatestProgram()
    {
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        const QDateTime latest(QDate(2024, 6, 1), QTime(14, 30));
        addInvoice(p, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        addInvoice(p, latest);
        const qint32 tieWinner = addInvoice(p, latest, QStringLiteral("Dr. Tie"));
        // This program has the greatest key but the oldest date, so choosing by key alone would
        // pick the wrong one.
        addInvoice(p, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        for (int rank : {4, 0, 3, 1, 2})
            addExerciseRow(tieWinner, rank, 10 + rank, QStringLiteral("Rank %1").arg(rank));
        // Together with the five above this makes 25 exercises for 20 slots. Ranks 20 to 24 must
        // be left out.
        for (int rank = 5; rank < 25; ++rank)
            addExerciseRow(tieWinner, rank, 10 + rank, QStringLiteral("Rank %1").arg(rank));
        // Order lines in rank order, stored out of order; a fourth never loads.
        for (int rank : {2, 0, 3, 1})
            gMainDb->Execute(QStringLiteral(
                                 "INSERT INTO Items (InvoiceID, PartNumber, Description, Qty, Price, RankOnOrder)"
                                 " VALUES (?1, ?2, 'Line', 1, ?3, ?4)"),
                             {tieWinner, QStringLiteral("P%1").arg(rank),
                              Currency::fromTenThousandths(100000 * (rank + 1)), rank});
        // Lines of another patient's order left in memory.
        gNumItems = 1;
        gProgram.Items[0].PartNumber = QStringLiteral("VT-1");
        // Marks the program left in memory as changed; loading another one has to clear that.
        gProgram.Modified = true;

        choosePatient(p, QStringLiteral("Smith, John"));

        QCOMPARE(gProgram.InvoiceID, OptionalKey(tieWinner));
        QCOMPARE(gProgram.Provider, QStringLiteral("Dr. Tie"));
        QCOMPARE(gNumExercises, qint16(kMaxExercises));
        for (int i = 0; i < kMaxExercises; ++i)
            QCOMPARE(gProgram.Exercises[size_t(i)].AbbrevDesc, QStringLiteral("Rank %1").arg(i));
        QVERIFY(!gProgram.Modified);
        QVERIFY(gProgram.NewProgram);
        QCOMPARE(gNumItems, qint16(3));
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(gProgram.Items[size_t(k)].PartNumber, QStringLiteral("P%1").arg(k));
            // The prices are 10, 20 and 30, so a line with another line's price would be noticed.
            QCOMPARE(gProgram.Items[size_t(k)].Price, Currency::fromTenThousandths(100000 * (k + 1)));
        }
        // The plain ready text comes first and the patient's line replaces it, with the date and
        // time of the loaded program.
        QCOMPARE(m_main->statusTexts, (QStringList{QStringLiteral("Status: Ready"),
                                                   QStringLiteral("Patient: Smith, John 6/1/2024 2:30:00 PM")}));
    }

    // A given key makes its program's patient current.
    void loadByKeyTakesItsPatient()
    {
        const qint32 a = addPatient(QStringLiteral("Able, Amy"));
        const qint32 b = addPatient(QStringLiteral("Baker, Bob"));
        addInvoice(a, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        const qint32 bProgram = addInvoice(b, QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
        choosePatient(a, QStringLiteral("Able, Amy"));
        // Choosing the first patient may have updated the caption too; the count starts at the
        // load under test.
        m_main->captionUpdates = 0;

        // The key belongs to a patient other than the current one. The load must switch id, name
        // and caption together, or a later store would go to the wrong patient.
        LoadProgram(bProgram);

        QCOMPARE(gProgram.PatientID, OptionalKey(b));
        QCOMPARE(gProgram.PatientName, QStringLiteral("Baker, Bob"));
        QCOMPARE(gProgram.InvoiceID, OptionalKey(bProgram));
        QCOMPARE(m_main->captionUpdates, 1);
    }

    // Whenever nothing is found, a new program from the clinic's defaults.
    void newProgram_data()
    {
        QTest::addColumn<bool>("withPatient");
        QTest::addColumn<bool>("unknownKey");
        QTest::addColumn<QString>("clinicPayment");
        QTest::newRow("patient without programs") << true << false << "Visa";
        QTest::newRow("no current patient") << false << false << "Visa";
        // This key is made by storing a program and deleting it again, so it has the form of a
        // real one but finds nothing.
        QTest::newRow("key naming no stored program") << true << true << "Visa";
        // A card number never becomes a purchase-order number.
        QTest::newRow("clinic pays by purchase order") << true << false << "Purchase Order";
    }
    void newProgram()
    {
        QFETCH(bool, withPatient);
        QFETCH(bool, unknownKey);
        QFETCH(QString, clinicPayment);
        gClinic.PayMethod = clinicPayment;
        const bool card = clinicPayment != QLatin1String("Purchase Order");
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        const qint32 gone = addInvoice(p, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        // Leaves the patient without any program, which the first row needs as well.
        gMainDb->Execute(QStringLiteral("DELETE FROM Invoice WHERE InvoiceID = ?1"), {gone});
        if (withPatient) {
            gProgram.PatientID = p;
            gProgram.PatientName = QStringLiteral("Smith, John");
        }
        // Fills the program with leftovers: a key, texts, numbers, exercises and order lines. Each
        // of them has to be gone or replaced afterwards.
        gProgram.InvoiceID = 999;
        gProgram.Usage = QStringLiteral("stale");
        gProgram.Tax = 1;
        setExercises(5);
        gNumItems = 2;
        gProgram.Items[0] = {QStringLiteral("P001"), QStringLiteral("Exercise Video"), 1,
                             Currency::fromTenThousandths(199500)};
        // The new program's date is cut to the second and can lie up to a second before the
        // current time, hence the allowance.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

        LoadProgram(unknownKey ? OptionalKey(gone) : std::nullopt);

        QCOMPARE(gProgram.PatientID, withPatient ? OptionalKey(p) : std::nullopt);
        // A new program has no key until it is stored.
        QCOMPARE(gProgram.InvoiceID, std::nullopt);
        QCOMPARE(gNumExercises, qint16(0));
        QCOMPARE(gProgram.Provider, QStringLiteral("Dr. Lane"));
        QCOMPARE(gProgram.Usage, QString());
        QCOMPARE(gProgram.BillAddr, gClinic.BillAddr);
        QCOMPARE(gProgram.PayMethod, gClinic.PayMethod);
        // With a purchase order as the clinic's method the number, the date and the name on the
        // card all stay empty; addresses and shipping are taken over in both cases.
        QCOMPARE(gProgram.CardNum, card ? gClinic.CardNum : QString());
        QCOMPARE(gProgram.CardDate, card ? gClinic.CardDate : QDateTime());
        QCOMPARE(gProgram.NameOnCard, card ? gClinic.NameOnCard : QString());
        QCOMPARE(gProgram.ShipAddr, gClinic.ShipAddr);
        QCOMPARE(gProgram.ShipMethod, gClinic.ShipMethod);
        QCOMPARE(gProgram.ShipPhone, gClinic.Phone);
        QCOMPARE(gProgram.Tax, qint16(0));
        QVERIFY(gProgram.Date >= before && gProgram.Date <= QDateTime::currentDateTime().addSecs(1));
        QCOMPARE(gProgram.Date.time().msec(), 0); // to the second, as it is stored
        QCOMPARE(gNumItems, qint16(0));
        // A count of zero is not enough: the slots themselves must be blank.
        for (const OrderItem &item : gProgram.Items)
            QCOMPARE(item, OrderItem());
        QCOMPARE(m_main->statusTexts, QStringList{QStringLiteral("Status: Ready")});
        // The patient has not changed, so the caption is left alone, unlike in a load by key.
        QCOMPARE(m_main->captionUpdates, 0);
    }

    // A store that fails leaves the stored programs and the program in memory as they
    // were, shows nothing itself, and the caller's guard shows one message.
    void failedStoreChangesNothing_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        // The two rows fail for different reasons, one from a field that is too long and one from
        // the database refusing an insert. The second can strike after other rows of the program
        // have been written, so those must be undone.
        QTest::newRow("provider over 40 characters") << QStringLiteral("provider") << QStringLiteral("Provider");
        QTest::newRow("order line refused") << QStringLiteral("items") << QStringLiteral("no order lines today");
    }
    void failedStoreChangesNothing()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        const qint32 stored = addInvoice(p, QDateTime(QDate(2024, 1, 5), QTime(9, 0)), QStringLiteral("Dr. Old"));
        for (int i = 0; i < 4; ++i)
            addExerciseRow(stored, i, 1 + i, QStringLiteral("Old %1").arg(i));
        gMainDb->Execute(QStringLiteral(
                             "INSERT INTO Items (InvoiceID, PartNumber, Qty, RankOnOrder) VALUES (?1, 'VT-1', 1, 0)"),
                         {stored});
        LoadProgram(stored); // recalled: the next store replaces it
        // Loading by key is followed by this flag, as a replacing store is the harder case: the
        // old program must still be there after the failure.
        gProgram.NewProgram = false;
        setExercises(6);
        gNumItems = 1;
        gProgram.Items[0].PartNumber = QStringLiteral("VT-2");
        gProgram.Modified = true;
        // 41 characters, one more than the column takes.
        if (failure == QLatin1String("provider"))
            gProgram.Provider = QString(41, QLatin1Char('P'));
        else
            gMainDb->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Items"
                                            " BEGIN SELECT RAISE(ABORT, 'no order lines today'); END"));
        // Taken after all preparation and right before the store, so any difference comes from the
        // store.
        const QStringList rowsBefore = dumpStoredPrograms();
        const ProgramRecord programBefore = gProgram;
        const qint16 exercisesBefore = gNumExercises;
        const QString providerBefore = gProvider;
        m_main->statusTexts.clear();

        // guarded returns false when the call inside it has thrown. It also shows the message,
        // with the name given here in the title.
        QVERIFY(!guarded(QStringLiteral("cmdOKCancel_Click"), [] { SaveCurrentProgram(false); }));

        QCOMPARE(dumpStoredPrograms(), rowsBefore);
        // Covers the key and the modified flag too: the user can correct the cause and store
        // again, still as a replacement.
        QVERIFY(gProgram == programBefore);
        QCOMPARE(gNumExercises, exercisesBefore);
        QCOMPARE(gProvider, providerBefore);
        // The ready text would suggest success, so a failed store must not write it.
        QVERIFY(m_main->statusTexts.isEmpty());
        QCOMPARE(m_dialogs->asked().size(), 1);
        QCOMPARE(m_dialogs->asked().first().request.title, QStringLiteral("Error in cmdOKCancel_Click"));
        QVERIFY2(m_dialogs->messages().first().contains(message), qPrintable(m_dialogs->messages().first()));
        // A transaction left open would swallow the next store or make it fail.
        QVERIFY(!gMainDb->inTransaction());
    }

    void clearCurrentPatient()
    {
        const qint32 p = addPatient(QStringLiteral("Smith, John"));
        addInvoice(p, QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
        choosePatient(p, QStringLiteral("Smith, John"));
        setExercises(3);
        gProgram.Modified = true;
        gNumItems = 1;
        // Choosing the patient may have set toolbar, menu and caption already; the lists are
        // emptied to catch what ClearCurrentPatient does.
        m_main->toolbarStates.clear();
        m_main->menuStates.clear();
        m_main->captionUpdates = 0;

        ClearCurrentPatient();

        QCOMPARE(gProgram.PatientID, std::nullopt);
        QCOMPARE(gProgram.InvoiceID, std::nullopt);
        QCOMPARE(gProgram.PatientName, QString());
        QCOMPARE(gNumExercises, qint16(0));
        // The changes made above are dropped without a question. A caller that wants to keep them
        // has to store first.
        QVERIFY(!gProgram.Modified);
        QCOMPARE(gNumItems, qint16(0));
        QCOMPARE(m_main->toolbarStates, QList<ToolbarState>{ToolbarState::NoPatient});
        QCOMPARE(m_main->menuStates, QList<MenuState>{MenuState::AllEnabled});
        QCOMPARE(m_main->captionUpdates, 1);
        // With no patient left the shut-down question has nothing to ask about. No answer is
        // queued, and none is needed.
        SaveCurrentProgram(true);
        QVERIFY(m_dialogs->asked().isEmpty());
    }

private:
    // Declared in the order in which init() builds them. Members are destroyed in reverse, so the
    // environment goes last here as well.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeMainWindow> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

// Written out in place of the Qt Test macro because the process has to be prepared before the
// application object exists. The core application is enough, since the window and the dialogs are
// fakes. The result is the number of failed tests, so zero means success.
int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    QCoreApplication app(argc, argv);
    tst_ProgramStore t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_programstore.moc"

// The database engine layer against real SQLite files.

#include "core/db/DataControl.h"
#include "core/db/Engine.h"
#include "core/modHelpers.h"
#include "core/schema/Schema.h"
#include "support/ScopedTimeZone.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace db;

// Each test works on a newly created main.db, so generated keys start at 1 and tests can name rows
// by literal keys such as PatientID 1. A function ending in _data supplies the rows for the test
// of the same name, and init and cleanup run around each of those rows as well.
class EngineTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Workspace m_ws;
    std::shared_ptr<Database> m_db;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test calls this before each test. The old file is removed first, so no rows or key
    // sequences carry over.
    void init()
    {
        QFile::remove(path(QStringLiteral("main.db")));
        Schema::createFile(Schema::File::Main, path(QStringLiteral("main.db")));
        m_db = m_ws.OpenDatabase(path(QStringLiteral("main.db")));
    }
    // Closes through m_db, so a test that closes the database itself has to open it again before
    // it returns.
    void cleanup()
    {
        m_db->Close();
        m_db.reset();
    }

    void openingMissingFileFailsAndCreatesNothing()
    {
        // A plain SQLite open would create the missing file. The engine must raise FileNotFound
        // instead, name the path in its text and leave the disk as it was.
        const QString missing = path(QStringLiteral("nothing.db"));
        try {
            m_ws.OpenDatabase(missing);
            // QFAIL records the failure and returns, so this line is reached only when the call
            // above raised nothing.
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.number(), ErrorNumber::FileNotFound);
            QVERIFY(e.description().contains(missing));
        }
        QVERIFY(!QFile::exists(missing));
    }

    void createdFilesArePrivate()
    {
        QCOMPARE(QFile(path(QStringLiteral("main.db"))).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // Each round adds a patient, reads the new key through the LastModified bookmark and deletes
    // the row. An ordinary SQLite row id would start at 1 again in the emptied table; here the
    // second key must be greater than the first.
    void newKeyIsReadBackAndNeverReused()
    {
        QList<qint64> keys;
        for (int i = 0; i < 2; ++i) {
            auto rs = m_db->OpenDynaset(QStringLiteral("Patient"));
            rs->AddNew();
            rs->setField(QStringLiteral("FullName"), QStringLiteral("Doe, Jane"));
            rs->Update();
            rs->setBookmark(rs->LastModified());
            keys << rs->field(QStringLiteral("PatientID")).toInt64();
            m_db->Execute(QStringLiteral("DELETE FROM Patient WHERE PatientID = ?1"), {keys.last()});
        }
        QVERIFY(keys[0] > 0);
        QVERIFY2(keys[1] > keys[0], "a deleted key was given out again");
    }

    // A null column and an unknown column are different cases: the first gives a null value, the
    // second raises an error.
    void fieldsMatchWithoutRegardToCaseAndMissingValuesReadEmpty()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES (?1)"), {QStringLiteral("A")});
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Patient"));
        QCOMPARE(rs->field(QStringLiteral("fullname")).toText(), QStringLiteral("A"));
        QCOMPARE(rs->field(QStringLiteral("FULLNAME")).toText(), QStringLiteral("A"));
        QVERIFY(rs->field(QStringLiteral("LastName")).isNull());
        QVERIFY_THROWS_EXCEPTION(Error, rs->field(QStringLiteral("NoSuchColumn")));
    }

    void valuesAreTypedFromTheDeclaredColumn()
    {
        const QDateTime when(QDate(2026, 3, 4), QTime(13, 14, 15));
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        // Rows are added from parent to child, patient, invoice, then items and exercise, because
        // each child needs an existing parent key.
        const qint64 pid = m_db->scalar(QStringLiteral("SELECT max(PatientID) FROM Patient")).toInt64();
        auto inv = m_db->OpenDynaset(QStringLiteral("Invoice"));
        inv->AddNew();
        inv->setField(QStringLiteral("PatientID"), pid);
        inv->setField(QStringLiteral("Date"), when);
        inv->setField(QStringLiteral("Tax"), 1);
        inv->Update();
        const qint64 key = m_db->scalar(QStringLiteral("SELECT max(InvoiceID) FROM Invoice")).toInt64();
        auto items = m_db->OpenDynaset(QStringLiteral("Items"));
        items->AddNew();
        items->setField(QStringLiteral("InvoiceID"), key);
        items->setField(QStringLiteral("Price"), Currency::fromDouble(19.95));
        items->setField(QStringLiteral("Qty"), 2);
        items->Update();
        auto ex = m_db->OpenDynaset(QStringLiteral("Exercise"));
        ex->AddNew();
        ex->setField(QStringLiteral("InvoiceID"), key);
        ex->setField(QStringLiteral("RankOnTape"), 0);
        ex->setField(QStringLiteral("HasVideo"), true);
        ex->Update();

        // Currency is held as a whole number of ten-thousandths: 19.95 * 10000 = 199500. The
        // typeof check confirms that the file stores an integer and not a rounded floating-point
        // value.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Price FROM Items")).toCurrency().tenThousandths(), 199500);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT typeof(Price) FROM Items")).toText(), QStringLiteral("integer"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT \"Date\" FROM Invoice")).toDate(), when);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT \"Date\" FROM Invoice")).isDate(), true);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT HasVideo FROM Exercise")).isBool(), true);
        // A yes/no column is never without a value.
        auto ex2 = m_db->OpenDynaset(QStringLiteral("Exercise"));
        // HasVideo is not set on this row, yet the stored column must not be null.
        ex2->AddNew();
        ex2->setField(QStringLiteral("InvoiceID"), key);
        ex2->setField(QStringLiteral("RankOnTape"), 1);
        ex2->Update();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Exercise WHERE HasVideo IS NULL")).toInt64(), 0);
    }

    // The edges of each width: 32767 is the largest signed 16-bit value and passes, while 32768
    // raises. Likewise 2 to the power 40 does not fit the 32 bits of toLong. Plain casts would
    // wrap without a sign of it.
    void narrowingRaisesInsteadOfWrapping()
    {
        QCOMPARE(Value(qint64(32767)).toShort(), qint16(32767));
        QVERIFY_THROWS_EXCEPTION(AppError, Value(qint64(32768)).toShort());
        QVERIFY_THROWS_EXCEPTION(AppError, Value(qint64(1) << 40).toLong());
    }

    // The snapshot is opened between two writes. It must go on showing one row named one, although
    // the table by then has two rows that are both named changed. Adding through it raises, since
    // it is not an updatable recordset.
    void snapshotIsAStaticCopy()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('one')"));
        auto snap = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Protocol"));
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('two')"));
        m_db->Execute(QStringLiteral("UPDATE Protocol SET Name = 'changed'"));
        QCOMPARE(snap->RecordCount(), 1);
        QCOMPARE(snap->field(QStringLiteral("Name")).toText(), QStringLiteral("one"));
        QVERIFY_THROWS_EXCEPTION(Error, snap->AddNew());
    }

    void filterYieldsRowsAndLeavesTheRecordsetWhole_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QList<Value>>("params");
        QTest::addColumn<QStringList>("expected");
        const QList<Value> none;
        // The expected order ignores case. In plain byte order Bridge would come first, as capital
        // letters sort before small ones.
        QTest::newRow("no filter") << QString() << none << QStringList{"ankle", "Bridge", "o'hara 50%", "zeta"};
        QTest::newRow("nocase equality") << QStringLiteral("Name = ?1") << QList<Value>{QStringLiteral("BRIDGE")}
                                         << QStringList{"Bridge"};
        // The bound value is 50\%, where the backslash makes the percent sign an ordinary
        // character. Without ESCAPE the percent sign would still act as a wildcard.
        QTest::newRow("like with escaped wildcard")
            << QStringLiteral("Name LIKE '%' || ?1 || '%' ESCAPE '\\'") << QList<Value>{QStringLiteral("50\\%")}
            << QStringList{"o'hara 50%"};
        QTest::newRow("apostrophe is a plain value")
            << QStringLiteral("Name = ?1") << QList<Value>{QStringLiteral("o'hara 50%")} << QStringList{"o'hara 50%"};
        QTest::newRow("nothing passes") << QStringLiteral("Name = ?1") << QList<Value>{QStringLiteral("x")}
                                        << QStringList{};
        // HasPiece splits its first argument at commas and ignores the spaces around a piece: zeta
        // and ankle match, and Knee matches no row.
        QTest::newRow("comma piece") << QStringLiteral("HasPiece(?1, Name)")
                                     << QList<Value>{QStringLiteral("Knee, zeta ,ankle")}
                                     << QStringList{"ankle", "zeta"};
    }
    void filterYieldsRowsAndLeavesTheRecordsetWhole()
    {
        QFETCH(QString, condition);
        QFETCH(QList<Value>, params);
        QFETCH(QStringList, expected);
        for (const char *n : {"zeta", "Bridge", "ankle", "o'hara 50%"})
            m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES (?1)"), {QString::fromLatin1(n)});
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Protocol ORDER BY Name"));
        // The filter takes effect in the recordset opened from rs, not in rs itself, which is why
        // the count at the end is still 4.
        rs->setFilter(condition, params);
        auto filtered = rs->OpenRecordset();
        QStringList got;
        for (; !filtered->atEOF(); filtered->MoveNext())
            got << filtered->field(QStringLiteral("Name")).toText();
        QCOMPARE(got, expected);
        QCOMPARE(rs->RecordCount(), 4); // the recordset itself is not limited
    }

    void filtersOverOneRecordsetFollowItsColumnsAndRows()
    {
        // One recordset, filtered again and again: each condition reads other columns,
        // and rows come, change and go between the filters.
        m_db->Execute(
            QStringLiteral("CREATE TABLE Probe (Id INTEGER PRIMARY KEY, Joint TEXT, Motion TEXT, Reps INTEGER)"));
        m_db->Execute(QStringLiteral("INSERT INTO Probe (Joint, Motion, Reps) VALUES "
                                     "('Knee', 'Flexion', 10), ('Hip', 'Stretch', 5), ('knee', 'Stretch', 3)"));
        // Ordered by Id, so the expected lists are in key order. The three rows inserted above
        // have the keys 1, 2 and 3.
        auto rs = m_db->OpenDynaset(QStringLiteral("Probe"), {}, {}, QStringLiteral("Id"));
        // Sets the filter on the same rs each time and collects the ids that pass, so state left
        // over from an earlier filter would show up as a wrong list.
        const auto ids = [&rs](const QString &condition, const Params &params) {
            rs->setFilter(condition, params);
            auto filtered = rs->OpenRecordset();
            QList<qint64> got;
            for (; !filtered->atEOF(); filtered->MoveNext())
                got << filtered->field(QStringLiteral("Id")).toInt64();
            return got;
        };
        const QString joint = QStringLiteral("Joint = ?1");
        // The Probe columns declare no collation, yet KNEE must match both Knee and knee.
        QCOMPARE(ids(joint, {QStringLiteral("KNEE")}), (QList<qint64>{1, 3}));
        QCOMPARE(ids(QStringLiteral("Motion = ?1 AND Joint = ?2"), {QStringLiteral("stretch"), QStringLiteral("Knee")}),
                 (QList<qint64>{3}));
        // The parameter is text but the column is an integer, so the comparison must be numeric:
        // 10 and 5 pass and 3 does not. Compared as text, 10 would sort before 4 and row 1 would
        // be missing.
        QCOMPARE(ids(QStringLiteral("Reps > ?1"), {QStringLiteral("4")}), (QList<qint64>{1, 2}));
        QCOMPARE(ids(QStringLiteral("1 = 1"), {}), (QList<qint64>{1, 2, 3}));
        QVERIFY_THROWS_EXCEPTION(Error, ids(QStringLiteral("NoSuchColumn = 1"), {}));

        // The added row gets key 4 and must appear in the next filter without rs being reopened.
        rs->AddNew();
        rs->setField(QStringLiteral("Joint"), QStringLiteral("Knee"));
        rs->setField(QStringLiteral("Motion"), QStringLiteral("Flexion"));
        rs->setField(QStringLiteral("Reps"), 1);
        rs->Update();
        QCOMPARE(ids(joint, {QStringLiteral("knee")}), (QList<qint64>{1, 3, 4}));
        // Row 1 changes from Knee to Hip, so the hip filter now gives rows 1 and 2.
        rs->MoveFirst();
        rs->Edit();
        rs->setField(QStringLiteral("Joint"), QStringLiteral("Hip"));
        rs->Update();
        QCOMPARE(ids(joint, {QStringLiteral("hip")}), (QList<qint64>{1, 2}));
        // The cursor is still on row 1 after the update. Its removal leaves row 4 as the only
        // Flexion row and row 2 as the only hip row.
        rs->Delete();
        QCOMPARE(ids(QStringLiteral("Motion = ?1"), {QStringLiteral("Flexion")}), (QList<qint64>{4}));
        QCOMPARE(ids(joint, {QStringLiteral("hip")}), (QList<qint64>{2}));
    }

    void findFirstAndNoMatch()
    {
        for (const char *n : {"a", "b", "c"})
            m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES (?1)"), {QString::fromLatin1(n)});
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Protocol ORDER BY Name"));
        // The search ignores case, so B finds b. NoMatch must turn true again after a later search
        // that fails.
        rs->FindFirst(QStringLiteral("Name = ?1"), {QStringLiteral("B")});
        QVERIFY(!rs->NoMatch());
        QCOMPARE(rs->field(QStringLiteral("Name")).toText(), QStringLiteral("b"));
        rs->FindFirst(QStringLiteral("Name = ?1"), {QStringLiteral("x")});
        QVERIFY(rs->NoMatch());
    }

    void editUpdateAndCancel()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Clinic (Name) VALUES ('Old')"));
        auto rs = m_db->OpenDynaset(QStringLiteral("Clinic"));
        // The recordset opens on its first row, so Edit needs no move before it.
        rs->Edit();
        rs->setField(QStringLiteral("Name"), QStringLiteral("Cancelled"));
        // Drops the pending value. The second Edit must start from the stored row, and the
        // recordset must show the new name after Update without being reopened.
        rs->CancelUpdate();
        rs->Edit();
        rs->setField(QStringLiteral("Name"), QStringLiteral("New"));
        rs->Update();
        QCOMPARE(rs->field(QStringLiteral("Name")).toText(), QStringLiteral("New"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Name FROM Clinic")).toText(), QStringLiteral("New"));
    }

    void overlongTextFailsNamingTheFieldAndWritesNothing()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        auto rs = m_db->OpenDynaset(QStringLiteral("Invoice"));
        rs->AddNew();
        rs->setField(QStringLiteral("PatientID"), 1);
        // One character more than the 40 that Provider holds. The error has to name both the field
        // and the limit, so that a user can tell which entry to shorten.
        rs->setField(QStringLiteral("Provider"), QString(41, QLatin1Char('x')));
        try {
            rs->Update();
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.number(), ErrorNumber::FieldTooLong);
            QVERIFY(e.description().contains(QLatin1String("Provider")));
            QVERIFY(e.description().contains(QLatin1String("40")));
        }
        // The column's own check stops SQL writes too.
        QVERIFY_THROWS_EXCEPTION(Error, m_db->Execute(QStringLiteral(
                                                          "INSERT INTO Invoice (PatientID, Provider) VALUES (1, ?1)"),
                                                      {QString(41, QLatin1Char('y'))}));
        // Covers both attempts, the one through the recordset and the one through SQL: neither may
        // leave a row.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Invoice")).toInt64(), 0);
    }

    // Each row names a table, a field, a value to store, the expected error number and a text that
    // the error must contain. Values on the edge of a range stand beside values just outside it.
    void storeRefusesWhatCannotBeReadBack_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("error"); // 0: stored
        QTest::addColumn<QString>("named");
        // Each of these characters takes two UTF-16 units, so the string has 80 QChars but 40
        // characters. Counting QChars would refuse it.
        const QString smiles40 = QString::fromUtf8("\U0001F600").repeated(40);
        QTest::newRow("16-bit too big") << "Items"
                                        << "Qty" << QVariant(70000) << ErrorNumber::Overflow << "-32768 to 32767";
        QTest::newRow("16-bit too small") << "Items"
                                          << "Qty" << QVariant(-32769) << ErrorNumber::Overflow << "-32768 to 32767";
        // A number given as text is checked after conversion, so it cannot get round the 16-bit
        // range.
        QTest::newRow("16-bit as text") << "Items"
                                        << "RankOnOrder" << QVariant(QStringLiteral("40000")) << ErrorNumber::Overflow
                                        << "RankOnOrder";
        QTest::newRow("16-bit edge") << "Items"
                                     << "Qty" << QVariant(-32768) << 0 << "";
        // 2 to the power 31 is 2147483648, one more than the largest signed 32-bit value.
        QTest::newRow("32-bit too big") << "Exercise"
                                        << "VideoReps" << QVariant(qint64(1) << 31) << ErrorNumber::Overflow
                                        << "VideoReps";
        // The same size of number that overflows a 16-bit column above must be accepted by a
        // 32-bit one.
        QTest::newRow("32-bit fits 40000") << "Exercise"
                                           << "VideoReps" << QVariant(40000) << 0 << "";
        // Sizes count characters: forty characters outside the basic plane fit Text(40).
        QTest::newRow("40 wide characters") << "Invoice"
                                            << "Provider" << QVariant(smiles40) << 0 << "";
        QTest::newRow("41 wide characters")
            << "Invoice"
            << "Provider" << QVariant(smiles40 + QStringLiteral("x")) << ErrorNumber::FieldTooLong << "Provider";
    }
    void storeRefusesWhatCannotBeReadBack()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, error);
        QFETCH(QString, named);
        // The parent rows have to exist, so that a refusal comes from the value under test and not
        // from a foreign key.
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        // Invoice already holds one row at this point, so the final check compares with this count
        // and not with zero.
        const qint64 before = m_db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt64();
        auto rs = m_db->OpenDynaset(table);
        rs->AddNew();
        // Gives each table the key of its parent: Invoice refers to a patient, Items and Exercise
        // to an invoice. Exercise rows also get their rank.
        if (table != QLatin1String("Invoice"))
            rs->setField(QStringLiteral("InvoiceID"), 1);
        else
            rs->setField(QStringLiteral("PatientID"), 1);
        if (table == QLatin1String("Exercise"))
            rs->setField(QStringLiteral("RankOnTape"), 0);
        rs->setField(field, Value::fromVariant(value));
        if (error == 0) {
            rs->Update();
            rs->setBookmark(rs->LastModified());
            // Compared as text, because the value read back may have another numeric type than the
            // one passed in.
            QCOMPARE(rs->field(field).toVariant().toString(), value.toString());
            return;
        }
        try {
            rs->Update();
            QFAIL("stored");
        } catch (const Error &e) {
            QCOMPARE(e.number(), error);
            // The message must name the field and also contain the text from the data row. On
            // failure the whole message is printed.
            QVERIFY2(e.description().contains(field) && e.description().contains(named), qPrintable(e.description()));
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt64(), before);
    }

    // These statements bypass the recordset, so the limits must also be part of the table. SQLite
    // by itself would put 70000 into an integer column; forty wide characters in Provider must
    // still pass.
    void sqlWritesAreCheckedByTheColumnsToo()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        QVERIFY_THROWS_EXCEPTION(Error,
                                 m_db->Execute(QStringLiteral("INSERT INTO Items (InvoiceID, Qty) VALUES (1, 70000)")));
        m_db->Execute(QStringLiteral("UPDATE Invoice SET Provider = ?1"),
                      {QString::fromUtf8("\U0001F600").repeated(40)});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Items")).toInt64(), 0);
    }

    void executeRunsOneStatementOrRaises()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('a')"));
        // A trailing semicolon, comments and empty statements after the first statement do not
        // count as a second one.
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('b');  -- the second\n /* done */ ; "));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Protocol")).toInt64(), 2);
        try {
            // SQLite compiles one statement at a time and hands back the rest of the text. The
            // engine must refuse that rest before running anything: the count stays 2, so even the
            // first DELETE has not taken effect.
            m_db->Execute(QStringLiteral("DELETE FROM Protocol WHERE Name = 'a'; DELETE FROM Protocol"));
            QFAIL("the second statement was dropped");
        } catch (const Error &e) {
            QVERIFY(e.description().contains(QLatin1String("one SQL statement")));
        }
        QVERIFY_THROWS_EXCEPTION(Error, m_db->OpenRecordset(QStringLiteral("SELECT 1; SELECT 2")));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Protocol")).toInt64(), 2);
    }

    void bookmarksNameRowsAndDeleteWalksEveryRow()
    {
        for (const char *n : {"a", "b", "c", "d", "e"})
            m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES (?1)"), {QString::fromLatin1(n)});
        // The rows come in name order from a to e, so three moves from the first row reach d.
        auto rs = m_db->OpenDynaset(QStringLiteral("Protocol"), QStringLiteral("Name <> ?1"), {QStringLiteral("")},
                                    QStringLiteral("Name"));
        rs->MoveNext();
        rs->MoveNext();
        rs->MoveNext();
        const Bookmark d = rs->bookmark();
        rs->MoveFirst();
        // The cursor stays on the removed row, whose fields can no longer be read. MoveNext then
        // lands on b, so no row is skipped.
        rs->Delete();
        QVERIFY_THROWS_EXCEPTION(Error, rs->field(QStringLiteral("Name")));
        rs->MoveNext();
        QCOMPARE(rs->field(QStringLiteral("Name")).toText(), QStringLiteral("b"));
        rs->setBookmark(d);
        QCOMPARE(rs->field(QStringLiteral("Name")).toText(), QStringLiteral("d"));

        // A row already gone from the table is reported, not counted as deleted.
        m_db->Execute(QStringLiteral("DELETE FROM Protocol WHERE Name = 'd'"));
        // The bookmark had put the cursor back on d. The recordset still lists that row although
        // the SQL statement removed it from the table.
        QVERIFY_THROWS_EXCEPTION(Error, rs->Delete());

        int deleted = 0;
        // Walks b, c, d and e. Row d is passed over because deleting it would raise again, so
        // three deletes are counted. MoveNext after each Delete must not jump over the following
        // row.
        for (rs->MoveFirst(); !rs->atEOF(); rs->MoveNext()) {
            if (rs->field(QStringLiteral("Name")).toText() == QLatin1String("d"))
                continue;
            rs->Delete();
            ++deleted;
        }
        QCOMPARE(deleted, 3);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Protocol")).toInt64(), 0);
    }

    void transactionDepthFollowsSqlitesOwnRollback()
    {
        // A trigger that makes SQLite undo the whole transaction, as a full disk would.
        m_db->Execute(QStringLiteral("CREATE TEMP TRIGGER undo BEFORE INSERT ON Protocol WHEN NEW.Name = 'full' "
                                     "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END"));
        // Runs once with a single transaction and once with a nested one, since the engine keeps a
        // depth of its own that SQLite knows nothing about.
        for (int depth = 1; depth <= 2; ++depth) {
            m_db->BeginTrans();
            if (depth == 2)
                m_db->BeginTrans();
            m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('lost')"));
            // The trigger makes SQLite end the whole transaction, so the row named lost goes too,
            // although its own insert succeeded.
            QVERIFY_THROWS_EXCEPTION(Error,
                                     m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('full')")));
            // The engine must follow SQLite's state here and not its own count of BeginTrans
            // calls.
            QVERIFY(!m_db->inTransaction());
            if (depth == 2)
                QVERIFY_THROWS_EXCEPTION(Error, m_db->CommitTrans()); // never reported as stored
            // Must not raise although SQLite has no transaction left, and it has to clear the
            // remaining depth for the next round.
            m_db->Rollback();
            QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Protocol")).toInt64(), 0);
        }
        {
            // Had any depth been left over, this would count as a nested transaction and its
            // commit would not reach the file.
            Transaction tx(*m_db);
            m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('kept')"));
            tx.commit();
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(Name) FROM Protocol")).toText(),
                 QStringLiteral("kept"));
    }

    void readOnlyFileIsRefusedNamingIt()
    {
        Workspace ws;
        // The file is opened read-only and then read-write through the same workspace while the
        // first connection is still alive, so the workspace has to tell the two kinds of access
        // apart.
        auto readOnly = ws.OpenDatabase(path(QStringLiteral("main.db")), Access::ReadOnly);
        QVERIFY(readOnly->readOnly());
        try {
            readOnly->requireWritable();
            QFAIL("accepted");
        } catch (const Error &e) {
            QCOMPARE(e.number(), ErrorNumber::ReadOnlyDatabase);
            QVERIFY(e.description().contains(path(QStringLiteral("main.db"))));
            QVERIFY(e.description().contains(QLatin1String("cannot be written")));
        }
        // A read-write open never hands out the read-only connection.
        auto writable = ws.OpenDatabase(path(QStringLiteral("main.db")));
        QVERIFY(!writable->readOnly());
        writable->requireWritable();
    }

    void datesAreWallClockAndInvalidDatesStoreNothing()
    {
        // Clocks moved from midnight to one on 4 November 2018 there.
        auto inZone = std::make_unique<ScopedTimeZone>("America/Sao_Paulo");
        const QDate day(2018, 11, 4);
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        // The second parameter is an invalid QDateTime, which must be stored as null and not as
        // some default date.
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID, \"Date\", CardDate) VALUES (1, ?1, ?2)"),
                      {QDateTime(day, QTime(0, 0), Qt::UTC), QDateTime()});
        const Value back = m_db->scalar(QStringLiteral("SELECT \"Date\" FROM Invoice"));
        const QDateTime read = NullToDate(back);
        const bool cardDateIsNull = m_db->scalar(QStringLiteral("SELECT CardDate IS NULL FROM Invoice")).toBool();
        // The values are read while the zone is in force and compared after the former zone is
        // back.
        inZone.reset();
        QCOMPARE(read.date(), day);
        QCOMPARE(read.time(), QTime(0, 0));
        QCOMPARE(back, Value(QDateTime(day, QTime(0, 0), Qt::UTC)));
        QVERIFY(cardDateIsNull);
    }

    void conditionsCannotWidenWhatIsChosen_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("order");
        // Pasted between parentheses, this text would read (Name = 'a') OR (1), which is true for
        // every row.
        QTest::newRow("closes early") << "Name = 'a') OR (1"
                                      << "";
        QTest::newRow("closes first") << "0) OR (1"
                                      << "";
        QTest::newRow("second statement") << "1; DELETE FROM Protocol"
                                          << "";
        // The comment marks would swallow whatever the engine puts after the condition, such as a
        // closing parenthesis or the sort order.
        QTest::newRow("comment") << "Name = 'a' --"
                                 << "";
        QTest::newRow("open string") << "Name = 'a"
                                     << "";
        // The same rule for the sort order, which is also placed into the statement as text.
        QTest::newRow("order closes") << ""
                                      << "Name) UNION SELECT 1 --";
    }
    void conditionsCannotWidenWhatIsChosen()
    {
        QFETCH(QString, where);
        QFETCH(QString, order);
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('a'), ('b')"));
        QVERIFY_THROWS_EXCEPTION(Error, m_db->OpenDynaset(QStringLiteral("Protocol"), where, {}, order));
        // A filter and a search take a condition but no sort order, so the row that tests the
        // order skips them.
        if (!where.isEmpty()) {
            auto rs = m_db->OpenTable(QStringLiteral("Protocol"));
            QVERIFY_THROWS_EXCEPTION(Error, rs->setFilter(where));
            QVERIFY_THROWS_EXCEPTION(Error, rs->FindFirst(where));
        }
        // Both rows must survive, which shows that the DELETE in the second-statement case did not
        // run.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Protocol")).toInt64(), 2);
        // Parentheses and quotes that belong to the condition are fine.
        auto ok = m_db->OpenDynaset(QStringLiteral("Protocol"),
                                    QStringLiteral("(Name = ')' OR Name = ?1) AND \"Name\" <> '('"),
                                    {QStringLiteral("b")});
        // Only b passes: no row is named with a closing parenthesis, and the quoted parentheses
        // must not upset the check for balance.
        QCOMPARE(ok->RecordCount(), 1);
    }

    void failedMultiRowStoreLeavesTheFileAsItWas()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('kept')"));
        try {
            // The first two statements succeed and the third fails. Leaving the block without
            // commit undoes them before the catch body runs, so the final query finds the old row
            // and not the new one.
            Transaction tx(*m_db);
            m_db->Execute(QStringLiteral("DELETE FROM Protocol"));
            m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('new')"));
            m_db->Execute(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            tx.commit();
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY(e.number() != 0);
            QVERIFY(e.description().contains(QLatin1String("NoSuchTable")));
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(Name) FROM Protocol")).toText(),
                 QStringLiteral("kept"));
    }

    void deletesCascadeToDependentRows()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        m_db->Execute(QStringLiteral("INSERT INTO Exercise (InvoiceID, RankOnTape) VALUES (1, 0)"));
        m_db->Execute(QStringLiteral("INSERT INTO Items (InvoiceID) VALUES (1)"));
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('p')"));
        m_db->Execute(QStringLiteral("INSERT INTO ProtocolExercise (ProtocolID, RankOnTape) VALUES (1, 0)"));
        // Tests two levels: the patient takes its invoice along, and the invoice takes its
        // exercises and items. The next statement does the same for a protocol and its exercises.
        m_db->Execute(QStringLiteral("DELETE FROM Patient WHERE PatientID = ?1"), {1});
        m_db->Execute(QStringLiteral("DELETE FROM Protocol"));
        for (const char *t : {"Invoice", "Exercise", "Items", "ProtocolExercise"})
            QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(t))).toInt64(), 0);
    }

    void rebuildKeepsTheRowsOfTablesThatReferToIt()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        for (int i = 0; i < 2; ++i) {
            m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID, Provider) VALUES (1, 'Dr A')"));
            // The parameter ?1 is used twice, so one call adds two exercises to the invoice. Two
            // rounds give 4 exercises and 2 items.
            m_db->Execute(QStringLiteral("INSERT INTO Exercise (InvoiceID, RankOnTape) VALUES (?1, 0), (?1, 1)"),
                          {i + 1});
            m_db->Execute(QStringLiteral("INSERT INTO Items (InvoiceID, Qty) VALUES (?1, 2)"), {i + 1});
        }
        // The third invoice is added and removed, so the key sequence stands at 3 while the
        // highest key in the table is 2. The rebuild has to carry that sequence over.
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        m_db->Execute(QStringLiteral("DELETE FROM Invoice WHERE InvoiceID = 3"));
        m_db->Execute(QStringLiteral("UPDATE Invoice SET Provider = 'Dr B' WHERE InvoiceID = 2"));
        auto count = [&](const char *table) {
            return m_db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))).toInt64();
        };

        // The upgraded definition: one more column, and Provider copied in upper case.
        TableDef upgraded;
        for (const TableDef &t : Schema::tables(Schema::File::Main))
            if (t.name() == QLatin1String("Invoice"))
                upgraded = t;
        upgraded.CreateField(QStringLiteral("Note"), FieldType::Text, 20);
        upgraded.CreateIndex(QStringLiteral("InvoiceByDate"), QStringLiteral("Date"));
        // Provider is filled from the given expression, and the remaining columns are copied by
        // name.
        m_db->rebuildTable(upgraded, {{QStringLiteral("Provider"), QStringLiteral("upper(Provider)")}});

        // Dropping the old Invoice table with foreign keys active would delete its dependants
        // through the cascade. The counts show that all of them were kept.
        QCOMPARE(count("Invoice"), 2);
        QCOMPARE(count("Exercise"), 4);
        QCOMPARE(count("Items"), 2);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(Provider) FROM Invoice ORDER BY InvoiceID")).toText(),
                 QStringLiteral("DR A,DR B"));
        const TableDef back = m_db->tableDef(QStringLiteral("Invoice"));
        QVERIFY(back.findField(QStringLiteral("Note")));
        QCOMPARE(back.indexes().size(), upgraded.indexes().size());
        // Foreign keys must be in force again after the rebuild, or later deletes would leave
        // orphans.
        QCOMPARE(m_db->scalar(QStringLiteral("PRAGMA foreign_keys")).toInt64(), 1);
        // Keys given out before stay used, and the cascade still reaches the dependants.
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        // Expects 4: the next key after the sequence value 3, not after the highest remaining key
        // 2.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT max(InvoiceID) FROM Invoice")).toInt64(), 4);
        // The cascade runs through the rebuilt table, so this also shows that the references still
        // point to it.
        m_db->Execute(QStringLiteral("DELETE FROM Patient"));
        QCOMPARE(count("Exercise") + count("Items"), 0);
    }

    void rebuildRefusesWhatWouldBreakReferencesOrSitInATransaction()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        m_db->Execute(QStringLiteral("INSERT INTO Exercise (InvoiceID, RankOnTape) VALUES (1, 0)"));
        // The definition is read back unchanged, so the refusal below can only come from the key
        // expression.
        const TableDef invoice = m_db->tableDef(QStringLiteral("Invoice"));
        // Renumbered keys would orphan the program's exercises: refused, nothing changed.
        QVERIFY_THROWS_EXCEPTION(Error, m_db->rebuildTable(invoice, {{QStringLiteral("InvoiceID"),
                                                                      QStringLiteral("InvoiceID + 100")}}));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT InvoiceID FROM Invoice")).toInt64(), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Exercise")).toInt64(), 1);
        // The refused rebuild has to switch foreign keys on again as well.
        QCOMPARE(m_db->scalar(QStringLiteral("PRAGMA foreign_keys")).toInt64(), 1);
        {
            Transaction tx(*m_db);
            // SQLite ignores a change of the foreign_keys setting inside a transaction, so a
            // rebuild without the special option cannot protect the dependants there and must
            // refuse.
            QVERIFY_THROWS_EXCEPTION(Error, m_db->rebuildTable(invoice));
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Exercise")).toInt64(), 1);
    }

    // The upgrade's form: inside its transaction, foreign keys off, columns that the new
    // definition lacks kept; the caller's rollback undoes it.
    void rebuildInTheCallersTransaction()
    {
        // Two rows are added and then deleted, so the table is empty but its key sequence stands
        // at 2.
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('a'), ('b')"));
        m_db->Execute(QStringLiteral("DELETE FROM Protocol"));
        // Adds a column that the schema's own definition lacks, to see when a rebuild keeps it and
        // when it drops it.
        m_db->Execute(QStringLiteral("ALTER TABLE Protocol ADD COLUMN Old TEXT"));
        TableDef protocol;
        for (const TableDef &t : Schema::tables(Schema::File::Main))
            if (t.name() == QLatin1String("Protocol"))
                protocol = t;
        Database::RebuildOptions options;
        options.inCallersTransaction = true;
        options.keepOtherColumns = true;
        {
            Transaction tx(*m_db);
            QVERIFY_THROWS_EXCEPTION(Error, m_db->rebuildTable(protocol, {}, options)); // foreign keys still on
        }
        // Has to be set outside a transaction, because SQLite ignores it inside one.
        m_db->Execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        QVERIFY_THROWS_EXCEPTION(Error, m_db->rebuildTable(protocol, {}, options)); // no transaction
        {
            // This block ends without commit. Inside it the rebuilt table has kept the column Old,
            // and after it the rollback brings back the former table, which has the column too.
            Transaction tx(*m_db);
            m_db->rebuildTable(protocol, {}, options);
            QVERIFY(m_db->tableDef(QStringLiteral("Protocol")).findField(QStringLiteral("Old")));
        }
        QVERIFY(m_db->tableDef(QStringLiteral("Protocol")).findField(QStringLiteral("Old")));
        {
            Transaction tx(*m_db);
            // This time Old is not kept, and the commit makes the rebuilt table stay.
            m_db->rebuildTable(protocol, {}, Database::RebuildOptions{false, true});
            tx.commit();
        }
        m_db->Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        QVERIFY(!m_db->tableDef(QStringLiteral("Protocol")).findField(QStringLiteral("Old")));
        // An emptied table keeps its key sequence: no key is given out twice.
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('c')"));
        // The sequence stood at 2 before the table was emptied and rebuilt, so the next key is 3
        // and not 1.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT ProtocolID FROM Protocol")).toInt64(), 3);
    }

    void errorsCarryNumberAndText()
    {
        try {
            m_db->Execute(QStringLiteral("SELEC nonsense"));
            QFAIL("no error");
        } catch (const Error &e) {
            // SQLite's own error codes pass through unchanged beside the engine's numbers.
            QCOMPARE(e.number(), 1); // SQLITE_ERROR
            QVERIFY(e.description().contains(QLatin1String("syntax error")));
        }
    }

    void tableDefinitionsCreateAndDescribe()
    {
        TableDef t = Database::CreateTableDef(QStringLiteral("Extra"));
        // CreateField returns the new field by reference, so the attribute is set on the
        // definition itself.
        t.CreateField(QStringLiteral("Name"), FieldType::Text, 20).allowZeroLength = false;
        t.CreateField(QStringLiteral("N"), FieldType::Integer).required = true;
        t.CreateIndex(QStringLiteral("ByN"), QStringLiteral("N"));
        m_db->Append(t);
        Field added;
        added.name = QStringLiteral("More");
        added.type = FieldType::Long;
        // Adds a column to a table that already exists, which brings the number of fields read
        // back to 3.
        m_db->AppendField(QStringLiteral("Extra"), added);
        // Table and field names are looked up here in a different case from the one they were
        // created with.
        const TableDef back = m_db->tableDef(QStringLiteral("extra"));
        QCOMPARE(back.fields().size(), 3);
        QCOMPARE(back.findField(QStringLiteral("name"))->size, 20);
        QVERIFY(!back.findField(QStringLiteral("Name"))->allowZeroLength);
        QVERIFY(back.findField(QStringLiteral("N"))->required);
        QCOMPARE(back.indexes().size(), 1);
        // N has a value, so the insert can fail only because of the empty Name.
        QVERIFY_THROWS_EXCEPTION(Error, m_db->Execute(QStringLiteral("INSERT INTO Extra (Name, N) VALUES ('', 1)")));
        QVERIFY(m_db->TableDefs().contains(QStringLiteral("Extra")));
    }

    void dataControlShowsAndWritesItsRow()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Patient (LastName) VALUES ('Old')"));
        DataControl data(m_ws);
        data.setDatabaseName(path(QStringLiteral("main.db")));
        data.setRecordSource(QStringLiteral("Patient"), QStringLiteral("PatientID = ?1"), {1});
        data.Refresh();
        QCOMPARE(data.value(QStringLiteral("lastname")).toText(), QStringLiteral("Old"));
        // Both fields go to the row in one call. The check joins them: New followed by New, with
        // its comma gives NewNew and the comma.
        data.write({{QStringLiteral("LastName"), QStringLiteral("New")},
                    {QStringLiteral("FullName"), QStringLiteral("New,")}});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT LastName || FullName FROM Patient")).toText(),
                 QStringLiteral("NewNew,"));
        // A row deleted meanwhile is not silently written nowhere.
        m_db->Execute(QStringLiteral("DELETE FROM Patient"));
        // An UPDATE that matches no row is no error to SQLite, so the control has to notice it. It
        // must not add a row in place of the missing one either.
        QVERIFY_THROWS_EXCEPTION(Error, data.write({{QStringLiteral("LastName"), QStringLiteral("Lost")}}));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Patient")).toInt64(), 0);
    }

    void failedCompactLeavesNoTarget()
    {
        // 200 rows of 200 characters make some 40000 bytes, enough to fill several pages of 4096
        // bytes beyond the first two.
        for (int i = 0; i < 200; ++i)
            m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES (?1)"), {QString(200, QLatin1Char('p'))});
        m_db->Close();
        // A copy whose later pages are damaged: it opens, but cannot be read through.
        const QString damaged = path(QStringLiteral("damaged.db"));
        QFile::remove(damaged);
        QVERIFY(QFile::copy(path(QStringLiteral("main.db")), damaged));
        {
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            // Starts at byte 8192 and overwrites whole pages with 0xff. The first two pages stay
            // intact, among them the one with the file header, so opening works and the failure
            // comes while the rows are read.
            for (qint64 at = 4096 * 2; at + 4096 <= size; at += 4096) {
                f.seek(at);
                f.write(QByteArray(4096, '\xff'));
            }
        }
        const QString target = path(QStringLiteral("compacted.db"));
        QFile::remove(target);
        QVERIFY_THROWS_EXCEPTION(Error, Engine::CompactDatabase(damaged, target));
        // A half-written target must be removed, since a later step could take it for a complete
        // copy.
        QVERIFY(!QFile::exists(target));
        // The same target path must work with the intact file, which shows that the failed attempt
        // left nothing in the way.
        Engine::CompactDatabase(path(QStringLiteral("main.db")), target);
        QVERIFY(QFile::exists(target));
        // Reopened because cleanup closes the database through m_db.
        m_db = m_ws.OpenDatabase(path(QStringLiteral("main.db")));
    }

    void compactKeepsTheRows()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('kept')"));
        m_db->Close();
        // The apostrophe in the name would end an SQL string if the path were put into a statement
        // without escaping.
        const QString target = path(QStringLiteral("o'hara compacted.db"));
        QFile::remove(target);
        Engine::CompactDatabase(path(QStringLiteral("main.db")), target);
        // An existing target is refused, so compacting cannot overwrite a file.
        QVERIFY_THROWS_EXCEPTION(Error, Engine::CompactDatabase(path(QStringLiteral("main.db")), target));
        // A separate workspace reads the copy, independent of the one that the other tests share.
        Workspace ws;
        auto copy = ws.OpenDatabase(target);
        QCOMPARE(copy->scalar(QStringLiteral("SELECT Name FROM Protocol")).toText(), QStringLiteral("kept"));
        m_db = m_ws.OpenDatabase(path(QStringLiteral("main.db")));
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(EngineTest)
#include "tst_engine.moc"

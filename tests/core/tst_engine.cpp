// The database engine layer against real SQLite files.

#include "core/Schema.h"
#include "core/db/DataControl.h"
#include "core/db/Engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace db;

class EngineTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Workspace m_ws;
    std::shared_ptr<Database> m_db;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        QFile::remove(path(QStringLiteral("main.db")));
        Schema::createFile(Schema::File::Main, path(QStringLiteral("main.db")));
        m_db = m_ws.OpenDatabase(path(QStringLiteral("main.db")));
    }
    void cleanup()
    {
        m_db->Close();
        m_db.reset();
    }

    void openingMissingFileFailsAndCreatesNothing()
    {
        const QString missing = path(QStringLiteral("nothing.db"));
        try {
            m_ws.OpenDatabase(missing);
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

        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Price FROM Items")).toCurrency().tenThousandths(), 199500);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT typeof(Price) FROM Items")).toText(), QStringLiteral("integer"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT \"Date\" FROM Invoice")).toDate(), when);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT \"Date\" FROM Invoice")).isDate(), true);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT HasVideo FROM Exercise")).isBool(), true);
        // A yes/no column is never without a value.
        auto ex2 = m_db->OpenDynaset(QStringLiteral("Exercise"));
        ex2->AddNew();
        ex2->setField(QStringLiteral("InvoiceID"), key);
        ex2->setField(QStringLiteral("RankOnTape"), 1);
        ex2->Update();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Exercise WHERE HasVideo IS NULL")).toInt64(), 0);
    }

    void narrowingRaisesInsteadOfWrapping()
    {
        QCOMPARE(Value(qint64(32767)).toShort(), qint16(32767));
        QVERIFY_THROWS_EXCEPTION(AppError, Value(qint64(32768)).toShort());
        QVERIFY_THROWS_EXCEPTION(AppError, Value(qint64(1) << 40).toLong());
    }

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
        QTest::newRow("no filter") << QString() << none << QStringList{"ankle", "Bridge", "o'hara 50%", "zeta"};
        QTest::newRow("nocase equality") << QStringLiteral("Name = ?1") << QList<Value>{QStringLiteral("BRIDGE")}
                                         << QStringList{"Bridge"};
        QTest::newRow("like with escaped wildcard")
            << QStringLiteral("Name LIKE '%' || ?1 || '%' ESCAPE '\\'") << QList<Value>{QStringLiteral("50\\%")}
            << QStringList{"o'hara 50%"};
        QTest::newRow("apostrophe is a plain value") << QStringLiteral("Name = ?1")
                                                     << QList<Value>{QStringLiteral("o'hara 50%")}
                                                     << QStringList{"o'hara 50%"};
        QTest::newRow("nothing passes") << QStringLiteral("Name = ?1") << QList<Value>{QStringLiteral("x")}
                                        << QStringList{};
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
        rs->setFilter(condition, params);
        auto filtered = rs->OpenRecordset();
        QStringList got;
        for (; !filtered->atEOF(); filtered->MoveNext())
            got << filtered->field(QStringLiteral("Name")).toText();
        QCOMPARE(got, expected);
        QCOMPARE(rs->RecordCount(), 4); // the recordset itself is not limited
    }

    void findFirstAndNoMatch()
    {
        for (const char *n : {"a", "b", "c"})
            m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES (?1)"), {QString::fromLatin1(n)});
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Protocol ORDER BY Name"));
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
        rs->Edit();
        rs->setField(QStringLiteral("Name"), QStringLiteral("Cancelled"));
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
        QVERIFY_THROWS_EXCEPTION(Error, m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID, Provider) VALUES (1, ?1)"),
                                                      {QString(41, QLatin1Char('y'))}));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Invoice")).toInt64(), 0);
    }

    void failedMultiRowStoreLeavesTheFileAsItWas()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('kept')"));
        try {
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
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(Name) FROM Protocol")).toText(), QStringLiteral("kept"));
    }

    void deletesCascadeToDependentRows()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        m_db->Execute(QStringLiteral("INSERT INTO Exercise (InvoiceID, RankOnTape) VALUES (1, 0)"));
        m_db->Execute(QStringLiteral("INSERT INTO Items (InvoiceID) VALUES (1)"));
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('p')"));
        m_db->Execute(QStringLiteral("INSERT INTO ProtocolExercise (ProtocolID, RankOnTape) VALUES (1, 0)"));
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
            m_db->Execute(QStringLiteral("INSERT INTO Exercise (InvoiceID, RankOnTape) VALUES (?1, 0), (?1, 1)"), {i + 1});
            m_db->Execute(QStringLiteral("INSERT INTO Items (InvoiceID, Qty) VALUES (?1, 2)"), {i + 1});
        }
        m_db->Execute(QStringLiteral("DELETE FROM Invoice WHERE InvoiceID = 2"));
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID, Provider) VALUES (1, 'Dr B')"));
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
        m_db->rebuildTable(upgraded, {{QStringLiteral("Provider"), QStringLiteral("upper(Provider)")}});

        QCOMPARE(count("Invoice"), 2);
        QCOMPARE(count("Exercise"), 2);
        QCOMPARE(count("Items"), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(Provider) FROM Invoice ORDER BY InvoiceID")).toText(),
                 QStringLiteral("DR A,DR B"));
        const TableDef back = m_db->tableDef(QStringLiteral("Invoice"));
        QVERIFY(back.findField(QStringLiteral("Note")));
        QCOMPARE(back.indexes().size(), upgraded.indexes().size());
        QCOMPARE(m_db->scalar(QStringLiteral("PRAGMA foreign_keys")).toInt64(), 1);
        // Keys given out before stay used, and the cascade still reaches the dependants.
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT max(InvoiceID) FROM Invoice")).toInt64(), 4);
        m_db->Execute(QStringLiteral("DELETE FROM Patient"));
        QCOMPARE(count("Exercise") + count("Items"), 0);
    }

    void rebuildRefusesWhatWouldBreakReferencesOrSitInATransaction()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('P')"));
        m_db->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        m_db->Execute(QStringLiteral("INSERT INTO Exercise (InvoiceID, RankOnTape) VALUES (1, 0)"));
        const TableDef invoice = m_db->tableDef(QStringLiteral("Invoice"));
        // Renumbered keys would orphan the program's exercises: refused, nothing changed.
        QVERIFY_THROWS_EXCEPTION(Error, m_db->rebuildTable(invoice, {{QStringLiteral("InvoiceID"), QStringLiteral("InvoiceID + 100")}}));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT InvoiceID FROM Invoice")).toInt64(), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Exercise")).toInt64(), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("PRAGMA foreign_keys")).toInt64(), 1);
        {
            Transaction tx(*m_db);
            QVERIFY_THROWS_EXCEPTION(Error, m_db->rebuildTable(invoice));
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Exercise")).toInt64(), 1);
    }

    void errorsCarryNumberAndText()
    {
        try {
            m_db->Execute(QStringLiteral("SELEC nonsense"));
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.number(), 1); // SQLITE_ERROR
            QVERIFY(e.description().contains(QLatin1String("syntax error")));
        }
    }

    void tableDefinitionsCreateAndDescribe()
    {
        TableDef t = Database::CreateTableDef(QStringLiteral("Extra"));
        t.CreateField(QStringLiteral("Name"), FieldType::Text, 20).allowZeroLength = false;
        t.CreateField(QStringLiteral("N"), FieldType::Integer).required = true;
        t.CreateIndex(QStringLiteral("ByN"), QStringLiteral("N"));
        m_db->Append(t);
        Field added;
        added.name = QStringLiteral("More");
        added.type = FieldType::Long;
        m_db->AppendField(QStringLiteral("Extra"), added);
        const TableDef back = m_db->tableDef(QStringLiteral("extra"));
        QCOMPARE(back.fields().size(), 3);
        QCOMPARE(back.findField(QStringLiteral("name"))->size, 20);
        QVERIFY(!back.findField(QStringLiteral("Name"))->allowZeroLength);
        QVERIFY(back.findField(QStringLiteral("N"))->required);
        QCOMPARE(back.indexes().size(), 1);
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
        data.write({{QStringLiteral("LastName"), QStringLiteral("New")}, {QStringLiteral("FullName"), QStringLiteral("New,")}});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT LastName || FullName FROM Patient")).toText(), QStringLiteral("NewNew,"));
        // A row deleted meanwhile is not silently written nowhere.
        m_db->Execute(QStringLiteral("DELETE FROM Patient"));
        QVERIFY_THROWS_EXCEPTION(Error, data.write({{QStringLiteral("LastName"), QStringLiteral("Lost")}}));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Patient")).toInt64(), 0);
    }

    void compactAndRepairKeepTheRows()
    {
        m_db->Execute(QStringLiteral("INSERT INTO Protocol (Name) VALUES ('kept')"));
        m_db->Close();
        const QString target = path(QStringLiteral("o'hara compacted.db"));
        QFile::remove(target);
        Engine::CompactDatabase(path(QStringLiteral("main.db")), target);
        QVERIFY_THROWS_EXCEPTION(Error, Engine::CompactDatabase(path(QStringLiteral("main.db")), target));
        Engine::RepairDatabase(target);
        Workspace ws;
        auto copy = ws.OpenDatabase(target);
        QCOMPARE(copy->scalar(QStringLiteral("SELECT Name FROM Protocol")).toText(), QStringLiteral("kept"));
        m_db = m_ws.OpenDatabase(path(QStringLiteral("main.db")));
    }
};

QTEST_GUILESS_MAIN(EngineTest)
#include "tst_engine.moc"

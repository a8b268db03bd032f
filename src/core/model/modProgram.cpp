/*
 * Moves the current program between memory (gProgram with its two counts) and the Invoice,
 * Exercise and Items tables. Saving deletes the old stored program and adds it anew under a new
 * key, in one transaction, and touches memory only after the commit. Loading fills a local copy
 * from a stored program or from the clinic's defaults and replaces the globals once everything is
 * read. Both share the kept card value, which lets a card number that could not be read survive a
 * load and a later save.
 */
#include "core/model/modProgram.h"

#include "core/modHelpers.h"
#include "core/model/ExerciseRows.h"
#include "core/model/modClinic.h"
#include "core/services/Dialogs.h"
#include "core/services/MainWindowServices.h"

#include <algorithm>

namespace {

// The stored card value of the loaded program when it could not be unsealed; it is
// written back unchanged until a new number is typed, and only while the program's
// method is of the same kind (a card number never becomes an order number, nor the
// other way round).
QString g_programCardKept;
// Describes g_programCardKept and is set together with it in LoadProgram; SaveCurrentProgram
// compares it with the method chosen by then.
bool g_programCardKeptIsOrderNumber = false;

bool isPurchaseOrder(const QString &payMethod)
{
    // An empty method gives false, so for the kept card value it counts with the card methods,
    // although IsCardMethod refuses it.
    return payMethod == QLatin1String("Purchase Order");
}

db::Value textOrNull(const QString &text)
{
    return text.isEmpty() ? db::Value() : db::Value(text);
}

db::Value dateOrNull(const QDateTime &date)
{
    return date.isValid() ? db::Value(date) : db::Value();
}

void clearExercises(ProgramRecord &program)
{
    // Every slot is reset, not just those below gNumExercises, so a shorter program leaves no rows
    // of the previous one behind.
    program.Exercises.fill(ExerciseRecord());
}

void clearItems(ProgramRecord &program)
{
    program.Items.fill(OrderItem());
}

// A new program for the program's patient, from the clinic's defaults.
void startNewProgram(ProgramRecord &program)
{
    // With no key, the next save has nothing to delete and only adds. The patient fields are left
    // alone, because the new program belongs to the patient already in the record.
    program.InvoiceID.reset();
    program.Provider = gProvider;
    program.Usage.clear();
    program.Date = NowToTheSecond();
    program.BillAddr = gClinic.BillAddr;
    program.PayMethod = gClinic.PayMethod;
    // The clinic's card goes with a card method only: never into a purchase-order number.
    if (IsCardMethod(gClinic.PayMethod)) {
        program.CardNum = gClinic.CardNum;
        program.CardDate = gClinic.CardDate;
        program.NameOnCard = gClinic.NameOnCard;
    } else {
        program.CardNum.clear();
        program.CardDate = QDateTime();
        program.NameOnCard.clear();
    }
    program.ShipAddr = gClinic.ShipAddr;
    program.ShipMethod = gClinic.ShipMethod;
    program.ShipPhone = gClinic.Phone;
    program.Tax = 0;
    clearExercises(program);
    clearItems(program);
}

} // namespace

void SaveCurrentProgram(bool Ask)
{
    // Without a patient there is nothing to store the program under, and an unmodified one is
    // already stored or still untouched. Both cases return without asking.
    if (!gProgram.PatientID || !gProgram.Modified)
        return;
    // Any answer but Yes leaves Modified set, so the changes stay in memory and a later call can
    // still store them.
    if (Ask
        && MsgBox(QStringLiteral("Save current exercise program in database"), MsgButtons::YesNo, MsgIcon::Information,
                  QStringLiteral("Exercise Program Modified"), 0)
               != MsgResult::Yes)
        return;

    const qint32 patientId = *gProgram.PatientID;
    // The kept value goes along only while the kind is the same: a card number kept under "VISA"
    // still applies under "Master Card", but not under "Purchase Order", where an empty string is
    // passed instead.
    const bool keptApplies = isPurchaseOrder(gProgram.PayMethod) == g_programCardKeptIsOrderNumber;
    const QString storedCard = CardNumberToStore(gProgram.CardNum, keptApplies ? g_programCardKept : QString());
    qint32 newKey = 0;
    {
        // The transaction spans the delete and all the inserts, so a failure between them does not
        // cost the stored program. newKey is declared outside the block because memory takes it
        // over after the commit.
        db::Transaction trans(*gMainDb);
        // The replaced program's exercise and order rows go with it.
        if (!gProgram.NewProgram && gProgram.InvoiceID)
            gMainDb->Execute(QStringLiteral("DELETE FROM Invoice WHERE InvoiceID = ?1"), {*gProgram.InvoiceID});

        auto invoice = gMainDb->OpenDynaset(QStringLiteral("Invoice"), QStringLiteral("PatientID = ?1"), {patientId},
                                            QStringLiteral("\"Date\" DESC, InvoiceID DESC"), 1);
        invoice->AddNew();
        invoice->setField(QStringLiteral("PatientID"), patientId);
        invoice->setField(QStringLiteral("Date"), dateOrNull(gProgram.Date));
        invoice->setField(QStringLiteral("Provider"), gProgram.Provider);
        invoice->setField(QStringLiteral("Usage"), gProgram.Usage);
        invoice->setField(QStringLiteral("BillAddr"), gProgram.BillAddr);
        invoice->setField(QStringLiteral("PayMethod"), textOrNull(gProgram.PayMethod));
        invoice->setField(QStringLiteral("CardNum"), storedCard);
        invoice->setField(QStringLiteral("CardDate"), dateOrNull(gProgram.CardDate));
        invoice->setField(QStringLiteral("NameOnCard"), gProgram.NameOnCard);
        invoice->setField(QStringLiteral("Tax"), int(gProgram.Tax));
        invoice->setField(QStringLiteral("ShipAddr"), gProgram.ShipAddr);
        invoice->setField(QStringLiteral("ShipPhone"), gProgram.ShipPhone);
        invoice->setField(QStringLiteral("ShipMethod"), textOrNull(gProgram.ShipMethod));
        invoice->Update();
        // Adding a row does not make it the current one. The move to the row just stored is needed
        // to read the key the database gave it, which the exercise and order rows then carry.
        invoice->setBookmark(invoice->LastModified());
        newKey = invoice->field(QStringLiteral("InvoiceID")).toLong();

        auto exercises = gMainDb->OpenDynaset(QStringLiteral("Exercise"), QStringLiteral("InvoiceID = ?1"), {newKey});
        const ExerciseRows rows(*exercises);
        // The count is a separate global, so it is clamped to the slots the array has; a negative
        // count stores no rows.
        const int numExercises = std::clamp<int>(gNumExercises, 0, kMaxExercises);
        for (int i = 0; i < numExercises; ++i) {
            exercises->AddNew();
            exercises->setField(QStringLiteral("InvoiceID"), newKey);
            // The slot number is stored as the rank, and LoadProgram sorts by it, which brings the
            // exercises back in the same order.
            exercises->setField(QStringLiteral("RankOnTape"), i);
            rows.write(*exercises, gProgram.Exercises[size_t(i)]);
            exercises->Update();
        }
        exercises->Close();

        auto items = gMainDb->OpenDynaset(QStringLiteral("Items"), QStringLiteral("InvoiceID = ?1"), {newKey});
        const int numItems = std::clamp<int>(gNumItems, 0, kMaxItems);
        for (int j = 0; j < numItems; ++j) {
            const OrderItem &item = gProgram.Items[size_t(j)];
            items->AddNew();
            items->setField(QStringLiteral("InvoiceID"), newKey);
            items->setField(QStringLiteral("PartNumber"), item.PartNumber);
            items->setField(QStringLiteral("Description"), item.Description);
            items->setField(QStringLiteral("Qty"), int(item.Qty));
            items->setField(QStringLiteral("Price"), item.Price);
            items->setField(QStringLiteral("RankOnOrder"), j);
            items->Update();
        }
        items->Close();
        invoice->Close();
        trans.commit();
    }

    // Only a committed store changes the program in memory.
    gProgram.InvoiceID = newKey;
    gProgram.Modified = false;
    gProgram.NewProgram = false;
    // The provider becomes the default that startNewProgram gives the next new program.
    gProvider = gProgram.Provider;
    // A readable number has now replaced the kept value. With an empty CardNum the kept value
    // stays, even when this save did not use it, so going back to the earlier kind of method and
    // saving again still writes it.
    if (!gProgram.CardNum.isEmpty())
        g_programCardKept.clear();
    mainWindow().SetStatusBar(QStringLiteral("Status: Ready"));
}

void LoadProgram(const OptionalKey &InvoiceID)
{
    // All reading goes into this copy and the locals below. An error on the way leaves gProgram,
    // the counts and the kept card as they were.
    ProgramRecord program = gProgram;
    QString cardKept;
    bool cardKeptIsOrderNumber = false;
    qint16 numExercises = 0;
    qint16 numItems = 0;
    bool patientFromKey = false;
    std::unique_ptr<db::Recordset> source;

    if (InvoiceID) {
        auto patient = gMainDb->OpenRecordset(QStringLiteral(
                                                  "SELECT Patient.PatientID, Patient.FullName FROM Patient"
                                                  " INNER JOIN Invoice ON Patient.PatientID = Invoice.PatientID"
                                                  " WHERE Invoice.InvoiceID = ?1"),
                                              {*InvoiceID});
        // A key that names no stored program leaves the patient as it is.
        if (!patient->atEOF()) {
            program.PatientID = patient->field(QStringLiteral("PatientID")).toLong();
            program.PatientName = NullToStr(patient->field(QStringLiteral("FullName")));
            patientFromKey = true;
            source = gMainDb->OpenRecordset(QStringLiteral("SELECT * FROM Invoice WHERE InvoiceID = ?1"), {*InvoiceID});
        }
        patient->Close();
    } else if (program.PatientID) {
        // The key breaks ties between programs of the same date: of keys 12 and 15 with equal
        // dates, 15 is loaded.
        source = gMainDb->OpenRecordset(QStringLiteral("SELECT * FROM Invoice WHERE PatientID = ?1"
                                                       " ORDER BY \"Date\" DESC, InvoiceID DESC LIMIT 1"),
                                        {*program.PatientID});
    }

    // False for an unknown key, for a patient with no stored program and for no patient at all;
    // each of these ends in a new program.
    const bool found = source && !source->atEOF();
    if (!found) {
        startNewProgram(program);
        // The clinic's card, even where it cannot be read here, when the program took it.
        if (IsCardMethod(gClinic.PayMethod))
            cardKept = ClinicCardKept();
    } else {
        const db::Recordset &rs = *source;
        program.InvoiceID = rs.field(QStringLiteral("InvoiceID")).toLong();
        program.Provider = NullToStr(rs.field(QStringLiteral("Provider")));
        program.Usage = NullToStr(rs.field(QStringLiteral("Usage")));
        program.BillAddr = NullToStr(rs.field(QStringLiteral("BillAddr")));
        // When the stored value cannot be unsealed, it goes into cardKept, so that the next save
        // can write it back.
        program.CardNum = CardNumberFromStore(NullToStr(rs.field(QStringLiteral("CardNum"))), &cardKept);
        program.NameOnCard = NullToStr(rs.field(QStringLiteral("NameOnCard")));
        program.PayMethod = NullToStr(rs.field(QStringLiteral("PayMethod")));
        program.ShipAddr = NullToStr(rs.field(QStringLiteral("ShipAddr")));
        program.ShipPhone = NullToStr(rs.field(QStringLiteral("ShipPhone")));
        program.ShipMethod = NullToStr(rs.field(QStringLiteral("ShipMethod")));
        program.Date = NullToDate(rs.field(QStringLiteral("Date")));
        program.CardDate = NullToDate(rs.field(QStringLiteral("CardDate")));
        program.Tax = NullToInt(rs.field(QStringLiteral("Tax")));
        // Must follow the reading of PayMethod: until then the copy still holds the previous
        // program's method.
        cardKeptIsOrderNumber = isPurchaseOrder(program.PayMethod);

        // A stored program has at most as many exercises as the program has slots.
        clearExercises(program);
        // The LIMIT keeps numExercises within the array, as the loop below stores without a bounds
        // check. Slots are filled from 0 without gaps, whatever ranks are stored.
        auto exercises = gMainDb->OpenRecordset(
            QStringLiteral("SELECT * FROM Exercise WHERE InvoiceID = ?1 ORDER BY RankOnTape LIMIT %1")
                .arg(kMaxExercises),
            {*program.InvoiceID});
        const ExerciseRows rows(*exercises);
        for (; !exercises->atEOF(); exercises->MoveNext())
            program.Exercises[size_t(numExercises++)] = rows.read(*exercises);
        exercises->Close();

        // The order lines belong to the program: those of another never stay in memory.
        clearItems(program);
        // The rowid settles the order of lines that share a rank, and the LIMIT bounds numItems as
        // it does for the exercises.
        auto items = gMainDb->OpenRecordset(
            QStringLiteral("SELECT * FROM Items WHERE InvoiceID = ?1 ORDER BY RankOnOrder, rowid LIMIT %1")
                .arg(kMaxItems),
            {*program.InvoiceID});
        for (; !items->atEOF(); items->MoveNext()) {
            OrderItem &item = program.Items[size_t(numItems++)];
            item.PartNumber = NullToStr(items->field(QStringLiteral("PartNumber")));
            item.Description = NullToStr(items->field(QStringLiteral("Description")));
            item.Qty = NullToInt(items->field(QStringLiteral("Qty")));
            item.Price = items->field(QStringLiteral("Price")).toCurrency();
        }
        items->Close();
    }
    if (source)
        source->Close();

    // Everything is read: the program in memory changes at once.
    program.Modified = false;
    // The record, its counts and the kept card describe one program and are replaced together; a
    // count left over from another program would make a save store the wrong number of rows.
    gProgram = program;
    gNumExercises = numExercises;
    gNumItems = numItems;
    g_programCardKept = cardKept;
    g_programCardKeptIsOrderNumber = cardKeptIsOrderNumber;

    mainWindow().SetStatusBarReady();
    if (patientFromKey)
        mainWindow().UpdateCaption();
    if (found)
        mainWindow().SetStatusBar(QStringLiteral("Patient: ") + gProgram.PatientName + QLatin1Char(' ')
                                  + GeneralDate(gProgram.Date));
}

void ClearProgramInMemory()
{
    // With no patient and Modified off, SaveCurrentProgram returns at once, so the cleared program
    // cannot be stored by accident.
    gProgram.PatientID.reset();
    gProgram.InvoiceID.reset();
    gProgram.PatientName.clear();
    gProgram.Modified = false;
    clearExercises(gProgram);
    gNumExercises = 0;
    clearItems(gProgram);
    gNumItems = 0;
    g_programCardKept.clear();
}

void ClearCurrentPatient()
{
    // Memory is cleared first, so the window updates below run with no patient current.
    ClearProgramInMemory();
    mainWindow().UpdateToolbar(ToolbarState::NoPatient);
    mainWindow().UpdateMenu(MenuState::AllEnabled);
    mainWindow().UpdateCaption();
}

bool IsCardMethod(const QString &payMethod)
{
    return !payMethod.isEmpty() && payMethod != QLatin1String("Purchase Order");
}

QString ProgramStateText()
{
    // For stored program 57 this gives "Update 57" with changes and " 57" without; a new program
    // with changes and no key gives "Add ". The blank is present in every case.
    QString state;
    if (gProgram.Modified)
        state = gProgram.NewProgram ? QStringLiteral("Add") : QStringLiteral("Update");
    state += QLatin1Char(' ');
    if (gProgram.InvoiceID)
        state += QString::number(*gProgram.InvoiceID);
    return state;
}

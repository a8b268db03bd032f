/*
 * Loads and saves the clinic record and fills the library cache in memory. Card numbers are sealed
 * in the table and plain in gClinic; a value that can't be unsealed is remembered at load and
 * written back at save unless a new number was entered. The cache functions size gLibrary from a
 * row count first and then fill it from the same recordset.
 */
#include "core/model/modClinic.h"

#include "core/AppError.h"
#include "core/modHelpers.h"
#include "core/model/ExerciseRows.h"
#include "core/model/modGlobals.h"
#include "core/services/CardSealer.h"
#include "core/services/Dialogs.h"

namespace {
// The clinic's stored card value when it could not be unsealed.
QString g_clinicCardKept;
// Shared by all callers of CardNumberFromStore, so several unreadable cards in one run bring up a
// single message.
bool g_unreadableReported = false;
} // namespace

QString CardNumberFromStore(const QString &stored, QString *keptSealed)
{
    // Cleared first, so a value kept from an earlier call can't survive a successful unseal. A
    // null pointer is allowed and means the caller doesn't want the value.
    if (keptSealed)
        keptSealed->clear();
    const auto plain = cardSealer().unseal(stored);
    if (plain)
        return *plain;
    if (keptSealed)
        *keptSealed = stored;
    if (!g_unreadableReported) {
        g_unreadableReported = true;
        MsgBox(QStringLiteral("A stored card number cannot be read on this computer (its key is missing), so it is "
                              "shown empty. It stays stored as it was until a new number is typed."),
               MsgButtons::OK, MsgIcon::Exclamation);
    }
    return {};
}

QString ClinicCardKept()
{
    return g_clinicCardKept;
}

QString CardNumberToStore(const QString &cardNumber, const QString &keptSealed)
{
    // An empty number counts as "nothing typed" only while a kept value exists; otherwise the
    // empty text is sealed like any other.
    if (cardNumber.isEmpty() && !keptSealed.isEmpty())
        return keptSealed;
    return cardSealer().seal(cardNumber);
}

void LoadClinicInfo()
{
    auto rs = gMainDb->OpenRecordset(QStringLiteral("SELECT * FROM Clinic"), {}, db::RecordsetKind::ForwardOnly);
    // Without a row gClinic and the kept card value stay as they were.
    if (!rs->atEOF()) {
        gClinic.Name = NullToStr(rs->field(QStringLiteral("Name")));
        gClinic.Phone = NullToStr(rs->field(QStringLiteral("Phone")));
        gClinic.ShipAddr = NullToStr(rs->field(QStringLiteral("ShipAddr")));
        gClinic.ShipMethod = NullToStr(rs->field(QStringLiteral("ShipMethod")));
        gClinic.BillAddr = NullToStr(rs->field(QStringLiteral("BillAddr")));
        gClinic.PayMethod = NullToStr(rs->field(QStringLiteral("PayMethod")));
        gClinic.CardNum = CardNumberFromStore(NullToStr(rs->field(QStringLiteral("CardNum"))), &g_clinicCardKept);
        gClinic.NameOnCard = NullToStr(rs->field(QStringLiteral("NameOnCard")));
        gClinic.CardDate = rs->field(QStringLiteral("CardDate")).toDate();
    }
    rs->Close();
}

void SaveClinicInfo()
{
    auto rs = gMainDb->OpenDynaset(QStringLiteral("Clinic"));
    // The table holds one row: the first save adds it, later ones edit it.
    if (rs->atEOF())
        rs->AddNew();
    else
        rs->Edit();
    rs->setField(QStringLiteral("Name"), gClinic.Name);
    rs->setField(QStringLiteral("Phone"), gClinic.Phone);
    rs->setField(QStringLiteral("ShipAddr"), gClinic.ShipAddr);
    rs->setField(QStringLiteral("ShipMethod"), gClinic.ShipMethod);
    rs->setField(QStringLiteral("BillAddr"), gClinic.BillAddr);
    rs->setField(QStringLiteral("PayMethod"), gClinic.PayMethod);
    const QString stored = CardNumberToStore(gClinic.CardNum, g_clinicCardKept);
    rs->setField(QStringLiteral("CardNum"), stored);
    // An invalid date is stored as null.
    rs->setField(QStringLiteral("CardDate"), gClinic.CardDate.isValid() ? db::Value(gClinic.CardDate) : db::Value());
    rs->setField(QStringLiteral("NameOnCard"), gClinic.NameOnCard);
    rs->Update();
    rs->Close();
    // Once a new number is stored the old sealed value must go. Otherwise emptying the number
    // later and saving again would bring the old card back.
    if (!gClinic.CardNum.isEmpty())
        g_clinicCardKept.clear();
}

// The caller must have sized gLibrary; this function neither grows it nor sets gNumLibrary. More
// rows than entries raise an error instead of writing past the end.
void FillLibraryArray(db::Recordset &rs)
{
    const ExerciseRows rows(rs);
    rs.MoveFirst();
    size_t i = 0;
    while (!rs.atEOF()) {
        if (i >= gLibrary.size())
            throw AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        gLibrary[i] = rows.read(rs);
        ++i;
        rs.MoveNext();
    }
}

namespace {
void sizeCache(int count)
{
    // gNumLibrary is 16 bits wide, so 32767 is the highest count it can hold; 32768 would wrap to
    // a negative number.
    if (count > 32767)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow: the library holds more than 32767 exercises"));
    gNumLibrary = qint16(count);
    // One spare blank entry follows the rows: a count of 3 gives entries 0 to 3, with 0 to 2 in
    // use. Loops must therefore go by gNumLibrary and not by the vector's size.
    gLibrary.assign(size_t(count) + 1, ExerciseRecord());
}
} // namespace

// Empties the cache before any early return, so a closed or empty library leaves no old exercises
// behind. It also resets the drag mode, which the filtered reload leaves alone.
void LoadLibraryArray()
{
    gNumLibrary = 0;
    gLibrary.clear();
    gDragMode = 0;
    if (!gLibraryRs || gLibraryRs->RecordCount() == 0)
        return;
    gLibraryRs->MoveFirst();
    // The recordset goes to its last row before the count is read to size the cache;
    // FillLibraryArray goes back to the first row itself.
    gLibraryRs->MoveLast();
    sizeCache(gLibraryRs->RecordCount());
    FillLibraryArray(*gLibraryRs);
}

void ReloadLibraryArrayFiltered()
{
    gNumLibrary = 0;
    gLibrary.clear();
    if (!gLibraryRs)
        return;
    // The filtered rows come from a second recordset, and it is this one that is counted and
    // walked, not gLibraryRs.
    auto filtered = gLibraryRs->OpenRecordset(db::RecordsetKind::Snapshot);
    if (filtered->RecordCount() > 0) {
        filtered->MoveLast();
        sizeCache(filtered->RecordCount());
        FillLibraryArray(*filtered);
    }
}

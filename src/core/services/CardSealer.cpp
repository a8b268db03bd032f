/*
 * Chooses the card sealer in use, with a refusing fallback while none is installed, and masks card
 * numbers for display.
 */
#include "core/services/CardSealer.h"

#include "core/AppError.h"
#include "core/services/Services.h"

namespace {

// Stands in until a sealer is installed: it refuses, so nothing is stored in the clear.
class NoSealer final : public CardSealer
{
public:
    QString seal(const QString &cardNumber) override
    {
        if (cardNumber.isEmpty())
            return {};
        throw AppError(ErrorNumber::InvalidUse,
                       QStringLiteral("Card numbers cannot be stored: no card sealer is installed."));
    }
    std::optional<QString> unseal(const QString &stored) override
    {
        if (stored.isEmpty())
            return QString();
        // No value, unlike the empty text above, tells the caller that a number is stored but
        // cannot be read.
        return std::nullopt;
    }
};

NoSealer g_none;

} // namespace

CardSealer &cardSealer()
{
    return ServiceSlots::currentOr<CardSealer>(g_none);
}

QString MaskedCardNumber(const QString &cardNumber)
{
    // Also keeps the star count below from going negative; 16 characters give 12 stars and the
    // last 4.
    if (cardNumber.size() <= 4)
        return cardNumber;
    return QString(cardNumber.size() - 4, QLatin1Char('*')) + cardNumber.right(4);
}

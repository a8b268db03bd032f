#pragma once

// Card numbers are kept sealed at rest (secret-key authenticated encryption). The key
// lives in a private file in the user's configuration folder, never beside the data.

#include "core/services/CardSealer.h"

#include <QString>

#include <optional>

namespace CardSeal {

// A sealed text carries this marker and version in front.
inline const QString kMarker = QStringLiteral("CVSEAL1:");

// Empty stays empty; any other text is sealed, even one that begins with the marker.
QString seal(const QString &cardNumber);
// The plain number; empty for empty; nothing when it cannot be unsealed (the key is gone
// or the value was damaged). A stored value without the marker is taken as plain.
std::optional<QString> unseal(const QString &stored);
bool isSealed(const QString &stored);

// All but the last four characters replaced by "*".
QString masked(const QString &cardNumber);

// The key file (tests point the configuration folder elsewhere).
QString keyFilePath();

// The sealer src/app/main.cpp installs for the core.
class KeyFileSealer final : public CardSealer
{
public:
    QString seal(const QString &cardNumber) override { return CardSeal::seal(cardNumber); }
    std::optional<QString> unseal(const QString &stored) override { return CardSeal::unseal(stored); }
};

} // namespace CardSeal

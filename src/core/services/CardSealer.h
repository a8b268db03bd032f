#pragma once

// Keeping card numbers sealed at rest. The core seals and unseals through this interface;
// src/app/main.cpp installs the system's sealer, tests install a fake (see core/services/Services.h).

#include <QString>

#include <optional>

class CardSealer
{
public:
    virtual ~CardSealer() = default;
    // The sealed form of a typed number; empty stays empty. Every non-empty text is
    // sealed, whatever it begins with.
    virtual QString seal(const QString &cardNumber) = 0;
    // The plain number; empty for empty; nothing when it cannot be unsealed (the key is
    // gone or the value was damaged). A stored value that was never sealed is taken as plain.
    virtual std::optional<QString> unseal(const QString &stored) = 0;
};

// The installed sealer. Without one, sealing a number raises an error rather than store
// it in the clear, and no stored number can be unsealed.
CardSealer &cardSealer();

// A card number as the windows show it: all but its last four characters replaced by "*".
QString MaskedCardNumber(const QString &cardNumber);

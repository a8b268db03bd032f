#pragma once

// Read-only system registry values (the about box's system-information tool).
// src/app/main.cpp installs the system's registry file; tests install their own (see
// core/services/Services.h).

#include <QString>

class Registry
{
public:
    virtual ~Registry() = default;
    // The value, or false when the key or the value is absent.
    virtual bool read(const QString &root, const QString &keyName, const QString &valueName, QString &value) = 0;
};

// The installed registry. Without one, nothing is found.
Registry &registry();

#pragma once

// Read-only registry values for the about box, from a plain INI file: one section per
// key with "/" for "\" (for example [SOFTWARE/Microsoft/Shared Tools/MSINFO]), PATH=...

#include "core/services/Registry.h"

#include <QString>

namespace RegistryFile {
// /etc/xdg/Corvane/registry.ini.
QString path();
// Another file in its place (tests); empty restores the system's.
void setPath(const QString &path);
// The value, or nothing when the file, the key or the value is absent.
bool read(const QString &root, const QString &keyName, const QString &valueName, QString &value);
// The registry src/app/main.cpp installs for the program.
class Reader final : public Registry
{
public:
    bool read(const QString &root, const QString &keyName, const QString &valueName, QString &value) override
    {
        return RegistryFile::read(root, keyName, valueName, value);
    }
};

} // namespace RegistryFile

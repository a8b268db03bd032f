#pragma once

// Read-only registry values for the about box, from a plain INI file: one section per
// key with "/" for "\" (for example [SOFTWARE/Microsoft/Shared Tools/MSINFO]), PATH=...

#include <QString>

namespace RegistryFile {
// /etc/xdg/Corvane/registry.ini.
QString path();
// Another file in its place (tests); empty restores the system's.
void setPath(const QString &path);
// The value, or nothing when the file, the key or the value is absent.
bool read(const QString &root, const QString &keyName, const QString &valueName, QString &value);
} // namespace RegistryFile

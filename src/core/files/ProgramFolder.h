#pragma once

#include <QString>

// The folder that holds the program's own files: the folder named by CORVANE_HOME when
// set, else the executable's folder. No trailing separator.
QString ProgramFolder();
// The program folder & "/" & name, the name found without regard to case.
QString AppPathAndFName(const QString &name);

// A path written in the Windows form ("\" separators, "C:" drive letters) in our form.
QString FromWindowsPath(const QString &path);
// A folder path with exactly one trailing "/".
QString WithTrailingSlash(const QString &folder);

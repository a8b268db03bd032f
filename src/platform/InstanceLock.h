#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running copy per user and program folder. The lock file is named after the
// program folder's path, in $XDG_RUNTIME_DIR when it is set and private, else in the
// program folder. Choosing it prints nothing.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &programFolder);
    ~InstanceLock();
    // False when another copy holds the lock.
    bool acquire();
    QString path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

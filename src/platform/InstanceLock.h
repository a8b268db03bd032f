#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// One running copy per user and program folder. The lock file is named after the
// program folder's path, in $XDG_RUNTIME_DIR when it is set and private, else in the
// program folder, else in the user's configuration folder. Choosing it prints nothing.
class InstanceLock
{
public:
    enum class Result {
        Acquired,
        HeldByAnother, // another copy runs: this one ends silently
        Failed         // no place could hold the lock file: failure() says why
    };

    // configFolder: where the last fallback goes; empty for the user's configuration folder.
    explicit InstanceLock(const QString &programFolder, const QString &configFolder = {});
    ~InstanceLock();
    Result acquire();
    // The lock file in use, once acquired.
    QString path() const { return m_path; }
    // The places tried, in order.
    const QStringList &candidates() const { return m_candidates; }
    // The message for a failed acquire, naming the places tried.
    QString failure() const;

private:
    QStringList m_candidates;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

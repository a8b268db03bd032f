#pragma once

#include "core/services/ArchiveWriter.h"
#include "gui/Form.h"

#include <memory>

class QProgressBar;
class QPushButton;
class QTreeWidget;

// The backup window: the three database files into "Corvane Backup.ZIP" on the backup
// volume (the folder of the "Backup Folder" setting), across as many volumes as it takes.
class frmBackup : public Form, private ArchiveWriter::Observer
{
    Q_OBJECT
public:
    explicit frmBackup(QWidget *parent = nullptr);
    ~frmBackup() override;

    static QString CalculateK(qint32 bytes);
    void SetBusy(bool busy);
    void SetProgress(int percent);

    void cmdBackup_Click();
    void cmdAbort_Click();
    void cmdOK_Click();

    bool busy() const { return m_busy; }
    // The volume folder and the size a volume offers, from the settings.
    static QString backupFolder();
    static qint64 volumeCapacity(const QString &folder);
    static bool isRemovableVolume(const QString &folder);

    QPushButton *cmdOK = nullptr;
    QPushButton *cmdBackup = nullptr;
    QPushButton *cmdAbort = nullptr;
    QTreeWidget *lstMain = nullptr;
    QProgressBar *prbMain = nullptr;

protected:
    bool queryUnload() override { return !m_busy; }

private:
    // The volume is there and writable; false when the user gave up.
    bool volumeReady(const QString &folder);
    static QString failureText(const QString &cause);
    void setStatus(const QString &text);

    void addingFile(QString &name, qint64 size, const QString &dateTimeText) override;
    void fileProgress(int percent) override;
    void testingFile(const QString &name, qint64 size) override;
    void globalProgress(int percent) override;
    void insertDisk(int n) override;
    void replaceFile(const QString &name, int &reply) override;
    void skippingFile(const QString &name, int reason) override;

    std::unique_ptr<ArchiveWriter> m_zip;
    QString m_status;
    bool m_busy = false;
};

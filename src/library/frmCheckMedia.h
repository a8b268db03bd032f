#pragma once

// The pictures-not-found window: points the picture and movie folders at the
// distribution medium in a chosen drive, or copies every picture and clip from it into
// folders beside the program and points the folders there.

#include "gui/Form.h"

#include <vector>

class QComboBox;
class QLabel;
class QToolButton;

class frmCheckMedia : public Form
{
    Q_OBJECT
public:
    explicit frmCheckMedia(QWidget *parent = nullptr);

    // The mounted removable volumes, the medium's setting first.
    static QStringList DriveList();

    std::vector<QLabel *> lblNumber;
    std::vector<QLabel *> lblInstr;
    QToolButton *cmdFindCD = nullptr;
    QComboBox *Drive1 = nullptr;
    std::vector<QToolButton *> cmdPictureLocation;

    bool copying() const { return m_copying; }

protected:
    bool queryUnload() override;

private:
    struct CopyResult
    {
        bool complete = false; // every file copied
        QString failedFile;    // the file that failed, when one did
        QString destination;   // the folder copied into, ending in "/"
    };

    void cmdFindCD_Click();
    void cmdPictureLocation_Click(int index);
    void selectDrive(const QString &drive);
    QString chosenDrive() const;
    bool PicturesOnDrive(const QString &drive);
    CopyResult CopyMediaFromCD(const QString &drive, const QString &folder);
    static qint32 CountFiles(const QString &folder);
    void copyToHardDrive(const QString &drive);

    bool m_copying = false;
    bool m_stopRequested = false;
};

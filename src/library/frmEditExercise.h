#pragma once

// The exercise editor: one row of the exercise library, an existing exercise or a new
// one of the clinic's own, with its descriptions, counts, classifications, the three
// pictures with their instruction texts and the choice of the selection icon. Pictures
// are prepared in the image editor, started by a double-click on a picture. One editor
// at a time; it is a window of its own, owned by the main window.

#include "core/model/modLibrary.h"
#include "gui/Form.h"

#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class ImageEditorLink;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

class frmEditExercise : public Form
{
    Q_OBJECT
public:
    explicit frmEditExercise(QWidget *parent = nullptr);
    ~frmEditExercise() override;

    // The pieces of a comma list: trimmed, empty ones left out.
    void ParseString(const QString &text);
    QStringList parsed() const { return m_pieces; }

    // Makes the selection icon from a picture: 61 pixels wide, the height in proportion,
    // written as JPEG through a temporary name. False when the picture does not load or
    // the icon cannot be written.
    static bool MakeIcon(const QString &picturePath, const QString &iconPath, int width = 61);

    qint32 exerciseId() const { return m_exerciseId; }
    ImageEditorLink *link() const { return m_link.get(); }

    QGroupBox *fraDescription = nullptr;
    QLineEdit *txtAbbrevDesc = nullptr;
    QLineEdit *txtDescription = nullptr;
    QGroupBox *fraView = nullptr;
    QListWidget *lstJoint = nullptr;
    QToolButton *cmdNewJoint = nullptr;
    QComboBox *cboPattern = nullptr;
    QComboBox *cboType = nullptr;
    QGroupBox *fraOptions = nullptr;
    QLineEdit *txtRepsDef = nullptr;
    QLineEdit *txtHoldDef = nullptr;
    QLineEdit *txtSetsDef = nullptr;
    QGroupBox *fraPictures = nullptr;
    std::vector<QRadioButton *> optExIcon;
    std::vector<QLabel *> imgPicture;
    std::vector<QPlainTextEdit *> txtPicture;
    std::vector<QToolButton *> cmdOKCancel;

    std::array<QString, 3> PictureSource;
    int CurPicture = 0;

protected:
    bool queryUnload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void loadRow();
    // With a value the box shows it, an empty one too; without one nothing is chosen.
    void FillComboFromField(QComboBox *list, const QString &field, const std::optional<QString> &value = std::nullopt);
    void FillJointList(QListWidget *list, const QString &field, const QString &value = QString());
    void cmdNewJoint_Click();
    void cmdOKCancel_Click(int index);
    void imgPicture_DblClick(int index);
    void pictureSaved(int index, const QString &source);
    void loadPicture(int index);
    // An exercise that came with the library keeps the file names stored with it.
    bool keepsStoredNames() const { return m_exerciseId < kFirstOwnExercise; }
    // The files of a picture (0..2) and of the icon, found as the tiles find them.
    QString pictureFile(int index) const;
    QString iconFile() const;
    bool storeRow();

    qint32 m_exerciseId = 0;
    bool m_isNew = false;
    LibraryExerciseRow m_row;
    QStringList m_pieces;
    std::array<int, 3> m_instructionLimit{75, 75, 75};
    QButtonGroup *m_iconGroup = nullptr;
    std::unique_ptr<ImageEditorLink> m_link;
    bool m_closing = false;
};

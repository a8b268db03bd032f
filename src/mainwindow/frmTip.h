#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QFrame;

// The tip of the day, shown modally at start-up while tips are on.
class frmTip : public QDialog
{
    Q_OBJECT
public:
    explicit frmTip(QWidget *parent = nullptr);

    static void showTips(QWidget *parent);

    bool LoadTips(const QString &file);
    void DisplayCurrentTip();

    QFrame *Picture1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblTipText = nullptr;
    QCheckBox *chkLoadTipsAtStartup = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdNextTip = nullptr;
    QPushButton *cmdEditTip = nullptr;
    const QStringList &tips() const { return m_Tips; }
    int currentTip() const { return m_CurrentTip; }

protected:
    void reject() override; // Esc and the close box
    void closeEvent(QCloseEvent *event) override;

private:
    void DoNextTip();
    void cmdOK_Click();
    QStringList m_Tips;
    qint32 m_CurrentTip = 0;
    bool m_byOK = false;
};

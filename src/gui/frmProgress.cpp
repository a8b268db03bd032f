/*
 * Shows a bar for a long task: InitProgress fixes the scale, UpdateProgress applies it to each
 * count, and DestroyProgress unloads the window.
 */
#include "gui/frmProgress.h"

#include "gui/Twips.h"
#include "gui/UiHelpers.h"

#include <QProgressBar>

frmProgress::frmProgress(QWidget *parent) : Form(Kind::TopLevel, parent)
{
    setObjectName(QStringLiteral("frmProgress"));
    setCaption(QStringLiteral("Building Report"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setClientSizeTwips(8475, 525);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(Twips::rect(120, 120, 8295, 255));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setTextVisible(false);
    CenterForm(this);
}

void frmProgress::InitProgress(qint32 MaxVal)
{
    showForm();
    // With minimum and maximum both 0 the bar would turn into a busy indicator.
    const qint32 t = MaxVal == 0 ? 1 : MaxVal;
    // Large counts are scaled down: 70000 steps give divisor 3 and maximum 23333, and step 35000
    // then shows as 11666.
    m_divisor = qint16(t / 32000 + 1);
    ProgressBar1->setMaximum(t / m_divisor);
    ProgressBar1->setValue(0);
}

void frmProgress::UpdateProgress(const qint32 &L)
{
    ProgressBar1->setValue(L / m_divisor);
}

void frmProgress::DestroyProgress()
{
    unloadForm();
}

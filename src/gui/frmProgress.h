#pragma once

#include "gui/Form.h"

class QProgressBar;

// A small modeless window with one progress bar for long tasks. The caller sets the
// caption; any count of steps is scaled into the bar's range.
class frmProgress : public Form
{
    Q_OBJECT
public:
    explicit frmProgress(QWidget *parent = nullptr);

    void InitProgress(qint32 MaxVal);
    void UpdateProgress(const qint32 &L);
    void DestroyProgress();

    int divisor() const { return m_divisor; }
    QProgressBar *ProgressBar1 = nullptr;

private:
    qint16 m_divisor = 1;
};

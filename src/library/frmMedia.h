#pragma once

// The media locations window: the icon, picture and movie folders, each located by
// finding a known file in it with the file-open dialog. OK makes them the folders in use.

#include "gui/Form.h"

#include <vector>

class QLabel;
class QToolButton;

class frmMedia : public Form
{
    Q_OBJECT
public:
    explicit frmMedia(QWidget *parent = nullptr);

    // The folder, ending in "/", in which the user found the probe file; empty when the
    // dialog was cancelled or another file was chosen. kind is "Icon", "Picture" or "Movie".
    QString FindMediaPath(const QString &kind, const QString &probe);

    std::vector<QToolButton *> cmdMedia;
    std::vector<QLabel *> lblMedia;
    std::vector<QToolButton *> cmdOKCancel;

private:
    void cmdMedia_Click(int index);
    void cmdOKCancel_Click(int index);
};

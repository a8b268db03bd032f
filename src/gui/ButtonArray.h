#pragma once

// A dialog's row of buttons as one control array: element i is named "Name_i", carries
// its fixed word in the "tag" property, and every click goes to one handler with i.

#include <QRect>
#include <QString>
#include <QStyle>

#include <functional>
#include <vector>

class QToolButton;
class QWidget;

struct ButtonSpec
{
    QString tag;
    QRect twips;                                         // left, top, width, height in twips
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase; // SP_CustomBase: text only
    QString tooltip = QString();
    QString caption = QString(); // the tag when empty
};

std::vector<QToolButton *> CreateButtonArray(QWidget *parent, const QString &name, const std::vector<ButtonSpec> &specs,
                                             const std::function<void(int)> &onClick);

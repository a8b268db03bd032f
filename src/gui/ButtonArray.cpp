/*
 * Builds a row of tool buttons from a list of specs, parents them to one widget and returns them
 * in spec order, so that a button's position in the result equals the index the handler receives.
 */
#include "gui/ButtonArray.h"

#include "gui/Twips.h"

#include <QToolButton>
#include <QWidget>

std::vector<QToolButton *> CreateButtonArray(QWidget *parent, const QString &name, const std::vector<ButtonSpec> &specs,
                                             const std::function<void(int)> &onClick)
{
    std::vector<QToolButton *> buttons;
    for (int i = 0; i < int(specs.size()); ++i) {
        const ButtonSpec &design = specs[size_t(i)];
        auto *b = new QToolButton(parent);
        b->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        b->setProperty("tag", design.tag);
        b->setText(design.caption.isEmpty() ? design.tag : design.caption);
        b->setToolTip(design.tooltip);
        if (design.icon != QStyle::SP_CustomBase) {
            b->setIcon(parent->style()->standardIcon(design.icon));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        b->setGeometry(Twips::rect(design.twips.x(), design.twips.y(), design.twips.width(), design.twips.height()));
        // The lambda keeps its own copy of onClick, because the caller's function may be gone by
        // the time of a click; i is copied for the same reason.
        QObject::connect(b, &QToolButton::clicked, parent, [onClick, i] { onClick(i); });
        buttons.push_back(b);
    }
    return buttons;
}

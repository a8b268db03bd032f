#pragma once

// Controls bound to the columns of a data control: Load shows the current row, Save
// writes what the controls hold back into it.

#include "core/db/DataControl.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class BoundControls
{
public:
    explicit BoundControls(db::DataControl &data) : m_data(data) {}

    // Line edits, plain-text boxes and check boxes.
    void bind(QWidget *control, const QString &column);
    void Load();
    // Writes the bound columns and the extra ones in one update.
    void Save(const QList<QPair<QString, db::Value>> &extra = {});

private:
    db::DataControl &m_data;
    QList<QPair<QPointer<QWidget>, QString>> m_bindings;
};

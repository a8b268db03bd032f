/*
 * Copies values between a data control's row and the widgets bound to its columns. Widgets are
 * bound first; Load and Save then walk the same bindings, choosing the conversion by widget type
 * and passing over other types.
 */
#include "gui/BoundControls.h"

#include "core/modHelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

void BoundControls::bind(QWidget *control, const QString &column)
{
    m_bindings.append({control, column});
}

void BoundControls::Load()
{
    for (const auto &b : std::as_const(m_bindings)) {
        // The guarded pointer turns null once its widget is destroyed, so that binding is skipped.
        if (!b.first)
            continue;
        const db::Value v = m_data.value(b.second);
        if (auto *line = qobject_cast<QLineEdit *>(b.first))
            line->setText(NullToStr(v));
        else if (auto *text = qobject_cast<QPlainTextEdit *>(b.first))
            text->setPlainText(NullToStr(v).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        else if (auto *check = qobject_cast<QCheckBox *>(b.first))
            check->setChecked(v.toBool());
    }
}

void BoundControls::Save(const QList<QPair<QString, db::Value>> &extra)
{
    QList<QPair<QString, db::Value>> values;
    for (const auto &b : std::as_const(m_bindings)) {
        if (!b.first)
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(b.first))
            values.append({b.second, line->text()});
        else if (auto *text = qobject_cast<QPlainTextEdit *>(b.first))
            values.append({b.second, text->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"))});
        else if (auto *check = qobject_cast<QCheckBox *>(b.first))
            values.append({b.second, check->isChecked()});
    }
    // Extra values follow the bound ones, so a single write carries both.
    values.append(extra);
    m_data.write(values);
}

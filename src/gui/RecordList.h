#pragma once

// The record lists of the patient windows and the stored-programs list: a report-style
// list whose rows carry the key "k" & the record's ID and stay sorted ascending, without
// regard to case, by the text of the column whose header was clicked last.

#include <QString>
#include <QTreeWidget>

#include <optional>

struct RecordListColumn
{
    QString title;
    QString key; // the record's field that the column shows
    int widthTwips = 0;
};

class RecordList : public QTreeWidget
{
    Q_OBJECT
public:
    RecordList(const QList<RecordListColumn> &columns, QWidget *parent = nullptr);

    // The field keys of the columns, first to last.
    QStringList columnKeys() const { return m_keys; }
    int sortColumn() const { return m_sortColumn; }
    // Sorts by the column (counted from 0), as a click on its header does.
    void sortByColumn(int column);

    // Adds a row keyed "k" & id; the texts go into the columns in order. After the last
    // row, endFill sorts the list once.
    QTreeWidgetItem *addRow(qint32 id, const QStringList &texts);
    void endFill();
    // The ID of the selected row, nothing without one.
    std::optional<qint32> selectedId() const;
    QTreeWidgetItem *selectedRow() const;
    QTreeWidgetItem *rowById(qint32 id) const;

    static QString rowKey(const QTreeWidgetItem *row);
    // "k123" -> 123: the first character dropped, the rest taken as a 32-bit number.
    static std::optional<qint32> idFromKey(const QString &key);

signals:
    // A row was chosen by a click or a typed blank.
    void rowChosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList m_keys;
    int m_sortColumn = 0;
};

#pragma once

// The "View" frame of the selection window: the lists "Joint:", "Pattern:" and "Type:"
// that narrow the library cache. A choice in a list refills the lists after it, filters
// the library snapshot and rebuilds the cache from it; the panel then reports the new
// conditions and, when the filter changed, that the cache holds other exercises.

#include "core/model/LibraryFilter.h"
#include "core/model/modGlobals.h"

#include <QObject>
#include <QString>

#include <array>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QWidget;

class FilterPanel : public QObject
{
    Q_OBJECT
public:
    // Builds the frame with its labels and lists on the window, at their designed places.
    explicit FilterPanel(QWidget *window);

    QGroupBox *Frame1 = nullptr;
    std::vector<QLabel *> ViewLabel;
    std::vector<QListWidget *> ViewList;

    // Resets the three conditions and refills all three lists, "(All)" made current.
    void InitListBoxes();
    // The cache as loaded (the whole snapshot): "(All)" in every list takes it back
    // without reading the snapshot again.
    void keepWholeLibrary();
    // How many times the library cache was rebuilt from the filter (since load).
    int filterReloads() const { return m_filterReloads; }

signals:
    // The conditions of the three lists as shown (Jet text form), each time they are set.
    void criteriaChanged(const QString &joint, const QString &motion, const QString &type);
    // The cache was rebuilt from a changed filter: the tiles show other exercises now.
    void libraryFiltered();

private:
    void ViewList_Click(int list);
    void runListClick(int list);
    void fillList(int list);
    void applyFilter();
    bool restoreWholeLibrary();
    LibraryFilter::Selection selection(int list) const;
    // The conditions of the three lists' selections (Jet text form), joint first.
    QStringList criteriaTexts() const;
    QStringList columnTexts(int list) const;

    bool FillingLists = false; // a list is being refilled: its selection changes are no clicks
    std::array<LibraryFilter::Selection, 3> m_selections;
    QString m_lastFilter;
    bool m_listBusy = false;
    std::array<bool, 3> m_pendingClick{};
    int m_filterReloads = 0;
    std::vector<ExerciseRecord> m_wholeLibrary;
    const void *m_wholeSource = nullptr; // the snapshot it was read from
    int m_wholeCount = -1;
};

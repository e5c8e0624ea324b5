// SPDX-License-Identifier: MIT
#pragma once

// The same window written the way a Qt textbook would write it, as the baseline that the benchmark
// compares the program with: each line made by QString::asprintf into a QStringList, the event loop
// turned after every line, a QListWidget for the standard list, and for the virtual list a QListView
// over a model that knows only how many rows there are and reads each row from the QStringList.

#include <QAbstractListModel>
#include <QStringList>
#include <QWidget>

class QListView;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

/// Replaces `lines` with lines 0 to n, "    %.6d" each, turning the event loop after every line when `pump` is set.
void TextbookGenerate(QStringList &lines, int n, bool pump);

/// A list model that holds only a row count; a row's text is read from the lines when a view asks for it.
class TextbookCountModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TextbookCountModel(const QStringList &lines, QObject *parent = nullptr);

    /// Shows rows 0 to count - 1.
    void SetCount(int count);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const QStringList &FLines;
    int FCount = 0;
};

/// The baseline window: the list on the left (a QListWidget or the QListView, one at a time), and on
/// the right the buttons "lbStandard" and "lbVirtual" and the number entry.
class TextbookWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit TextbookWindow(const QFont &font);

    /// The standard way: regenerate, then hand every line to the QListWidget.
    void StandardFill();
    /// The virtual way: regenerate, then tell the model how many rows there are.
    void VirtualFill();

    QListWidget *StandardList;
    QListView *VirtualList;
    QPushButton *StandardButton;
    QPushButton *VirtualButton;
    QSpinBox *Entry;
    /// The list that is shown now.
    QWidget *CurrentList() const;
    const QStringList &Lines() const { return FLines; }

private:
    QStringList FLines;
    TextbookCountModel FModel;
    QStackedWidget *FStack;
};

// SPDX-License-Identifier: MIT
#include "textbook.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

// Holds the baseline window and its two fills, which share one QStringList, FLines. Each fill
// regenerates that list through TextbookGenerate with events running after every line. The
// standard fill then turns each line into an item of the QListWidget, while the virtual one only
// gives TextbookCountModel a new count and leaves the view to fetch texts through data(). The
// model refers to FLines instead of copying it, so the list has to live as long as the model does.
void TextbookGenerate(QStringList &lines, int n, bool pump)
{
    lines.clear();
    for (int i = 0; i <= n; ++i) {
        lines.append(QString::asprintf("    %.6d", i));
        if (pump)
            QCoreApplication::processEvents();
    }
}

TextbookCountModel::TextbookCountModel(const QStringList &lines, QObject *parent)
    : QAbstractListModel(parent)
    , FLines(lines)
{
}

void TextbookCountModel::SetCount(int count)
{
    // The reset makes an attached view drop what it knows of the rows, even when the count stays
    // the same and only the texts have changed.
    beginResetModel();
    FCount = count;
    endResetModel();
}

int TextbookCountModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : FCount;
}

QVariant TextbookCountModel::data(const QModelIndex &index, int role) const
{
    // The count and the lines change separately, so the row is tested against the lines: with 4
    // lines and a count of 10, row 4 gives an empty value, not a read past the end.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= FLines.size())
        return {};
    return FLines.at(index.row());
}

TextbookWindow::TextbookWindow(const QFont &font)
    : StandardList(new QListWidget)
    , VirtualList(new QListView)
    , StandardButton(new QPushButton(QStringLiteral("lbStandard")))
    , VirtualButton(new QPushButton(QStringLiteral("lbVirtual")))
    , Entry(new QSpinBox)
    , FModel(FLines)
    , FStack(new QStackedWidget)
{
    setWindowTitle(QStringLiteral("Form1"));
    setFont(font);
    resize(284, 158);

    // Every row has the same height, which the views are told, as Qt's documentation advises for long lists.
    StandardList->setUniformItemSizes(true);
    VirtualList->setUniformItemSizes(true);
    VirtualList->setModel(&FModel);
    FStack->addWidget(StandardList);
    FStack->addWidget(VirtualList);

    // The range comes before the value, since a spin box clamps to its range: with the default
    // maximum of 99, 50000 would become 99.
    Entry->setRange(10000, 1000000);
    Entry->setSingleStep(1000);
    Entry->setValue(50000);

    auto *panel = new QWidget;
    panel->setFixedWidth(94);
    StandardButton->setParent(panel);
    StandardButton->setGeometry(11, 20, 75, 25);
    VirtualButton->setParent(panel);
    VirtualButton->setGeometry(11, 46, 75, 25);
    Entry->setParent(panel);
    Entry->setGeometry(13, 75, 73, 21);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FStack);
    layout->addWidget(panel);
    // Laid out now, before the native window is made: the offscreen platform cannot pass on a later
    // change of the size limits that the layout sets, and warns.
    ensurePolished();
    layout->activate();

    connect(StandardButton, &QPushButton::clicked, this, &TextbookWindow::StandardFill);
    connect(VirtualButton, &QPushButton::clicked, this, &TextbookWindow::VirtualFill);
}

void TextbookWindow::StandardFill()
{
    FStack->setCurrentWidget(StandardList);
    StandardList->clear();
    TextbookGenerate(FLines, Entry->value(), true);
    StandardList->addItems(FLines);
}

void TextbookWindow::VirtualFill()
{
    FStack->setCurrentWidget(VirtualList);
    // No rows are offered while the lines are cleared and regrown, as the view may repaint during
    // the generation.
    FModel.SetCount(0);
    TextbookGenerate(FLines, Entry->value(), true);
    FModel.SetCount(int(FLines.size()));
}

QWidget *TextbookWindow::CurrentList() const
{
    return FStack->currentWidget();
}

// SPDX-License-Identifier: MIT
// An independent textbook program, the peer that start-up is measured against: a QWidget with a
// QListWidget, two QPushButtons and a QSpinBox, written the way a first Qt program is, and filled with
// addItem and processEvents after every line. It shares no code with the program or the benchmark.
//
//   listfill_peer     shows the window, titled as the program's so that outside.py finds it

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.resize(284, 158);

    auto *list = new QListWidget;
    auto *standard = new QPushButton(QStringLiteral("lbStandard"));
    auto *virtualButton = new QPushButton(QStringLiteral("lbVirtual"));
    auto *entry = new QSpinBox;
    entry->setRange(10000, 1000000);
    entry->setSingleStep(1000);
    entry->setValue(50000);

    auto *panel = new QVBoxLayout;
    panel->addWidget(standard);
    panel->addWidget(virtualButton);
    panel->addWidget(entry);
    panel->addStretch();
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(list, 1);
    layout->addLayout(panel);

    const auto fill = [list, entry](int last) {
        list->clear();
        for (int i = 0; i <= last; ++i) {
            list->addItem(QString::asprintf("    %.6d", i));
            QCoreApplication::processEvents();
        }
    };
    QObject::connect(standard, &QPushButton::clicked, [=] { fill(entry->value()); });
    QObject::connect(virtualButton, &QPushButton::clicked, [=] { fill(entry->value() - 1); });

    window.show();
    return QApplication::exec();
}

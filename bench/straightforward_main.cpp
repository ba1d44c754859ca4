// Start-up as a straightforward Qt version of the program would do it, to
// compare with: the tree files read line by line into a QTreeWidget item by
// item, each record number kept on its item, and both tables read through a
// QSqlTableModel; a window of the main window's size with the tree and a
// label, then its first paint reported.
//   orvanta_straightforward PROGRAMFOLDER
#include "bench/FirstPaint.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QTextStream>
#include <QTreeWidget>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// One item per line of the tree file, added to the tree as it is read.
int fill(QTreeWidget &tree, const QString &folder)
{
    QFile treeFile(folder + QStringLiteral("myitems.dat"));
    QFile numberFile(folder + QStringLiteral("settings.dat"));
    if (!treeFile.open(QIODevice::ReadOnly | QIODevice::Text) ||
        !numberFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QTextStream captions(&treeFile);
    QTextStream numbers(&numberFile);
    QList<QTreeWidgetItem *> latest; // latest[k]: the last item added at level k
    int count = 0;
    QString line;
    while (captions.readLineInto(&line)) {
        qsizetype level = 0;
        while (level < line.size() && line[level] == QLatin1Char('\t'))
            ++level;
        latest.resize(level);
        QTreeWidgetItem *item =
            level > 0 ? new QTreeWidgetItem(latest.back()) : new QTreeWidgetItem(&tree);
        item->setText(0, line.sliced(level));
        item->setData(0, Qt::UserRole, numbers.readLine().toInt());
        latest.push_back(item);
        ++count;
    }
    if (tree.topLevelItemCount() > 0)
        tree.expandItem(tree.topLevelItem(0));
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvanta_straightforward PROGRAMFOLDER\n");
        return EXIT_FAILURE;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(folder + QStringLiteral("affilates.dat"));
    if (!db.open()) {
        std::fprintf(stderr, "orvanta_straightforward: the data file does not open\n");
        return EXIT_FAILURE;
    }
    QSqlTableModel affiliates(nullptr, db);
    affiliates.setTable(QStringLiteral("affilates"));
    QSqlTableModel programs(nullptr, db);
    programs.setTable(QStringLiteral("program"));
    if (!affiliates.select() || !programs.select()) {
        std::fprintf(stderr, "orvanta_straightforward: the tables do not open\n");
        return EXIT_FAILURE;
    }

    QWidget window;
    window.setFixedSize(699, 315);
    auto *tree = new QTreeWidget(&window);
    tree->setGeometry(11, 11, 205, 280);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    const int count = fill(*tree, folder);
    auto *label = new QLabel(QStringLiteral("Nothing selected or affilate not found"), &window);
    label->setGeometry(344, 133, 300, 13);

    FirstPaint watch([&] { return &window; }, [count] { return count; });
    window.show();
    return QApplication::exec();
}

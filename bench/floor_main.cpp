// The floor of start-up: the least that a window like the program's must do
// before its first paint, to compare with. A window of the main window's
// size with one label, a QTreeView over the tree file's captions (built apart
// from the view and put in at once, the root expanded) and the data file
// open, then its first paint reported.
//   orvanta_floor PROGRAMFOLDER
#include "bench/FirstPaint.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One item per line, indented by tabs, into a model no view shows yet.
int fill(QStandardItemModel &model, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    std::vector<QStandardItem *> latest; // latest[k]: the last item made at level k
    QList<QStandardItem *> top;
    int count = 0;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        line.chop(line.endsWith('\r') ? 1 : 0);
        qsizetype level = 0;
        while (level < line.size() && line[level] == '\t')
            ++level;
        auto *item = new QStandardItem(QString::fromUtf8(line.sliced(level)));
        latest.resize(size_t(level));
        if (level > 0)
            latest.back()->appendRow(item);
        else
            top.push_back(item);
        latest.push_back(item);
        ++count;
    }
    model.invisibleRootItem()->appendRows(top);
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvanta_floor PROGRAMFOLDER\n");
        return EXIT_FAILURE;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(folder + QStringLiteral("affilates.dat"));
    if (!db.open()) {
        std::fprintf(stderr, "orvanta_floor: the data file does not open\n");
        return EXIT_FAILURE;
    }

    QWidget window;
    window.setFixedSize(699, 315);
    QStandardItemModel model;
    const int count = fill(model, folder + QStringLiteral("myitems.dat"));
    auto *tree = new QTreeView(&window);
    tree->setGeometry(11, 11, 205, 280);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setModel(&model);
    tree->expand(model.index(0, 0));
    auto *label = new QLabel(QStringLiteral("Nothing selected or affilate not found"), &window);
    label->setGeometry(344, 133, 300, 13);

    FirstPaint watch([&] { return &window; }, [count] { return count; });
    window.show();
    return QApplication::exec();
}

// The start-up baselines: a bare Qt program that opens an empty window of
// the main window's size and reports its first paint; given a tree file, the
// window holds a QTreeWidget filled with that file's captions first.
//   orvanta_bare [TREEFILE]
#include "FirstPaint.h"

#include <QApplication>
#include <QFile>
#include <QTreeWidget>
#include <QWidget>

#include <vector>

namespace {

// One item per line, indented by tabs; the items are built apart from the
// widget and put in with their top-level item, in one step.
int fill(QTreeWidget &tree, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    std::vector<QTreeWidgetItem *> latest; // latest[k]: the last item made at level k
    std::vector<QTreeWidgetItem *> top;
    int count = 0;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        line.chop(line.endsWith('\r') ? 1 : 0);
        qsizetype level = 0;
        while (level < line.size() && line[level] == '\t')
            ++level;
        const QStringList caption{QString::fromUtf8(line.sliced(level))};
        latest.resize(size_t(level));
        auto *item =
            level > 0 ? new QTreeWidgetItem(latest.back(), caption) : new QTreeWidgetItem(caption);
        if (level == 0)
            top.push_back(item);
        latest.push_back(item);
        ++count;
    }
    for (QTreeWidgetItem *item : top)
        tree.addTopLevelItem(item);
    if (!top.empty())
        tree.expandItem(top.front());
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(699, 315);
    int count = 0;
    if (argc > 1) {
        auto *tree = new QTreeWidget(&window);
        tree->setGeometry(11, 11, 205, 280);
        tree->setHeaderHidden(true);
        tree->setUniformRowHeights(true);
        count = fill(*tree, QString::fromLocal8Bit(argv[1]));
    }
    FirstPaint watch([&] { return &window; }, [count] { return count; });
    window.show();
    return QApplication::exec();
}

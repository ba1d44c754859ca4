// The catalogue tree's own paths: reading its two files, showing it in the
// tree control, finding a node by its caption, and writing it back.
#include "bench/BenchError.h"
#include "bench/Cases.h"
#include "bench/GeneratedCatalogue.h"
#include "tree/CaptionSearch.h"

#include "tree/CatalogueModel.h"
#include "tree/TreeFiles.h"
#include "tree/TreeFilesAtStartup.h"
#include "window/CatalogueView.h"
#include "window/PictureList.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QList>
#include <QSaveFile>
#include <QTest>

#include <memory>

namespace {

const QString Ms = QStringLiteral("ms");

// Every node's caption, level, record number and kind as the catalogue has them.
void checkLoaded(const CatalogueModel &nodes, const GeneratedCatalogue &catalogue, const char *what)
{
    // The walk below dereferences node once for each expected entry, so the counts have to agree
    // before it starts.
    check(nodes.count() == catalogue.nodeCount(), QStringLiteral("%1: wrong node count").arg(what));
    const CatalogueNode *node = nodes.firstNode();
    for (const GeneratedCatalogue::Node &expected : catalogue.nodes()) {
        // At level 0 the kind is compared with itself and so passes whatever it is: ShownTree sets
        // the root's kind, while readTreeFiles and findInTree do not. Level 1 must be an
        // Affiliate, anything deeper a Program.
        const NodeKind kind = expected.level == 0   ? node->kind()
                              : expected.level == 1 ? NodeKind::Affiliate
                                                    : NodeKind::Program;
        check(node->caption() == expected.caption && node->level() == expected.level &&
                  node->recordNumber() == expected.recordNumber && node->kind() == kind,
              QStringLiteral("%1: wrong node %2").arg(what, expected.caption));
        // nextNode has to step in the order of the catalogue's list, a parent before its children
        // and these before the parent's next sibling.
        node = nodes.nextNode(node);
    }
}

// Compares building a model from the two files with merely reading them and splitting them into
// lines. folder must end in a separator, since the file names are appended to it as they are.
void readTreeFiles(const GeneratedCatalogue &catalogue, const QString &folder,
                   std::vector<Figure> &figures)
{
    const int size = catalogue.nodeCount();
    std::unique_ptr<CatalogueModel> nodes;
    const Timed ours{[&] {
                         nodes = std::make_unique<CatalogueModel>();
                         nodes->addChild(nullptr, RootCaption);
                     },
                     [&] { TreeFiles::applyAtStartup(*nodes, TreeFiles::readAtStartup(folder)); },
                     [&] {
                         checkLoaded(*nodes, catalogue, "read tree files");
                         // The model is freed untimed and before the baseline's turn, so the line
                         // reading does not run beside a full tree in memory.
                         nodes.reset();
                     }};

    QList<QByteArray> treeLines;
    QList<QByteArray> recordLines;
    const Timed lines{{},
                      [&] {
                          treeLines = readAll(folder + TreeFiles::TreeFile).split('\n');
                          recordLines = readAll(folder + TreeFiles::RecordNumberFile).split('\n');
                      },
                      [&] {
                          // The ending of the last line leaves one empty piece after it.
                          check(treeLines.size() == size + 1 && recordLines.size() == size + 1,
                                QStringLiteral("read lines: wrong line count"));
                          // Without this the next run's assignments would free these pieces inside
                          // op and charge it for the run before.
                          treeLines.clear();
                          recordLines.clear();
                      }};
    const auto [oursMs, baseline] = medians(size, ours, lines);
    figures.push_back({QStringLiteral("read tree files into nodes"), size, oursMs, baseline, Ms});
}

// The tree control as the main window has it, shown on its own.
class ShownTree
{
public:
    ShownTree()
    {
        m_view.resize(205, 280);
        m_view.setIndentation(19);
        m_view.setIconSize(QSize(PictureList::Size, PictureList::Size));
        m_nodes.setImages(m_pictures.nodeIcons());
        reset();
        m_view.show();
        // finish() is meant to time a real drawing, which a window not yet exposed need not do.
        check(QTest::qWaitForWindowExposed(&m_view), QStringLiteral("tree control not shown"));
    }

    CatalogueView &view() { return m_view; }
    CatalogueModel &nodes() { return m_nodes; }

    // Back to the designed tree: the root node alone.
    void reset()
    {
        nodes().clear();
        nodes().setKind(nodes().addChild(nullptr, RootCaption), NodeKind::Root);
        // The repaints caused by emptying a large tree are handled here, before op is timed.
        QCoreApplication::processEvents();
    }

    // What start-up does once the nodes are in: the root expanded with its
    // picture, and the tree drawn.
    void finish()
    {
        CatalogueNode *root = nodes().root();
        m_view.expand(root);
        // reset() gave this kind to its own root; in the baseline replaceAll() has since put
        // another node in its place.
        nodes().setKind(root, NodeKind::Root);
        // repaint() draws at once where update() would only queue a paint event, and
        // processEvents() then handles what else is queued, so both costs fall inside the timed
        // op.
        m_view.repaint();
        QCoreApplication::processEvents();
    }

    void checkShown(int count, const char *what)
    {
        check(nodes().count() == count && m_view.isExpanded(nodes().indexOf(nodes().firstNode())),
              QStringLiteral("%1: wrong tree").arg(what));
    }

private:
    // The order of these members matters: the selection is built on the nodes and the view on the
    // selection. Destruction runs in reverse, so the view goes first and the pictures last.
    PictureList m_pictures;
    CatalogueModel m_nodes;
    QItemSelectionModel m_selection{&m_nodes};
    CatalogueView m_view{m_selection};
};

// Both ops end with finish(), so the drawing weighs on the two alike, and what differs is reading
// and applying the files against building nodes from captions in memory.
void fillTreeControl(const GeneratedCatalogue &catalogue, const QString &folder,
                     std::vector<Figure> &figures)
{
    const int size = catalogue.nodeCount();
    ShownTree tree;
    const Timed ours{[&] { tree.reset(); },
                     [&] {
                         TreeFiles::applyAtStartup(tree.nodes(), TreeFiles::readAtStartup(folder));
                         tree.finish();
                     },
                     [&] {
                         tree.checkShown(size, "tree control");
                         checkLoaded(tree.nodes(), catalogue, "tree control");
                     }};

    // The same captions from memory, built apart from the control and put
    // in at once.
    const Timed fromMemory{
        [&] { tree.reset(); },
        [&] {
            DetachedNodes detached;
            std::vector<CatalogueNode *> latest; // latest[k]: the last node made at level k
            for (const GeneratedCatalogue::Node &node : catalogue.nodes()) {
                // latest holds the path from the root to the node made last. For levels 0, 1, 2,
                // 2, 1 the second level 2 node takes latest[1] as parent, and resize(2) drops its
                // sibling; the last node takes latest[0], and resize(1) drops both deeper entries.
                // A node may be at most one level deeper than the one before it, or latest[level -
                // 1] would lie past the end.
                CatalogueNode *parent = node.level > 0 ? latest[size_t(node.level) - 1] : nullptr;
                latest.resize(size_t(node.level));
                latest.push_back(detached.append(parent, node.caption));
            }
            tree.nodes().replaceAll(std::move(detached));
            tree.finish();
        },
        [&] { tree.checkShown(size, "tree control baseline"); }};
    const auto [oursMs, baseline] = medians(size, ours, fromMemory);
    tree.reset();
    figures.push_back(
        {QStringLiteral("loaded tree into the tree control"), size, oursMs, baseline, Ms});
}

// One keystroke in the find field, from the root node: the last node's
// caption in capitals, which no node before it contains, and a text like an
// affiliate's caption that no node contains.
void findInTree(const GeneratedCatalogue &catalogue, const QString &folder,
                std::vector<Figure> &figures)
{
    const int size = catalogue.nodeCount();
    CatalogueModel nodes;
    nodes.addChild(nullptr, RootCaption);
    TreeFiles::applyAtStartup(nodes, TreeFiles::readAtStartup(folder));
    checkLoaded(nodes, catalogue, "find in the tree");
    std::vector<QString> captions;
    for (const GeneratedCatalogue::Node &node : catalogue.nodes())
        captions.push_back(node.caption);

    const std::pair<QString, QString> searches[] = {
        {QStringLiteral("find in the tree, match at the end"), captions.back().toUpper()},
        {QStringLiteral("find in the tree, no match"), QStringLiteral("affiliate 0000000")}};
    for (const auto &[name, text] : searches) {
        const CatalogueNode *found = nullptr;
        const Timed ours{
            {}, [&] { found = CaptionSearch::next(nodes, nodes.firstNode(), text); }, {}};
        int foundAt = -1;
        const Timed loop{{},
                         [&] {
                             // A hit left from the run before would end the loop at once, since it
                             // goes on only while foundAt is negative.
                             foundAt = -1;
                             for (size_t i = 0; i < captions.size() && foundAt < 0; ++i) {
                                 if (captions[i].contains(text, Qt::CaseInsensitive))
                                     foundAt = int(i);
                             }
                         },
                         {}};
        const auto [oursMs, baseline] = medians(size, ours, loop);
        // The loop's index is turned into a node: 0 is the first node, 3 is three nextNode() steps
        // on, and -1 means that the search must have returned null.
        const CatalogueNode *expected = foundAt < 0 ? nullptr : nodes.firstNode();
        for (int i = 0; expected && i < foundAt; ++i)
            expected = nodes.nextNode(expected);
        check(found == expected, QStringLiteral("%1: a different node found").arg(name));
        figures.push_back({name, size, oursMs, baseline, Ms});

        // The first search after the tree files were loaded also makes the
        // captions' array that later ones walk.
        if (name.endsWith(QLatin1String("no match"))) {
            // The files are loaded again before every run; after a single load, the later runs
            // would time a search that finds the array already made.
            const Timed first{
                [&] { TreeFiles::applyAtStartup(nodes, TreeFiles::readAtStartup(folder)); },
                [&] { found = CaptionSearch::next(nodes, nodes.firstNode(), text); },
                [&] { check(!found, QStringLiteral("first find: a node found")); }};
            const auto [firstMs, loopMs] = medians(size, first, loop);
            figures.push_back(
                {QStringLiteral("find, first after loading, no match"), size, firstMs, loopMs, Ms});
        }
    }
}

void saveTheTree(const GeneratedCatalogue &catalogue, const QString &folder,
                 std::vector<Figure> &figures)
{
    const int size = catalogue.nodeCount();
    const QString treePath = folder + TreeFiles::TreeFile;
    const QString recordPath = folder + TreeFiles::RecordNumberFile;
    // The nodes come from these files and are not changed, so a save must give back the generated
    // bytes exactly, and the folder ends as it began.
    auto checkFiles = [&](const char *what) {
        check(readAll(treePath) == catalogue.treeFileBytes() &&
                  readAll(recordPath) == catalogue.recordNumberFileBytes(),
              QStringLiteral("%1: wrong file bytes").arg(what));
    };

    CatalogueModel nodes;
    nodes.addChild(nullptr, RootCaption);
    TreeFiles::applyAtStartup(nodes, TreeFiles::readAtStartup(folder));
    const Timed ours{
        {}, [&] { TreeFiles::saveTree(nodes, folder); }, [&] { checkFiles("save the tree"); }};

    auto save = [](const QString &path, const QByteArray &bytes) {
        QSaveFile file(path);
        // The order of the terms matters: commit() is reached only after a full write, and only it
        // replaces the old file. When opening or writing fails, QSaveFile discards its temporary
        // file and the old one stays.
        check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit(),
              QStringLiteral("cannot save %1").arg(path));
    };
    const Timed saves{{},
                      [&] {
                          save(treePath, catalogue.treeFileBytes());
                          save(recordPath, catalogue.recordNumberFileBytes());
                      },
                      [&] { checkFiles("atomic saves"); }};
    const auto [oursMs, baseline] = medians(size, ours, saves);
    figures.push_back({QStringLiteral("save the tree"), size, oursMs, baseline, Ms});
}

} // namespace

void runTreeCases(const GeneratedCatalogue &catalogue, const QString &folder,
                  std::vector<Figure> &figures)
{
    // The reading cases come before the one that rewrites the files, and each loads them itself,
    // so none relies on nodes left by another.
    readTreeFiles(catalogue, folder, figures);
    fillTreeControl(catalogue, folder, figures);
    findInTree(catalogue, folder, figures);
    saveTheTree(catalogue, folder, figures);
}

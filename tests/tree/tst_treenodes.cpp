// The node collection as an item model: building, deleting, walking by
// absolute index, and what the view is told.
#include "tests/tree/TreeTesting.h"
#include "tree/CatalogueModel.h"

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <numeric>

namespace {

// Checks the node tree through its item model: each test builds a model of its own, changes or
// queries it, and compares the result with an expected list of lines. In these lines the dots give
// the depth, and the brackets hold the kind and the record number, so "..a2 [3 2]" is a node two
// levels down with kind 3 and record number 2. After changes of shape, the walk by firstNode and
// nextNode is compared with an independently collected pre-order. A model tester and signal spies
// check what an attached view would be told.
const QStringList Catalogue = {
    QStringLiteral("My Affilates [1 -1]"),
    QStringLiteral(".A [2 1]"),
    QStringLiteral("..a1 [3 1]"),
    QStringLiteral("..a2 [3 2]"),
    QStringLiteral(".B [2 2]"),
    QStringLiteral("..b1 [3 3]"),
    QStringLiteral(".C [2 3]"),
};

constexpr int IrregularSize = 300;

// Each node goes under one of the few nodes made just before it, now and then
// at the top: a tree of uneven depths and widths.
void buildIrregular(CatalogueModel &nodes)
{
    // The fixed seed gives the same tree on each run, so a failing walk can be reproduced.
    QRandomGenerator random(7);
    std::vector<CatalogueNode *> made;
    for (int i = 0; i < IrregularSize; ++i) {
        CatalogueNode *parent = nullptr;
        // The first node has no candidates and lands at the top; after that about one in ten does.
        // The parent comes from the last five nodes at most: with three made, bounded(3) yields 0
        // to 2 and the index runs from 2 down to 0, so it never drops below zero.
        if (!made.empty() && random.bounded(10) > 0)
            parent = made[made.size() - 1 - random.bounded(std::min<quint32>(made.size(), 5))];
        made.push_back(nodes.addChild(parent, QString::number(i)));
    }
}

// Compares the bare caption, without dots or brackets, and returns the first match in pre-order.
// The tests use the result without a null check, so the caption they ask for must be in the tree.
CatalogueNode *findCaption(const CatalogueModel &nodes, const QString &caption)
{
    for (CatalogueNode *node : TreeShape::preOrder(nodes))
        if (node->caption() == caption)
            return node;
    return nullptr;
}

// A failed QCOMPARE returns only from this helper: the test is marked as failed, but its caller
// runs on. The count is compared first, so a wrong count ends the check before the walk starts.
void verifyWalks(const CatalogueModel &nodes)
{
    const std::vector<CatalogueNode *> expected = TreeShape::preOrder(nodes);
    QCOMPARE(nodes.count(), int(expected.size()));
    std::vector<CatalogueNode *> byNext;
    for (CatalogueNode *n = nodes.firstNode(); n; n = nodes.nextNode(n))
        byNext.push_back(n);
    QCOMPARE(byNext, expected);
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// "_data", which supplies its rows. Renaming one of a pair without the other breaks that link.
class TestTreeNodes : public QObject
{
    Q_OBJECT
private slots:
    void addChildAppendsWithDefaults();
    void structuralChangesKeepTheModelConsistent();
    void walksAfterChanges();
    void root_data();
    void root();
    void deleteNode_data();
    void deleteNode();
    void insertChildPutsANodeBackInPlace_data();
    void insertChildPutsANodeBackInPlace();
    void replaceAllResetsOnce();
    void dataRoles();
    void changesRedrawTheirNode();
    void resetWhileEndsTheResetOnError();
};

void TestTreeNodes::addChildAppendsWithDefaults()
{
    CatalogueModel nodes;
    // Attached while the model is still empty, so the tester follows each insertion below and
    // reports an inconsistency as a test failure.
    QAbstractItemModelTester tester(&nodes, QAbstractItemModelTester::FailureReportingMode::QtTest);
    CatalogueNode *root = nodes.addChild(nullptr, RootCaption);
    CatalogueNode *a = nodes.addChild(root, QStringLiteral("A"));
    CatalogueNode *b = nodes.addChild(root, QStringLiteral("B"));
    CatalogueNode *p = nodes.addChild(a, QStringLiteral("P"));
    CatalogueNode *other = nodes.addChild(nullptr, QStringLiteral("Other"));

    // A node added with a caption alone has kind 0 and record number -1. P was added after B but
    // is listed before it, because the order is by tree position and not by creation.
    QCOMPARE(TreeShape::of(nodes), QStringList({"My Affilates [0 -1]", ".A [0 -1]", "..P [0 -1]",
                                                ".B [0 -1]", "Other [0 -1]"}));
    QCOMPARE(nodes.count(), 5);
    QCOMPARE(b->row(), 1);
    // Rows count among siblings only: B is second under the root and Other is second at the top,
    // so both have row 1.
    QCOMPARE(other->row(), 1);
    QCOMPARE(p->parent(), a);
    // Levels start at 0 for a top-level node, so root is 0, A is 1 and P is 2.
    QCOMPARE(p->level(), 2);
    QCOMPARE(root->parent(), nullptr);
    QVERIFY(a->hasChildren());
    QVERIFY(!b->hasChildren());
    QCOMPARE(CatalogueModel::nodeOf(nodes.index(0, 0, nodes.indexOf(a))), p);
}

void TestTreeNodes::structuralChangesKeepTheModelConsistent()
{
    CatalogueModel nodes;
    QAbstractItemModelTester tester(&nodes, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeShape::build(nodes, Catalogue);
    nodes.deleteNode(findCaption(nodes, QStringLiteral("a1")));
    // Deleting B takes b1 with it. Of the seven nodes four are left after both deletions, and c1
    // makes five.
    nodes.deleteNode(findCaption(nodes, QStringLiteral("B")));
    nodes.addChild(findCaption(nodes, QStringLiteral("C")), QStringLiteral("c1"));
    nodes.setKind(findCaption(nodes, QStringLiteral("c1")), NodeKind::Program);
    QCOMPARE(TreeShape::captionsOf(nodes),
             QStringList({"My Affilates", ".A", "..a2", ".C", "..c1"}));
    TreeShape::verifyLinks(nodes);

    nodes.clear();
    QCOMPARE(nodes.count(), 0);
    QCOMPARE(nodes.firstNode(), nullptr);
    // A cleared model must still accept a new top-level node.
    nodes.addChild(nullptr, RootCaption);
    QCOMPARE(TreeShape::captionsOf(nodes), QStringList({"My Affilates"}));
}

// The walk in absolute order follows every change of shape.
void TestTreeNodes::walksAfterChanges()
{
    CatalogueModel nodes;
    buildIrregular(nodes);
    // Searches from position from, itself included, for a node with or without children. The
    // pre-order is collected anew on each call, because earlier changes shift positions and remove
    // nodes. The cast on the null return gives both returns the same type, which the lambda's
    // deduced return type needs.
    const auto firstAfter = [&](int from, bool withChildren) {
        const std::vector<CatalogueNode *> all = TreeShape::preOrder(nodes);
        for (size_t i = size_t(from); i < all.size(); ++i)
            if (all[i]->hasChildren() == withChildren)
                return all[i];
        return static_cast<CatalogueNode *>(nullptr);
    };
    // Walking before the first change as well as after each one would expose an order kept from an
    // earlier walk.
    verifyWalks(nodes);

    // The chosen node is a leaf, so it gains its first child here.
    nodes.addChild(firstAfter(10, false), QStringLiteral("new"));
    verifyWalks(nodes);

    nodes.deleteNode(firstAfter(20, false));
    verifyWalks(nodes);

    // This node has children, so a whole subtree leaves the walk at once, unlike the single leaf
    // before.
    nodes.deleteNode(firstAfter(30, true));
    verifyWalks(nodes);
}

void TestTreeNodes::root_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("root");
    QTest::newRow("empty tree") << QStringList() << QString();
    QTest::newRow("catalogue") << Catalogue << RootCaption;
    QTest::newRow("further top-level nodes")
        << QStringList({"My Affilates", ".A", "Loose"}) << RootCaption;
}

// The first top-level node; an empty tree (a tree file without a line) has
// none, and says so.
void TestTreeNodes::root()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, root);
    CatalogueModel nodes;
    TreeShape::build(nodes, tree);
    if (root.isEmpty()) {
        // With no top-level node, root() throws instead of returning null, and errorOf hands back
        // the message.
        QCOMPARE(errorOf([&] { nodes.root(); }), QStringLiteral("Invalid index"));
    } else {
        QCOMPARE(nodes.root(), nodes.topLevel(0));
        QCOMPARE(nodes.root()->caption(), root);
    }
}

// The rows cover a middle node with a child, a first sibling, an only child, the last node in
// pre-order and the root of everything. The nodes that stay keep their own numbers: with a1 gone,
// a2 moves up to row 0 but still has record number 2.
void TestTreeNodes::deleteNode_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("affiliate with its programs")
        << "B"
        << QStringList({"My Affilates [1 -1]", ".A [2 1]", "..a1 [3 1]", "..a2 [3 2]", ".C [2 3]"});
    QTest::newRow("first program") << "a1"
                                   << QStringList({"My Affilates [1 -1]", ".A [2 1]", "..a2 [3 2]",
                                                   ".B [2 2]", "..b1 [3 3]", ".C [2 3]"});
    QTest::newRow("only program") << "b1"
                                  << QStringList({"My Affilates [1 -1]", ".A [2 1]", "..a1 [3 1]",
                                                  "..a2 [3 2]", ".B [2 2]", ".C [2 3]"});
    QTest::newRow("last node") << "C"
                               << QStringList({"My Affilates [1 -1]", ".A [2 1]", "..a1 [3 1]",
                                               "..a2 [3 2]", ".B [2 2]", "..b1 [3 3]"});
    QTest::newRow("root") << "My Affilates" << QStringList();
}

void TestTreeNodes::deleteNode()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, remaining);
    CatalogueModel nodes;
    TreeShape::build(nodes, Catalogue);
    QAbstractItemModelTester tester(&nodes, QAbstractItemModelTester::FailureReportingMode::QtTest);
    CatalogueNode *doomed = findCaption(nodes, caption);
    // Read before the deletion, since doomed must not be used afterwards. It is null when the root
    // is deleted, which skips the parent checks at the end.
    CatalogueNode *parent = doomed->parent();

    nodes.deleteNode(doomed);

    QCOMPARE(TreeShape::of(nodes), remaining);
    TreeShape::verifyLinks(nodes);
    verifyWalks(nodes);
    if (parent) {
        // After b1 is deleted, B has no children left, and both the node and the model must say
        // so; after a1 is deleted, A still has a2.
        QCOMPARE(parent->hasChildren(), parent->childCount() > 0);
        QCOMPARE(nodes.hasChildren(nodes.indexOf(parent)), parent->hasChildren());
    }
}

// Each of these nodes is a leaf. insertChild brings back one node only, so a node with children,
// such as B, would return without them and the comparison with the whole catalogue would fail.
void TestTreeNodes::insertChildPutsANodeBackInPlace_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("first of two") << "a1";
    QTest::newRow("last of two") << "a2";
    QTest::newRow("only child") << "b1";
    QTest::newRow("last top-level child") << "C";
}

// A node removed and inserted again at its old row, with its old indexes:
// the tree is as it was, for the model and for every walk.
void TestTreeNodes::insertChildPutsANodeBackInPlace()
{
    QFETCH(QString, caption);
    CatalogueModel nodes;
    TreeShape::build(nodes, Catalogue);
    CatalogueNode *node = findCaption(nodes, caption);
    CatalogueNode *parent = node->parent();
    // Row, kind and record number have to be saved while the node still exists; they are all that
    // is needed to rebuild it.
    const int row = node->row();
    const NodeKind kind = node->kind();
    const int recordNumber = node->recordNumber();
    nodes.deleteNode(node);
    QAbstractItemModelTester tester(&nodes, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // For a1 the row is 0, so a2, which had moved up to row 0, must go back to row 1. Kind and
    // record number are not part of the insertion and are set separately.
    CatalogueNode *back = nodes.insertChild(parent, row, caption);
    nodes.setKind(back, kind);
    nodes.setRecordNumber(back, recordNumber);

    QCOMPARE(TreeShape::of(nodes), Catalogue);
    QCOMPARE(nodes.index(row, 0, nodes.indexOf(parent)), nodes.indexOf(back));
    TreeShape::verifyLinks(nodes);
    verifyWalks(nodes);
}

void TestTreeNodes::replaceAllResetsOnce()
{
    CatalogueModel nodes;
    TreeShape::build(nodes, Catalogue);
    QAbstractItemModelTester tester(&nodes, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spies are created after the build, so they count only the signals of the replacement.
    QSignalSpy resets(&nodes, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&nodes, &QAbstractItemModel::rowsInserted);

    DetachedNodes detached;
    CatalogueNode *root = detached.append(nullptr, RootCaption);
    CatalogueNode *shop = detached.append(root, QStringLiteral("ShopA"));
    detached.append(shop, QStringLiteral("PlanB"));
    detached.append(root, QStringLiteral("ShopC"));
    detached.append(nullptr, QStringLiteral("Other"));
    // The new tree is assembled outside the model and moved in whole, so a view sees one reset and
    // no row insertions, however many nodes arrive.
    nodes.replaceAll(std::move(detached));

    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserts.size(), 0);
    QCOMPARE(TreeShape::of(nodes),
             QStringList({"My Affilates [0 -1]", ".ShopA [0 -1]", "..PlanB [0 -1]", ".ShopC [0 -1]",
                          "Other [0 -1]"}));
    TreeShape::verifyLinks(nodes);
    verifyWalks(nodes);
}

void TestTreeNodes::dataRoles()
{
    CatalogueModel nodes;
    std::vector<QIcon> images;
    for (Qt::GlobalColor colour : {Qt::gray, Qt::blue, Qt::green, Qt::darkBlue}) {
        QPixmap picture(16, 16);
        picture.fill(colour);
        images.emplace_back(picture);
    }
    nodes.setImages(images);
    // The kind picks the image by position. In pre-order the kinds are 1, 2, 3, 0 and 7: the first
    // four fall within the four images, while 7 lies past the end and must give an invalid
    // decoration.
    TreeShape::build(
        nodes, {"My Affilates [1 -1]", ".A [2 1]", "..P [3 1]", ".none [0 -1]", ".odd [7 -1]"});

    for (int i = 0; i < 4; ++i) {
        const CatalogueNode *node = TreeShape::preOrder(nodes)[size_t(i)];
        const QModelIndex at = nodes.indexOf(node);
        const int image = qToUnderlying(node->kind());
        QCOMPARE(nodes.data(at, Qt::DisplayRole).toString(), node->caption());
        // QIcon has no equality operator; copies of one icon share a cache key, so equal keys show
        // that this very image was returned.
        QCOMPARE(nodes.data(at, Qt::DecorationRole).value<QIcon>().cacheKey(),
                 images[size_t(image)].cacheKey());
        // Editable: what an edited caption does is the view's to say.
        QCOMPARE(nodes.flags(at), Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
    QVERIFY(
        !nodes.data(nodes.indexOf(TreeShape::preOrder(nodes)[4]), Qt::DecorationRole).isValid());
}

void TestTreeNodes::changesRedrawTheirNode()
{
    CatalogueModel nodes;
    TreeShape::build(nodes, Catalogue);
    QSignalSpy changed(&nodes, &QAbstractItemModel::dataChanged);
    CatalogueNode *b1 = findCaption(nodes, QStringLiteral("b1"));

    nodes.setKind(b1, NodeKind::Affiliate);
    QCOMPARE(changed.size(), 1);
    // The first and last index of the signal are the same, so only the changed node is redrawn and
    // not its siblings.
    QCOMPARE(changed[0][0].value<QModelIndex>(), nodes.indexOf(b1));
    QCOMPARE(changed[0][1].value<QModelIndex>(), nodes.indexOf(b1));
    QVERIFY(changed[0][2].value<QList<int>>().contains(Qt::DecorationRole));

    nodes.setCaption(b1, QStringLiteral("renamed"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[1][0].value<QModelIndex>(), nodes.indexOf(b1));
    QCOMPARE(nodes.data(nodes.indexOf(b1), Qt::DisplayRole).toString(), QStringLiteral("renamed"));
}

void TestTreeNodes::resetWhileEndsTheResetOnError()
{
    CatalogueModel nodes;
    TreeShape::build(nodes, Catalogue);
    QAbstractItemModelTester tester(&nodes, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&nodes, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&nodes, &QAbstractItemModel::dataChanged);

    const QString error = errorOf([&] {
        // The exception has to pass through resetWhile to errorOf, but the reset must be closed on
        // the way out; otherwise attached views would be left in the middle of a reset.
        nodes.resetWhile([&] {
            nodes.setKind(TreeShape::preOrder(nodes)[1], NodeKind::Program);
            throw TreeError(QStringLiteral("Invalid index"));
        });
    });
    QCOMPARE(error, QStringLiteral("Invalid index"));
    QCOMPARE(resets.size(), 1);
    // A change made during the reset sends no dataChanged of its own, as the reset already makes
    // views read everything again. The change itself is kept despite the error: nothing is rolled
    // back.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(TreeShape::preOrder(nodes)[1]->kind(), NodeKind::Program);

    // Past the reset, a change is drawn at once again.
    nodes.setKind(TreeShape::preOrder(nodes)[1], NodeKind::Affiliate);
    // The count would stay at 0 if the model still took itself to be inside the reset after the
    // exception.
    QCOMPARE(changed.size(), 1);
}

// Creates the application object before the tests run, which the pixmaps in dataRoles depend on.
QTEST_MAIN(TestTreeNodes)
#include "tst_treenodes.moc"

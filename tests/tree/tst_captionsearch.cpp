// Finding a node by its caption: forward and back from a start node, round
// past either end, ignoring case.
#include "tests/tree/TreeTesting.h"
#include "tree/CaptionSearch.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// Every caption unique, so that a row names its nodes by caption.
const QStringList Catalogue = {
    QStringLiteral("My Affilates"),
    QStringLiteral(".Alpha"),
    QStringLiteral("..Alpha Plus"),
    QStringLiteral("..Beta Deal"),
    QStringLiteral(".Beta"),
    QString::fromUtf8("..\xc3\x89"
                      "coles"), // "Écoles"
    QStringLiteral("..beta Max"),
    QStringLiteral(".Gamma"),
};

// Gives the first match in tree order, or null when no caption is equal. The comparison is exact,
// case included, so "Beta" never picks "beta Max".
CatalogueNode *withCaption(const CatalogueModel &nodes, const QString &caption)
{
    for (CatalogueNode *node : TreeShape::preOrder(nodes))
        if (node->caption() == caption)
            return node;
    return nullptr;
}

// Results are compared as captions, so a failure prints readable text and a null result has a form
// too. This tells two nodes apart only while captions are unique and none is "(none)".
QString captionOf(const CatalogueNode *node)
{
    return node ? node->caption() : QStringLiteral("(none)");
}

// The direction is a value, so the same rows and the same comparison can drive both searches.
enum class Way { Next, Previous };

CatalogueNode *search(Way way, const CatalogueModel &nodes, const CatalogueNode *from,
                      const QString &text)
{
    return way == Way::Next ? CaptionSearch::next(nodes, from, text)
                            : CaptionSearch::previous(nodes, from, text);
}

// A tree of uneven depths and widths, captioned "0", "1" ... in the order
// the nodes were made.
void randomTree(CatalogueModel &nodes, int count)
{
    // The fixed seed makes the same tree on each run. A smaller count gives the beginning of a
    // larger tree: the first 20 nodes of a tree of 60 are those of a tree of 20.
    QRandomGenerator random(5);
    std::vector<CatalogueNode *> made;
    for (int i = 0; i < count; ++i) {
        CatalogueNode *parent = nullptr;
        // The first node is top-level, and a later one is so about one time in eight. Otherwise
        // its parent is one of the last four nodes made, or of fewer while fewer exist: with two
        // made, bounded(2) gives 0 or 1 and so picks index 1 or 0. Recent parents make the tree
        // deep as well as wide.
        if (!made.empty() && random.bounded(8) > 0)
            parent = made[made.size() - 1 - random.bounded(std::min<quint32>(made.size(), 4))];
        made.push_back(nodes.addChild(parent, QString::number(i)));
    }
}

// From every node (and from none), the search finds what a round trip over
// the nodes in tree order finds.
void compareWithRoundTrips(Way way, const CatalogueModel &nodes, const QString &text)
{
    // Taken afresh at each call, so the expected results follow the tree as it stands now, after
    // whatever change the caller made.
    const std::vector<CatalogueNode *> all = TreeShape::preOrder(nodes);
    const auto n = all.size();
    // The first match of the round from start (start itself last), or from
    // before the first node when there is no start.
    const auto roundTrip = [&](const CatalogueNode *start) -> CatalogueNode * {
        // Without a start, the position is chosen so that the first step lands on the right end:
        // for Next, (n - 1 + 1) % n is 0, the first node; for Previous, (0 + n - 1) % n is n - 1,
        // the last.
        const size_t at = start ? size_t(std::find(all.begin(), all.end(), start) - all.begin())
                                : (way == Way::Next ? n - 1 : 0);
        // Starting at k = 1 skips the start, and going up to k = n comes back to it last. With no
        // nodes the loop doesn't run, so nothing is divided by zero.
        for (size_t k = 1; k <= n; ++k) {
            // n is added before k is taken away because the indexes are unsigned and at - k could
            // wrap. With n = 8 and at = 3, going back five steps gives (3 + 8 - 5) % 8 = 6.
            CatalogueNode *node = way == Way::Next ? all[(at + k) % n] : all[(at + n - k) % n];
            // Unlike the search, this match respects case and accepts an empty text. Callers must
            // pass a text that is not empty and is written in the case of the captions.
            if (node->caption().contains(text))
                return node;
        }
        return nullptr;
    };
    // A failing QCOMPARE leaves only this function, not the test that called it. A caller with
    // more to do afterwards has to ask whether the test has failed.
    QCOMPARE(captionOf(search(way, nodes, nullptr, text)), captionOf(roundTrip(nullptr)));
    for (const CatalogueNode *start : all)
        QCOMPARE(captionOf(search(way, nodes, start, text)), captionOf(roundTrip(start)));
}

} // namespace

// Test data columns hold their values through Qt's meta-type system, which has to know Way. The
// macro belongs at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Way)

class TestCaptionSearch : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data, which runs first. The
    // test then runs once per row, so the two names must stay matched.
    void finds_data();
    void finds();
    void agreesWithARoundTripOverEveryStart_data();
    void agreesWithARoundTripOverEveryStart();
    void keptInStepWithTheTree_data();
    void keptInStepWithTheTree();
    void emptyTree();
};

void TestCaptionSearch::finds_data()
{
    // The values of each row below go in by position, so they must keep the order of these
    // columns.
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("from"); // empty: no start node
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // "(none)": nothing found

    // The literal is split after \x89 because "c" is a hex digit too: in one piece, the escape
    // would run on into the caption's letters. The searched texts further down are split for the
    // same reason.
    const QString ecoles = QString::fromUtf8("\xc3\x89"
                                             "coles");
    QTest::newRow("next: the first match after the start, in tree order")
        << Way::Next << "My Affilates"
        << "beta"
        << "Beta Deal";
    // Children come before the next sibling in tree order, so "Alpha Plus" is met before "Beta".
    QTest::newRow("next: a match under the start comes first") << Way::Next << "Alpha"
                                                               << "a"
                                                               << "Alpha Plus";
    QTest::newRow("next: not the start itself") << Way::Next << "Beta Deal"
                                                << "beta"
                                                << "Beta";
    QTest::newRow("next: any case") << Way::Next << "Beta"
                                    << "BETA"
                                    << "beta Max";
    QTest::newRow("next: inside the caption") << Way::Next << "Alpha"
                                              << "ta d"
                                              << "Beta Deal";
    // From "beta Max" the search passes "Gamma", starts again at the root and goes by both Alphas
    // before it reaches "Beta Deal".
    QTest::newRow("next: round past the last node") << Way::Next << "beta Max"
                                                    << "beta"
                                                    << "Beta Deal";
    QTest::newRow("next: round to the first node") << Way::Next << "Gamma"
                                                   << "my"
                                                   << "My Affilates";
    QTest::newRow("next: the start itself, after a whole round") << Way::Next << "Gamma"
                                                                 << "gam"
                                                                 << "Gamma";
    QTest::newRow("next: no start, the first match of all") << Way::Next << ""
                                                            << "a"
                                                            << "My Affilates";
    QTest::newRow("next: a non-ASCII capital for a small letter") << Way::Next << "Alpha"
                                                                  << QString::fromUtf8("\xc3\x89"
                                                                                       "COLES")
                                                                  << ecoles;
    QTest::newRow("next: a non-ASCII small letter for a capital") << Way::Next << "Alpha"
                                                                  << QString::fromUtf8("\xc3\xa9"
                                                                                       "col")
                                                                  << ecoles;
    // Case is folded but accents are not: "ecol" must not match "Écoles", though "école" in either
    // case does.
    QTest::newRow("next: an accent is not ignored") << Way::Next << "Alpha"
                                                    << "ecol"
                                                    << "(none)";
    QTest::newRow("next: no match") << Way::Next << "Alpha"
                                    << "delta"
                                    << "(none)";
    QTest::newRow("next: no match, no start") << Way::Next << ""
                                              << "delta"
                                              << "(none)";
    // QString::contains finds an empty string in any caption, so this result is a rule of its own
    // and doesn't follow from plain matching.
    QTest::newRow("next: an empty text finds nothing") << Way::Next << "Alpha"
                                                       << ""
                                                       << "(none)";

    QTest::newRow("previous: the nearest match before the start") << Way::Previous << "Beta"
                                                                  << "beta"
                                                                  << "Beta Deal";
    // A parent stands directly before its first child in tree order, so one step back from "Alpha
    // Plus" is "Alpha".
    QTest::newRow("previous: the start's parent") << Way::Previous << "Alpha Plus"
                                                  << "alp"
                                                  << "Alpha";
    // Going back from index 3 the search visits 2, 1, 0, then 7 and 6, where "beta Max" is the
    // first match.
    QTest::newRow("previous: round past the first node") << Way::Previous << "Beta Deal"
                                                         << "beta"
                                                         << "beta Max";
    QTest::newRow("previous: round from the first node to the last")
        << Way::Previous << "My Affilates"
        << "a"
        << "Gamma";
    QTest::newRow("previous: the start itself, after a whole round")
        << Way::Previous << ecoles << "COLES" << ecoles;
    QTest::newRow("previous: no start, the last match of all") << Way::Previous << ""
                                                               << "beta"
                                                               << "beta Max";
    QTest::newRow("previous: no match") << Way::Previous << "Gamma"
                                        << "delta"
                                        << "(none)";
    QTest::newRow("previous: no match, no start") << Way::Previous << ""
                                                  << "delta"
                                                  << "(none)";
    QTest::newRow("previous: an empty text finds nothing") << Way::Previous << "Gamma"
                                                           << ""
                                                           << "(none)";
}

void TestCaptionSearch::finds()
{
    QFETCH(Way, way);
    QFETCH(QString, from);
    QFETCH(QString, text);
    QFETCH(QString, found);
    CatalogueModel nodes;
    TreeShape::build(nodes, Catalogue);
    const CatalogueNode *start = from.isEmpty() ? nullptr : withCaption(nodes, from);
    // Stops a row whose start caption is not in the catalogue. Its null start would otherwise
    // quietly test the search without a start.
    QVERIFY(from.isEmpty() || start);
    QCOMPARE(captionOf(search(way, nodes, start, text)), found);
}

void TestCaptionSearch::agreesWithARoundTripOverEveryStart_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("text");
    // The texts fit captions "0" to "149": "33" is found in 33 and 133, "149" only in the last
    // node made, and "x" nowhere, which forces a whole round.
    const auto rows = [](Way way, const char *name) {
        QTest::addRow("%s, many matches", name) << way << "1";
        QTest::addRow("%s, a few", name) << way << "33";
        QTest::addRow("%s, one", name) << way << "149";
        QTest::addRow("%s, none", name) << way << "x";
    };
    rows(Way::Next, "next");
    rows(Way::Previous, "previous");
}

// From every node of a tree of uneven depths and widths (and from none), the
// search finds what a round trip over the nodes in tree order finds.
void TestCaptionSearch::agreesWithARoundTripOverEveryStart()
{
    QFETCH(Way, way);
    QFETCH(QString, text);
    CatalogueModel nodes;
    // The count belongs with the texts of the rows: below 150 nodes, "149" would match nothing.
    randomTree(nodes, 150);
    compareWithRoundTrips(way, nodes, text);
}

void TestCaptionSearch::keptInStepWithTheTree_data()
{
    QTest::addColumn<QString>("change");
    // The names select the branches of the test. One that fits no branch ends up in the last,
    // which replaces the whole tree, so names must be changed in both places.
    for (const char *change :
         {"first child", "child between two", "last child", "first top-level", "last top-level",
          "leaf deleted", "subtree deleted", "last subtree deleted", "caption changed",
          "subtree moved elsewhere", "moved among its siblings", "cleared and refilled",
          "replaced whole"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// The tree changes after a search: the next searches find what a round trip
// over the changed tree finds, new captions and nodes included, none of the
// nodes that went.
void TestCaptionSearch::keptInStepWithTheTree()
{
    QFETCH(QString, change);
    CatalogueModel nodes;
    randomTree(nodes, 60);
    // Searching before the change gives the search the chance to keep something about the old
    // tree; without it, the comparisons below could not show stale results. "59" is the last node
    // made, so a match exists.
    QVERIFY(CaptionSearch::next(nodes, nullptr, QStringLiteral("59")));

    // These pointers serve only to choose what to change. Some of them may be gone after a
    // deletion, so nothing below the branches may use them.
    const std::vector<CatalogueNode *> all = TreeShape::preOrder(nodes);
    // The first node is left out because one change moves the chosen node beneath it. Two children
    // are needed so that index 1 lies between two nodes and moving child 0 alters the order. The
    // result is used unchecked, so another seed or count must still yield such a node.
    CatalogueNode *withChildren = *std::find_if(
        all.begin() + 1, all.end(), [](const CatalogueNode *n) { return n->childCount() >= 2; });
    if (change == QLatin1String("first child")) {
        nodes.insertChild(withChildren, 0, QStringLiteral("new 1"));
    } else if (change == QLatin1String("child between two")) {
        nodes.insertChild(withChildren, 1, QStringLiteral("new 1"));
    } else if (change == QLatin1String("last child")) {
        nodes.addChild(withChildren, QStringLiteral("new 1"));
    } else if (change == QLatin1String("first top-level")) {
        // A null parent stands for the top level, so this node comes before all others and is
        // where a search without a start now begins.
        nodes.insertChild(nullptr, 0, QStringLiteral("new 1"));
    } else if (change == QLatin1String("last top-level")) {
        nodes.addChild(nullptr, QStringLiteral("new 1"));
    } else if (change == QLatin1String("leaf deleted")) {
        nodes.deleteNode(*std::find_if(all.begin(), all.end(),
                                       [](const CatalogueNode *n) { return !n->hasChildren(); }));
    } else if (change == QLatin1String("subtree deleted")) {
        nodes.deleteNode(withChildren);
    } else if (change == QLatin1String("last subtree deleted")) {
        nodes.deleteNode(nodes.topLevel(nodes.topLevelCount() - 1));
    } else if (change == QLatin1String("caption changed")) {
        // The shape stays the same here and only the text differs, so a search that watched just
        // for added, removed or moved nodes would miss it.
        nodes.setCaption(withChildren, QStringLiteral("new 1"));
    } else if (change == QLatin1String("subtree moved elsewhere")) {
        nodes.moveNode(withChildren, nodes.firstNode(), 0);
    } else if (change == QLatin1String("moved among its siblings")) {
        nodes.moveNode(withChildren->child(0), withChildren, withChildren->childCount() - 1);
    } else if (change == QLatin1String("cleared and refilled")) {
        // The refill repeats captions "0" to "19" on new nodes, so the old captions are found
        // again although the nodes that bore them are gone.
        nodes.clear();
        randomTree(nodes, 20);
    } else {
        // Builds a chain of three apart from the model, "new 1" over "new 11" over "1 new", then
        // hands it over. After std::move, other must not be used again.
        DetachedNodes other;
        CatalogueNode *top = other.append(nullptr, QStringLiteral("new 1"));
        other.append(other.append(top, QStringLiteral("new 11")), QStringLiteral("1 new"));
        nodes.replaceAll(std::move(other));
    }
    // Each change again, now that the search has run since the one before.
    nodes.addChild(nodes.firstNode(), QStringLiteral("new 21"));
    for (const Way way : {Way::Next, Way::Previous}) {
        // "1" can match old and new captions alike, "new" only those given by the changes, "3"
        // only numbered nodes, and "x" none.
        for (const QString &text : {QStringLiteral("1"), QStringLiteral("new"), QStringLiteral("3"),
                                    QStringLiteral("x")}) {
            compareWithRoundTrips(way, nodes, text);
            // Without this check the loops would go on after a mismatch and pile further failures
            // onto the first.
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// With no nodes there is no start to pass but null, and both directions must answer null.
void TestCaptionSearch::emptyTree()
{
    CatalogueModel nodes;
    QCOMPARE(CaptionSearch::next(nodes, nullptr, QStringLiteral("a")), nullptr);
    QCOMPARE(CaptionSearch::previous(nodes, nullptr, QStringLiteral("a")), nullptr);
}

// Supplies main for the test program. The class is declared in a .cpp file, so its moc output has
// to be included after it for the slots to be found and the program to link.
QTEST_MAIN(TestCaptionSearch)
#include "tst_captionsearch.moc"

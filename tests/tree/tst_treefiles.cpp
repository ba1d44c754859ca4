// The tree file and the record-number file, byte for byte, on real files in a
// temporary program folder.
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProgramFolder.h"
#include "tests/tree/TreeTesting.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeFileFormat.h"
#include "tree/TreeFiles.h"
#include "tree/TreeFilesAtStartup.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

using namespace TreeFiles;

namespace {

// Bytes of a literal that may hold NULs.
template <size_t N> QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// Markers for the loading table: no file of that name, or a folder in its place.
const QByteArray Absent = QByteArrayLiteral("<absent>");
const QByteArray Folder = QByteArrayLiteral("<folder>");

const QByteArray ExampleTree = QByteArrayLiteral("My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n");
const QByteArray ExampleRecords = QByteArrayLiteral("-1\r\n1\r\n1\r\n");
const QStringList ExampleShape = {"My Affilates [1 -1]", ".ShopA [2 1]", "..PlanB [3 1]"};
const QStringList ExampleLoaded = {"My Affilates [0 -1]", ".ShopA [2 1]", "..PlanB [3 1]"};

// The tree as the main window is designed: the root node alone.
void design(CatalogueModel &nodes)
{
    TreeShape::build(nodes, {"My Affilates [1 -1]"});
}

void place(const ProgramFolder &folder, const QString &name, const QByteArray &content)
{
    if (content == Folder)
        QVERIFY(QDir().mkdir(folder.file(name)));
    else if (content != Absent)
        folder.write(name, content);
}

// Loads the folder's two files into the nodes as the catalogue's start-up
// does once no command is left to finish: the leftovers removed, read, then
// put into the model.
void loadAsStartUpDoes(CatalogueModel &nodes, const QString &programFolder)
{
    removeLeftovers(programFolder);
    applyAtStartup(nodes, readAtStartup(programFolder));
}

// The same tree built node by node through the model, its captions kept apart
// from any file's text: what a save writes line by line.
void copyNodeByNode(const CatalogueModel &from, CatalogueModel &to)
{
    std::vector<CatalogueNode *> latest;
    for (const CatalogueNode *node : TreeShape::preOrder(from)) {
        const auto level = size_t(node->level());
        latest.resize(level);
        CatalogueNode *copy = to.addChild(level ? latest.back() : nullptr, node->captionView());
        to.setKind(copy, node->kind());
        to.setRecordNumber(copy, node->recordNumber());
        latest.push_back(copy);
    }
}

// The tree file a save of these nodes writes.
QByteArray savedTreeFile(const CatalogueModel &nodes)
{
    ProgramFolder folder(false);
    saveTree(nodes, folder.path());
    return folder.read(TreeFile);
}

// Loads a tree file of these bytes, alone in a program folder, into the
// designed tree; returns the error of the loading.
QString loadTreeFile(CatalogueModel &nodes, const QByteArray &bytes)
{
    ProgramFolder folder(false);
    folder.write(TreeFile, bytes);
    design(nodes);
    return errorOf([&] { loadAsStartUpDoes(nodes, folder.path()); });
}

} // namespace

Q_DECLARE_METATYPE(NodeKind)
using TreeEdit = std::function<void(CatalogueModel &)>;
Q_DECLARE_METATYPE(TreeEdit)

class TestTreeFiles : public QObject
{
    Q_OBJECT
private slots:
    void treeFileLines_data();
    void treeFileLines();
    void readTreeFile_data();
    void readTreeFile();
    void recordNumberForms_data();
    void recordNumberForms();
    void numberLines();
    void writeFiles_data();
    void writeFiles();
    void roundTrip_data();
    void roundTrip();
    void savedAsReadOrEdited_data();
    void savedAsReadOrEdited();
    void loadedFileSavesAndLoadsBack_data();
    void loadedFileSavesAndLoadsBack();
    void carries_data();
    void carries();
    void keepsKinds_data();
    void keepsKinds();
    void loadAtStartup_data();
    void loadAtStartup();
    void failedSaveKeepsOldFiles_data();
    void failedSaveKeepsOldFiles();
    void leftoversGoAtStartup();
};

// How a file's bytes part into lines, each line here a top-level node: the
// text ends at the first NUL; a line ends at CR, LF or CR LF; an ending at the
// very end starts no empty line.
void TestTreeFiles::treeFileLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    using L = QStringList;
    QTest::newRow("empty file") << QByteArray() << L();
    QTest::newRow("one line without ending") << QByteArray("a") << L({"a"});
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << L({"a", "b"});
    QTest::newRow("LF") << QByteArray("a\nb\n") << L({"a", "b"});
    QTest::newRow("CR") << QByteArray("a\rb\r") << L({"a", "b"});
    QTest::newRow("last line without ending") << QByteArray("a\r\nb") << L({"a", "b"});
    QTest::newRow("two CR LF give an empty line") << QByteArray("a\r\n\r\nb") << L({"a", "", "b"});
    QTest::newRow("two endings at the end") << QByteArray("a\n\n") << L({"a", ""});
    QTest::newRow("LF then CR are two endings") << QByteArray("a\n\rb") << L({"a", "", "b"});
    QTest::newRow("CR then CR LF are two endings") << QByteArray("a\r\r\nb") << L({"a", "", "b"});
    QTest::newRow("only an ending") << QByteArray("\r\n") << L({""});
    QTest::newRow("trailing blanks kept") << QByteArray("a \t\r\nb  ") << L({"a \t", "b  "});
    QTest::newRow("NUL ends the text") << raw("a\r\nb\0c\r\nd") << L({"a", "b"});
    QTest::newRow("NUL first") << raw("\0a\r\n") << L();
    QTest::newRow("NUL after an ending") << raw("a\r\n\0\r\n") << L({"a"});
}

void TestTreeFiles::treeFileLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    CatalogueModel nodes;
    // A file without lines has no root either: the designed one stays.
    QCOMPARE(loadTreeFile(nodes, bytes),
             lines.isEmpty() ? QStringLiteral("Invalid index") : QString());
    QCOMPARE(TreeShape::captionsOf(nodes), lines.isEmpty() ? QStringList{RootCaption} : lines);
}

void TestTreeFiles::readTreeFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("error");
    using S = QStringList;
    QTest::newRow("tabs") << QByteArray("A\r\n\tB\r\n\t\tC\r\n\tD\r\nE\r\n")
                          << S({"A", ".B", "..C", ".D", "E"}) << "";
    QTest::newRow("line feeds alone")
        << QByteArray("A\n\tB\n\t\tC\n\tD\nE\n") << S({"A", ".B", "..C", ".D", "E"}) << "";
    QTest::newRow("spaces, one per level")
        << QByteArray("A\r\n B\r\n  C\r\n D\r\n") << S({"A", ".B", "..C", ".D"}) << "";
    QTest::newRow("tabs and spaces mixed")
        << QByteArray("A\r\n\tB\r\n \tC\r\n\t D\r\n") << S({"A", ".B", "..C", "..D"}) << "";
    QTest::newRow("up several levels at once")
        << QByteArray("A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n\tE\r\nF")
        << S({"A", ".B", "..C", "...D", ".E", "F"}) << "";
    QTest::newRow("inner and trailing blanks kept")
        << QByteArray("My  Affilates \t\r\n\tShop A \r\n") << S({"My  Affilates \t", ".Shop A "})
        << "";
    QTest::newRow("leading blanks of a caption count as depth")
        << QByteArray("A\r\n\tB\r\n\t C\r\n") << S({"A", ".B", "..C"}) << "";
    QTest::newRow("UTF-8 captions")
        << QByteArray("Caf\xC3\xA9\r\n\t\xE2\x9C\x93 \xC3\x9C\r\n") << S({"Café", ".✓ Ü"}) << "";
    // A broken sequence reads as U+FFFD and never takes the line's end with it.
    QTest::newRow("broken UTF-8") << QByteArray("A\xC3\r\n\t\xE2\x82\n\t\xFF\xFE"
                                                "B\r\n")
                                  << S({"A\uFFFD", ".\uFFFD\uFFFD", ".\uFFFD\uFFFDB"}) << "";
    // A byte-order mark opening the file is an encoding mark, not a
    // caption's; any other belongs to its caption, which is the rest of its
    // line, unchanged, blanks after the mark included.
    QTest::newRow("byte-order marks") << QByteArray("\xEF\xBB\xBF"
                                                    "A\r\n\t\xEF\xBB\xBF\xEF\xBB\xBF"
                                                    "B\r\n\tC\xEF\xBB\xBF\r\n")
                                      << S({"A", ".\uFEFF\uFEFFB", ".C\uFEFF"}) << "";
    QTest::newRow("byte-order mark before the first line's tabs")
        << QByteArray("\xEF\xBB\xBF\tA\r\n\tB\r\n") << S({"A", ".B"}) << "";
    QTest::newRow("byte-order mark, then a blank")
        << QByteArray("A\r\n\t\xEF\xBB\xBF X\r\n") << S({"A", ".\uFEFF X"}) << "";
    QTest::newRow("byte-order mark, then a tab")
        << QByteArray("A\r\n\tB\r\n\t\xEF\xBB\xBF\tC\r\n") << S({"A", ".B", ".\uFEFF\tC"}) << "";
    QTest::newRow("empty line is a top-level node")
        << QByteArray("A\r\n\r\n\tB\r\n") << S({"A", "", ".B"}) << "";
    QTest::newRow("first line indented") << QByteArray("\t\tA\r\n\tB\r\n") << S({"A", ".B"}) << "";
    QTest::newRow("first line indented, next two levels deeper")
        << QByteArray("\t\tA\r\n\t\t\t\tB\r\n\tC\r\n") << S({"A"})
        << "Invalid level (4) for item \"B\"";
    QTest::newRow("two levels deeper") << QByteArray("A\r\n\tB\r\n\t\t\t C \r\n\tD\r\n")
                                       << S({"A", ".B"}) << "Invalid level (4) for item \"C \"";
    QTest::newRow("second line two levels deeper")
        << QByteArray("A\n\t\tB\n") << S({"A"}) << "Invalid level (2) for item \"B\"";
    QTest::newRow("empty file") << QByteArray() << S() << "Invalid index";
    QTest::newRow("NUL ends the tree") << raw("A\r\n\tB\0\r\n\tC\r\n") << S({"A", ".B"}) << "";
}

// Reading replaces the whole tree, designed root included; without a
// record-number file no node read has a record number, and each below a
// top-level node has its kind from its parent's caption all the same.
void TestTreeFiles::readTreeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, captions);
    QFETCH(QString, error);
    CatalogueModel nodes;

    QCOMPARE(loadTreeFile(nodes, bytes), error);

    if (captions.isEmpty()) {
        // Without a line the designed root stays.
        QCOMPARE(TreeShape::captionsOf(nodes), QStringList{RootCaption});
        return;
    }
    QCOMPARE(TreeShape::captionsOf(nodes), captions);
    QCOMPARE(nodes.count(), int(captions.size()));
    for (const CatalogueNode *node : TreeShape::preOrder(nodes)) {
        const CatalogueNode *parent = node->parent();
        QCOMPARE(node->kind(), !parent                                ? NodeKind::None
                               : parent->captionView() == RootCaption ? NodeKind::Affiliate
                                                                      : NodeKind::Program);
        QCOMPARE(node->recordNumber(), -1);
    }
    TreeShape::verifyLinks(nodes);
}

// The forms a record-number line may take, the affiliate's line here.
void TestTreeFiles::recordNumberForms_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("two spaces and 42") << "  42" << true << 42;
    QTest::newRow("trailing space") << "42 " << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("only spaces") << "   " << false << 0;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus") << "-7" << true << -7;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("0x hex") << "0x1f" << true << 31;
    QTest::newRow("X hex") << "X1f" << true << 31;
    QTest::newRow("0X hex") << "0XaB" << true << 171;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("hex digits without prefix") << "1f" << false << 0;
    QTest::newRow("tab before") << "\t42" << false << 0;
    QTest::newRow("space after sign") << "- 7" << false << 0;
    QTest::newRow("two signs") << "+-7" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("one above the largest") << "2147483648" << false << 0;
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("one below the smallest") << "-2147483649" << false << 0;
    QTest::newRow("largest hex") << "$7FFFFFFF" << true << 2147483647;
    QTest::newRow("hex above the largest") << "$80000000" << false << 0;
    QTest::newRow("far too long") << "99999999999999999999999" << false << 0;
    QTest::newRow("0x without digits") << "0x" << false << 0;
    QTest::newRow("dollar without digits") << "$" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("not ASCII") << "４２" << false << 0;
}

void TestTreeFiles::recordNumberForms()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(int, value);
    ProgramFolder folder(false);
    folder.write(TreeFile, "My Affilates\r\n\tA\r\n");
    folder.write(RecordNumberFile, "-1\r\n" + line.toUtf8() + "\r\n");
    CatalogueModel nodes;
    design(nodes);
    const QString error = errorOf([&] { loadAsStartUpDoes(nodes, folder.path()); });
    if (valid) {
        QCOMPARE(error, QString());
        QCOMPARE(TreeShape::preOrder(nodes).at(1)->recordNumber(), value);
    } else {
        QCOMPARE(error, QStringLiteral("'%1' is not a valid integer value").arg(line));
    }
}

// Every record number below 100,000 and a stride through the rest of int,
// against Qt's own formatting.
void TestTreeFiles::numberLines()
{
    std::vector<qint64> numbers;
    for (qint64 n = 0; n < 100000; ++n)
        numbers.push_back(n);
    for (qint64 n = std::numeric_limits<int>::min(); n <= std::numeric_limits<int>::max();
         n += 21599)
        numbers.push_back(n);
    numbers.insert(numbers.end(), {99999999, 100000000, std::numeric_limits<int>::max()});
    char line[NumberLineSize];
    for (const qint64 n : numbers) {
        const char *end = putNumberLine(line, int(n));
        const QByteArray expected = QByteArray::number(n) + "\r\n";
        if (QByteArrayView(line, end - line) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 written as %2")
                                 .arg(n)
                                 .arg(QString::fromLatin1(line, end - line))));
    }
}

void TestTreeFiles::writeFiles_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QByteArray>("treeFile");
    QTest::addColumn<QByteArray>("recordFile");
    QTest::newRow("no nodes") << QStringList() << QByteArray() << QByteArray();
    QTest::newRow("root, affiliate and program") << ExampleShape << ExampleTree << ExampleRecords;
    QTest::newRow("UTF-8, depth and extreme numbers")
        << QStringList({"Café [1 0]", ".✓ Ü [3 2147483647]", "..x [3 -2147483648]",
                        "...deeper [3 10]", "Second top [0 -1]"})
        << QByteArray("Caf\xC3\xA9\r\n\t\xE2\x9C\x93 \xC3\x9C\r\n\t\tx\r\n\t\t\tdeeper\r\nSecond "
                      "top\r\n")
        << QByteArray("0\r\n2147483647\r\n-2147483648\r\n10\r\n-1\r\n");
    // Each length a record number can have, and lines around the depth
    // whose tabs the writer puts in at once.
    QStringList deep = {"My Affilates [1 -1]"};
    QByteArray deepTree = "My Affilates\r\n";
    QByteArray deepRecords = "-1\r\n";
    const int numbers[] = {0,       9,         10,         99,        100,       999,
                           1000,    9999,      10000,      99999,     100000,    999999,
                           1000000, 9999999,   10000000,   99999999,  100000000, 123456789,
                           -7,      -99999999, 1000000000, 2000000001};
    for (int i = 0; i < int(std::size(numbers)); ++i) {
        const int depth = std::min(i + 1, 11);
        deep << QStringLiteral("%1n%2 [3 %3]").arg(QString(depth, u'.')).arg(i).arg(numbers[i]);
        deepTree += QByteArray(depth, '\t') + "n" + QByteArray::number(i) + "\r\n";
        deepRecords += QByteArray::number(numbers[i]) + "\r\n";
    }
    QTest::newRow("every length of number, deep lines") << deep << deepTree << deepRecords;
    QTest::newRow("blanks written as they are")
        << QStringList({"  lead [1 -1]", ".trail\t  [3 5]", ". [3 6]"})
        << QByteArray("  lead\r\n\ttrail\t \r\n\t\r\n") << QByteArray("-1\r\n5\r\n6\r\n");
}

void TestTreeFiles::writeFiles()
{
    QFETCH(QStringList, tree);
    QFETCH(QByteArray, treeFile);
    QFETCH(QByteArray, recordFile);
    ProgramFolder folder(false);
    // Longer old files: the new ones must replace them, not overwrite their start.
    folder.write(TreeFile, QByteArray(500, 'x'));
    folder.write(RecordNumberFile, QByteArray(500, '9'));
    // The new files keep the old ones' permissions.
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                           QFile::WriteUser | QFile::ReadGroup;
    for (const QString &name : {TreeFile, RecordNumberFile})
        QVERIFY(QFile::setPermissions(folder.file(name), permissions));
    CatalogueModel nodes;
    TreeShape::build(nodes, tree);

    saveTree(nodes, folder.path());

    QCOMPARE(folder.read(TreeFile), treeFile);
    QCOMPARE(folder.read(RecordNumberFile), recordFile);
    QCOMPARE(folder.entries(), QStringList({TreeFile, RecordNumberFile}));
#ifndef Q_OS_WIN
    // Windows has no such permission bits to keep.
    for (const QString &name : {TreeFile, RecordNumberFile})
        QCOMPARE(QFile::permissions(folder.file(name)), permissions);
#endif
}

void TestTreeFiles::roundTrip_data()
{
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("error");
    QTest::newRow("root, affiliate and program") << ExampleShape << ExampleLoaded << "";
    QTest::newRow("kinds follow the parent's caption")
        << QStringList({"My Affilates [1 -1]", ".A [2 1]", "..P [3 1]", "...Q [3 2]", ".R [2 3]"})
        << QStringList({"My Affilates [0 -1]", ".A [2 1]", "..P [3 1]", "...Q [3 2]", ".R [2 3]"})
        << "";
    QTest::newRow("leading blank moves a node")
        << QStringList({"My Affilates [1 -1]", ".A [2 1]", ". B [2 2]"})
        << QStringList({"My Affilates [0 -1]", ".A [2 1]", "..B [3 2]"}) << "";
    QTest::newRow("leading blanks stop the load")
        << QStringList({"My Affilates [1 -1]", ".A [2 1]", ".  C [2 2]"})
        << QStringList({"My Affilates [0 -1]", ".A [2 -1]"}) << "Invalid level (3) for item \"C\"";
}

// Saved, then loaded at the next start into the designed tree.
void TestTreeFiles::roundTrip()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, loaded);
    QFETCH(QString, error);
    ProgramFolder folder(false);
    CatalogueModel before;
    TreeShape::build(before, saved);
    saveTree(before, folder.path());

    CatalogueModel after;
    design(after);
    QCOMPARE(errorOf([&] { loadAsStartUpDoes(after, folder.path()); }), error);
    QCOMPARE(TreeShape::of(after), loaded);
}

// A loaded file saved as it was read, or after edits, is the same file as
// the same tree built node by node saves: the lines still as they were read
// go out from the file's text, and every change of a line or between two of
// them shows in what is written.
void TestTreeFiles::savedAsReadOrEdited_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TreeEdit>("edit");
    QTest::addColumn<QByteArray>("saved");
    const QByteArray file = "My Affilates\r\n\tA\r\n\t\tP1\r\n\t\tP2\r\n\tB\r\n\t\tQ1\r\n";
    // The node at this line of the example, counted from 0.
    const auto at = [](CatalogueModel &nodes, int line) {
        CatalogueNode *node = nodes.firstNode();
        while (line-- > 0)
            node = nodes.nextNode(node);
        return node;
    };
    const TreeEdit none = [](CatalogueModel &) {};
    QTest::newRow("as read") << file << none << file;
    QTest::newRow("a caption replaced in the middle")
        << file << TreeEdit([=](CatalogueModel &n) { n.setCaption(at(n, 3), u"P2 new"); })
        << QByteArray("My Affilates\r\n\tA\r\n\t\tP1\r\n\t\tP2 new\r\n\tB\r\n\t\tQ1\r\n");
    QTest::newRow("a caption replaced by the same text")
        << file << TreeEdit([=](CatalogueModel &n) { n.setCaption(at(n, 2), u"P1"); }) << file;
    QTest::newRow("a line added in the middle")
        << file << TreeEdit([=](CatalogueModel &n) { n.insertChild(at(n, 1), 1, u"N"); })
        << QByteArray("My Affilates\r\n\tA\r\n\t\tP1\r\n\t\tN\r\n\t\tP2\r\n\tB\r\n\t\tQ1\r\n");
    QTest::newRow("a line removed in the middle")
        << file << TreeEdit([=](CatalogueModel &n) { n.deleteNode(at(n, 2)); })
        << QByteArray("My Affilates\r\n\tA\r\n\t\tP2\r\n\tB\r\n\t\tQ1\r\n");
    QTest::newRow("a line moved a level up, where it was")
        << file << TreeEdit([=](CatalogueModel &n) { n.moveNode(at(n, 3), at(n, 0), 1); })
        << QByteArray("My Affilates\r\n\tA\r\n\t\tP1\r\n\tP2\r\n\tB\r\n\t\tQ1\r\n");
    QTest::newRow("a line moved away and back") << file << TreeEdit([=](CatalogueModel &n) {
        CatalogueNode *p2 = at(n, 3);
        n.moveNode(p2, at(n, 4), 0);
        n.moveNode(p2, at(n, 1), 1);
    }) << file;
    QTest::newRow("blanks, lone line ends, no last line end")
        << QByteArray("My Affilates\n\tA\r\n \tP\r\tB\r\n\t\tQ") << none
        << QByteArray("My Affilates\r\n\tA\r\n\t\tP\r\n\tB\r\n\t\tQ\r\n");
    QTest::newRow("empty lines") << QByteArray("My Affilates\r\n\r\n\tA\r\n\r\n") << none
                                 << QByteArray("My Affilates\r\n\r\n\tA\r\n\r\n");
    const QByteArray marks = "\xEF\xBB\xBF\xEF\xBB\xBFMy Affilates\r\n\t\xEF\xBB\xBF"
                             "A\r\n";
    QTest::newRow("byte-order marks") << marks << none << marks;
    QTest::newRow("four-byte characters, bytes that are no UTF-8")
        << QByteArray("My Affilates\r\n\t\xF0\x9F\x98\x80 smile\r\n\t\xFF\xFE"
                      "bad\r\n")
        << none
        << QByteArray("My Affilates\r\n\t\xF0\x9F\x98\x80 smile\r\n\t\xEF\xBF\xBD\xEF\xBF\xBD"
                      "bad\r\n");
    QByteArray deep = "My Affilates\r\n";
    for (int depth = 1; depth <= 12; ++depth)
        deep += QByteArray(depth, '\t') + "level " + QByteArray::number(depth) + "\r\n";
    QTest::newRow("deeper than eight tabs") << deep << none << deep;
    // Several times as long as the text one run of lines takes in, with a
    // change far into it.
    QByteArray longFile = "My Affilates\r\n\tA\r\n";
    for (int i = 0; i < 40000; ++i)
        longFile += "\t\tProgram " + QByteArray::number(i) + "\r\n";
    QByteArray longEdited = longFile;
    longEdited.replace("\t\tProgram 30000\r\n", "\t\tProgram 30000 new\r\n");
    QTest::newRow("long, as read") << longFile << none << longFile;
    QTest::newRow("long, a caption replaced far in")
        << longFile
        << TreeEdit([=](CatalogueModel &n) { n.setCaption(at(n, 30002), u"Program 30000 new"); })
        << longEdited;
}

void TestTreeFiles::savedAsReadOrEdited()
{
    QFETCH(QByteArray, file);
    QFETCH(TreeEdit, edit);
    QFETCH(QByteArray, saved);
    CatalogueModel nodes;
    QCOMPARE(loadTreeFile(nodes, file), QString());
    edit(nodes);
    QCOMPARE(savedTreeFile(nodes), saved);

    CatalogueModel copy;
    copyNodeByNode(nodes, copy);
    QCOMPARE(savedTreeFile(copy), saved);
}

// A tree file that loads, whoever wrote it, saves and loads back to the same
// tree: blanks and byte-order marks in any place included.
void TestTreeFiles::loadedFileSavesAndLoadsBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("byte-order mark, then a blank")
        << QByteArray("My Affilates\r\n\t\xEF\xBB\xBF X\r\n");
    QTest::newRow("byte-order mark, then a tab")
        << QByteArray("My Affilates\r\n\tB\r\n\t\xEF\xBB\xBF\tC\r\n");
    QTest::newRow("byte-order mark opening the file, then blanks")
        << QByteArray("\xEF\xBB\xBF \tMy Affilates\r\n\tA\r\n");
    // Files made of the pieces that readers and writers can disagree on.
    const QByteArray pieces[] = {"\t", " ", "A", "\xEF\xBB\xBF", "\r\n", "\n", "\r"};
    QRandomGenerator random(19);
    for (int i = 0; i < 1000; ++i) {
        QByteArray bytes;
        for (int n = int(random.bounded(1, 16)); n > 0; --n)
            bytes += pieces[random.bounded(int(std::size(pieces)))];
        QTest::addRow("made %d", i) << bytes;
    }
}

void TestTreeFiles::loadedFileSavesAndLoadsBack()
{
    QFETCH(QByteArray, bytes);
    CatalogueModel loaded;
    if (!loadTreeFile(loaded, bytes).isEmpty())
        return;
    ProgramFolder folder(false);
    saveTree(loaded, folder.path());
    // Written from the file's text, the same as line by line.
    CatalogueModel copy;
    copyNodeByNode(loaded, copy);
    QCOMPARE(folder.read(TreeFile), savedTreeFile(copy));

    CatalogueModel again;
    design(again);
    QCOMPARE(errorOf([&] { loadAsStartUpDoes(again, folder.path()); }), QString());
    QCOMPARE(TreeShape::of(again), TreeShape::of(loaded));
}

void TestTreeFiles::carries_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("carried");
    const QChar bom = QChar::ByteOrderMark;
    const QChar nul(u'\0');
    const QChar high(0xD83D); // the first half of U+1F6D2, a cart
    const QChar low(0xDED2);  // its second half
    auto carried = [](const char *row, const QString &caption) {
        QTest::newRow(row) << caption << true;
    };
    auto refused = [](const char *row, const QString &caption) {
        QTest::newRow(row) << caption << false;
    };

    carried("plain", "ShopA");
    carried("accents", QStringLiteral("Caf\u00e9 M\u00fcller"));
    carried("CJK", QStringLiteral("\u5546\u5e97"));
    carried("emoji, a surrogate pair", QStringLiteral("Shop ") + high + low);
    carried("byte-order mark inside", QStringLiteral("Shop") + bom + QStringLiteral("A"));
    carried("byte-order mark at the end", QStringLiteral("ShopA") + bom);
    carried("blank and tab at the end", "ShopA \t");
    carried("tab inside", "Shop\tA");
    carried("replacement character", QStringLiteral("Shop\ufffd"));
    carried("empty (the dialogs refuse it apart)", "");

    // Only a mark opening the whole file is not a caption's: one opening a
    // caption is its own character, and what follows it stays the caption's.
    carried("leading byte-order mark", bom + QStringLiteral("ShopA"));
    carried("byte-order mark alone", QString(bom));
    carried("two leading byte-order marks", QString(bom) + bom + QStringLiteral("ShopA"));
    carried("byte-order mark, then a blank", bom + QStringLiteral(" ShopA"));
    carried("byte-order mark, then a tab", bom + QStringLiteral("\tShopA"));
    refused("lone high surrogate", QStringLiteral("Shop") + high + QStringLiteral("A"));
    refused("lone low surrogate", QStringLiteral("Shop") + low + QStringLiteral("A"));
    refused("high surrogate at the end", QStringLiteral("Shop") + high);
    refused("low surrogate first", low + QStringLiteral("Shop"));
    refused("halves swapped", QStringLiteral("Shop ") + low + high);
    refused("NUL inside", QStringLiteral("Shop") + nul + QStringLiteral("A"));
    refused("NUL first", nul + QStringLiteral("ShopA"));
    refused("NUL at the end", QStringLiteral("ShopA") + nul);
    refused("LF inside", "Shop\nA");
    refused("CR inside", "Shop\rA");
    refused("CR LF at the end", "ShopA\r\n");
    refused("CR at the end", "ShopA\r");
    refused("leading blank", " ShopA");
    refused("leading tab", "\tShopA");
    refused("blanks only", "  ");
    refused("a tab alone", "\t");
    refused("NUL alone", QString(nul));
    refused("lone surrogate after a long name", QString(200, u'x') + high);
    carried("the root's caption", RootCaption);
    carried("line and paragraph separators", QStringLiteral("Shop\u2028A\u2029B"));
    carried("next-line character", QStringLiteral("Shop\u0085A"));
    carried("vertical tab and form feed", "Shop\vA\f");
    carried("noncharacters", QStringLiteral("Shop\uffff\ufffe"));
    carried("blank after the first character", "S hopA");
}

// The answer agrees with what saving and loading the files really do: the
// caption comes back in its place, and the node after it in its own.
void TestTreeFiles::carries()
{
    QFETCH(QString, caption);
    QFETCH(bool, carried);
    QCOMPARE(TreeFiles::carries(caption), carried);

    ProgramFolder folder(false);
    CatalogueModel before;
    CatalogueNode *root = before.addChild(nullptr, RootCaption);
    before.addChild(root, caption);
    before.addChild(root, QStringLiteral("After"));
    saveTree(before, folder.path());
    CatalogueModel after;
    design(after);
    const QString error = errorOf([&] { loadAsStartUpDoes(after, folder.path()); });
    const std::vector<CatalogueNode *> nodes = TreeShape::preOrder(after);
    const bool cameBack = error.isEmpty() && nodes.size() == 3 && nodes[1]->level() == 1 &&
                          nodes[1]->caption() == caption && nodes[2]->level() == 1 &&
                          nodes[2]->caption() == QStringLiteral("After");
    QCOMPARE(cameBack, carried);
}

void TestTreeFiles::keepsKinds_data()
{
    QTest::addColumn<NodeKind>("kind");
    QTest::addColumn<QString>("parent"); // the root's caption: the root itself
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("kept");
    const NodeKind affiliate = NodeKind::Affiliate;
    const NodeKind program = NodeKind::Program;

    QTest::newRow("affiliate") << affiliate << RootCaption << "ShopA" << true;
    QTest::newRow("affiliate named like the root")
        << affiliate << RootCaption << RootCaption << false;
    QTest::newRow("affiliate: the root's name in other letters")
        << affiliate << RootCaption << "my affilates" << true;
    QTest::newRow("affiliate: the root's name and a blank")
        << affiliate << RootCaption << "My Affilates " << true;
    QTest::newRow("program under an affiliate") << program << "ShopA"
                                                << "PlanB" << true;
    QTest::newRow("program under the root") << program << RootCaption << "PlanB" << false;
    QTest::newRow("program named like the root") << program << "ShopA" << RootCaption << false;
}

// The answer agrees with what saving and loading the files really do: the
// node and a program under it come back with their kinds.
void TestTreeFiles::keepsKinds()
{
    QFETCH(NodeKind, kind);
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(bool, kept);
    QCOMPARE(TreeFiles::keepsKinds(kind, parent, caption), kept);

    ProgramFolder folder(false);
    CatalogueModel before;
    CatalogueNode *under = before.addChild(nullptr, RootCaption);
    if (parent != RootCaption)
        under = before.addChild(under, parent);
    before.addChild(before.addChild(under, caption), QStringLiteral("Sub"));
    saveTree(before, folder.path());
    CatalogueModel after;
    design(after);
    QCOMPARE(errorOf([&] { loadAsStartUpDoes(after, folder.path()); }), QString());
    const std::vector<CatalogueNode *> nodes = TreeShape::preOrder(after);
    const CatalogueNode *added = nodes[nodes.size() - 2];
    QCOMPARE(added->caption(), caption);
    QCOMPARE(added->kind() == kind && nodes.back()->kind() == NodeKind::Program, kept);
}

void TestTreeFiles::loadAtStartup_data()
{
    QTest::addColumn<QByteArray>("treeFile");
    QTest::addColumn<QByteArray>("recordFile");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("error");
    using S = QStringList;
    const QByteArray program = "My Affilates\r\n\tA\r\n\t\tP\r\n";

    QTest::newRow("no files") << Absent << Absent << S({"My Affilates [1 -1]"}) << "";
    QTest::newRow("tree file only")
        << ExampleTree << Absent << S({"My Affilates [0 -1]", ".ShopA [2 -1]", "..PlanB [3 -1]"})
        << "";
    QTest::newRow("record-number file only")
        << Absent << QByteArray("7\r\n8\r\n") << S({"My Affilates [1 7]"}) << "";
    QTest::newRow("more record numbers than nodes")
        << ExampleTree << QByteArray("-1\r\n1\r\n1\r\n99\r\nnot a number\r\n") << ExampleLoaded
        << "";
    QTest::newRow("line feeds alone") << QByteArray("My Affilates\n\tShopA\n\t\tPlanB\n")
                                      << QByteArray("-1\n1\n1") << ExampleLoaded << "";
    QTest::newRow("affiliate captioned like the root")
        << QByteArray("My Affilates\r\n\tMy Affilates\r\n\t\tP\r\n\tShop\r\n\t\tQ\r\n\t\t\tR\r\n")
        << QByteArray("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n")
        << S({"My Affilates [0 0]", ".My Affilates [2 1]", "..P [2 2]", ".Shop [2 3]", "..Q [3 4]",
              "...R [3 5]"})
        << "";
    QTest::newRow("root caption must match exactly")
        << QByteArray("my affilates\r\n\tA\r\nMy Affilates \r\n\tB\r\n")
        << QByteArray("-1\r\n1\r\n2\r\n3\r\n")
        << S({"my affilates [0 -1]", ".A [3 1]", "My Affilates  [0 2]", ".B [3 3]"}) << "";
    QTest::newRow("further top-level nodes get no kind")
        << QByteArray("My Affilates\r\n\tA\r\nOther\r\n\tB\r\n\r\n")
        << QByteArray("-1\r\n1\r\n2\r\n3\r\n4\r\n")
        << S({"My Affilates [0 -1]", ".A [2 1]", "Other [0 2]", ".B [3 3]", " [0 4]"}) << "";
    // Without a line not even a root is read: the designed one stays, and
    // the error says so.
    QTest::newRow("empty tree file")
        << QByteArray() << QByteArray("5\r\n") << S({"My Affilates [1 -1]"}) << "Invalid index";

    QTest::newRow("bad level") << QByteArray("My Affilates\r\n\tA\r\n\t\t\tB\r\n\tC\r\n")
                               << QByteArray("-1\r\n1\r\n2\r\n3\r\n")
                               << S({"My Affilates [0 -1]", ".A [2 -1]"})
                               << "Invalid level (3) for item \"B\"";
    // A fault of the tree file counts before any of the record-number file.
    QTest::newRow("bad level after a bad record number")
        << QByteArray("My Affilates\r\n\tA\r\n\t\t\tB\r\n") << QByteArray("-1\r\nx\r\n")
        << S({"My Affilates [0 -1]", ".A [2 -1]"}) << "Invalid level (3) for item \"B\"";
    QTest::newRow("bad level, record-number file cannot be opened")
        << QByteArray("My Affilates\r\n\tA\r\n\t\t\tB\r\n") << Folder
        << S({"My Affilates [0 -1]", ".A [2 -1]"}) << "Invalid level (3) for item \"B\"";
    QTest::newRow("bad record number") << program << QByteArray("-1\r\n1\r\n1x\r\n")
                                       << S({"My Affilates [0 -1]", ".A [2 1]", "..P [3 -1]"})
                                       << "'1x' is not a valid integer value";
    // Endings of all kinds, the last line without one; the line is shown as UTF-8.
    QTest::newRow("record number beyond ASCII")
        << program << QByteArray("-1\r\n1\n\xC3\xA9")
        << S({"My Affilates [0 -1]", ".A [2 1]", "..P [3 -1]"})
        << "'é' is not a valid integer value";
    QTest::newRow("empty record-number line")
        << program << QByteArray("-1\r\n\r\n2\r\n")
        << S({"My Affilates [0 -1]", ".A [2 -1]", "..P [3 -1]"})
        << "'' is not a valid integer value";
    QTest::newRow("bad first record number")
        << Absent << QByteArray("$\r\n") << S({"My Affilates [1 -1]"})
        << "'$' is not a valid integer value";
    QTest::newRow("fewer record numbers than nodes")
        << program << QByteArray("-1\r\n1\r\n")
        << S({"My Affilates [0 -1]", ".A [2 1]", "..P [3 -1]"}) << "List index out of bounds (2)";
    QTest::newRow("empty record-number file")
        << program << QByteArray() << S({"My Affilates [0 -1]", ".A [2 -1]", "..P [3 -1]"})
        << "List index out of bounds (0)";
    QTest::newRow("tree file cannot be opened")
        << Folder << QByteArray("5\r\n") << S({"My Affilates [1 -1]"})
        << "Cannot open file \"%1myitems.dat\". file to open is a directory";
    QTest::newRow("record-number file cannot be opened")
        << program << Folder << S({"My Affilates [0 -1]", ".A [2 -1]", "..P [3 -1]"})
        << "Cannot open file \"%1settings.dat\". file to open is a directory";
}

void TestTreeFiles::loadAtStartup()
{
    QFETCH(QByteArray, treeFile);
    QFETCH(QByteArray, recordFile);
    QFETCH(QStringList, loaded);
    QFETCH(QString, error);
    ProgramFolder folder(false);
    place(folder, TreeFile, treeFile);
    place(folder, RecordNumberFile, recordFile);
    const QStringList entries = folder.entries();
    CatalogueModel nodes;
    design(nodes);

    const QString got = errorOf([&] { loadAsStartUpDoes(nodes, folder.path()); });

    QCOMPARE(
        withSystemReason(got),
        withSystemReason(error.contains(QStringLiteral("%1")) ? error.arg(folder.path()) : error));
    QCOMPARE(TreeShape::of(nodes), loaded);
    QCOMPARE(folder.entries(), entries);
}

void TestTreeFiles::failedSaveKeepsOldFiles_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("error");

    // The tree file fits below 16 bytes, the record-number file does not.
    const QStringList smallTreeBigNumbers = {"A [0 -2147483648]", ".B [0 2147483647]"};
    QTest::newRow("tree file write fails")
        << ExampleShape << "limit"
        << "Cannot create file \"%1myitems.dat\". File too large";
    QTest::newRow("record-number file write fails")
        << smallTreeBigNumbers << "limit"
        << "Cannot create file \"%1settings.dat\". File too large";
    QTest::newRow("folder in place of the tree file")
        << ExampleShape << TreeFile << "Cannot create file \"%1myitems.dat\". Is a directory";
    QTest::newRow("folder in place of the record-number file")
        << ExampleShape << RecordNumberFile
        << "Cannot create file \"%1settings.dat\". Is a directory";
    QTest::newRow("program folder missing")
        << ExampleShape << "gone/"
        << "Cannot create file \"%1gone/myitems.dat\". No such file or directory";
}

// A save that fails, for either file, leaves both old files byte for byte as
// they were, and no temporary file beside them: the new tree file never goes
// in without its record numbers.
void TestTreeFiles::failedSaveKeepsOldFiles()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, obstacle);
    QFETCH(QString, error);
    const QByteArray oldTree = "My Affilates\r\n\tOld\r\n";
    const QByteArray oldRecords = "-1\r\n1\r\n";
    ProgramFolder folder(false);
    for (const QString &name : {TreeFile, RecordNumberFile}) {
        if (obstacle == name)
            QVERIFY(QDir().mkdir(folder.file(name)));
        else
            folder.write(name, name == TreeFile ? oldTree : oldRecords);
    }
    const QStringList entries = folder.entries();
    CatalogueModel nodes;
    TreeShape::build(nodes, tree);
    const QString target =
        obstacle == QStringLiteral("gone/") ? folder.file(obstacle) : folder.path();

    std::optional<FileSizeLimit> limit;
    if (obstacle == QStringLiteral("limit")) {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        limit.emplace(16);
    }
    const QString got = errorOf([&] { saveTree(nodes, target); });
    limit.reset();

    QCOMPARE(withSystemReason(got), withSystemReason(error.arg(folder.path())));
    QCOMPARE(folder.entries(), entries);
    if (obstacle != TreeFile)
        QCOMPARE(folder.read(TreeFile), oldTree);
    if (obstacle != RecordNumberFile)
        QCOMPARE(folder.read(RecordNumberFile), oldRecords);
}

// A save stopped before its renames leaves temporary files named after the
// two files; the next start removes exactly those and reads the pair in place.
void TestTreeFiles::leftoversGoAtStartup()
{
    ProgramFolder folder(false);
    folder.write(TreeFile, ExampleTree);
    folder.write(RecordNumberFile, ExampleRecords);
    const QStringList leftovers = {"myitems.dat.AbCdEf", "myitems.dat.a1B2c3",
                                   "settings.dat.QwErTy"};
    // Named alike but not the writer's: other lengths, cases or names, a
    // folder, a link, the data file's own.
    QStringList others = {"affilates.dat",       "affilates.dat.AbCdEf", "myitems.dat.AbCdE",
                          "myitems.dat.AbCdEfG", "myitems.dat.bak",      "myitems.dat.Ab-dEf",
                          "myitems.datxAbCdEf",  "settings.dat.QwErTy~"};
#ifndef Q_OS_WIN
    // Windows' names ignore case, and its links are not QFile::link's shortcuts.
    others << QStringLiteral("Myitems.dat.AbCdEf") << QStringLiteral("settings.dat.LinkIt");
#endif
    for (const QString &name : leftovers + others) {
        if (name == QStringLiteral("settings.dat.LinkIt"))
            QVERIFY(QFile::link(folder.file(RecordNumberFile), folder.file(name)));
        else
            folder.write(name, "not ours to remove");
    }
    QVERIFY(QDir().mkdir(folder.file(QStringLiteral("settings.dat.Folder"))));
    QStringList kept = folder.entries();
    for (const QString &name : leftovers)
        kept.removeOne(name);

    CatalogueModel nodes;
    design(nodes);
    QCOMPARE(errorOf([&] { loadAsStartUpDoes(nodes, folder.path()); }), QString());

    QCOMPARE(TreeShape::of(nodes), ExampleLoaded);
    QCOMPARE(folder.entries(), kept);
    QCOMPARE(folder.read(RecordNumberFile), ExampleRecords);
}

QTEST_MAIN(TestTreeFiles)
#include "tst_treefiles.moc"

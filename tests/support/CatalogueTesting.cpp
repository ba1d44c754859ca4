/*
 * Lets tests drive a Catalogue and compare what it does as plain text. The fixture opens one on
 * its own folder and attaches a recorder, which turns the catalogue's signals into a list of short
 * steps. Nodes are picked by caption, and the node tree can be dumped as lines. A catalogue must
 * be opened before anything is selected or dumped.
 */
#include "tests/support/CatalogueTesting.h"

#include "tree/CatalogueModel.h"

#include <QtTest>

namespace {

QString captionOf(const CatalogueNode *node)
{
    return node ? node->caption() : QStringLiteral("-");
}

} // namespace

// The last line gets its ending too: {"a", "b"} gives "a\r\nb\r\n".
QByteArray crlfLines(std::initializer_list<const char *> lines)
{
    QByteArray bytes;
    for (const char *line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

// The connections have no receiver object to end them, so the recorder must outlive the
// catalogue's last signal.
void DisplayRecorder::follow(Catalogue &catalogue)
{
    QObject::connect(&catalogue, &Catalogue::nodeSelected, [this](const CatalogueNode *node) {
        steps << QStringLiteral("select ") + captionOf(node);
    });
    QObject::connect(&catalogue, &Catalogue::nodeExpanded, [this](const CatalogueNode *node) {
        steps << QStringLiteral("expand ") + captionOf(node);
    });
    // Taken before the removal, while the rows can still be looked up for their captions.
    QObject::connect(&catalogue.nodes(), &QAbstractItemModel::rowsAboutToBeRemoved,
                     [this, &catalogue](const QModelIndex &parent, int first, int last) {
                         for (int row = first; row <= last; ++row) {
                             const CatalogueNode *node =
                                 CatalogueModel::nodeOf(catalogue.nodes().index(row, 0, parent));
                             steps << QStringLiteral("remove ") + captionOf(node);
                         }
                     });
    QObject::connect(&catalogue, &Catalogue::paneShown, [this](Catalogue::Pane shown) {
        // Indexed by the enumerator's value, so the order must match Catalogue::Pane.
        const char *names[] = {"Placeholder", "Affiliate", "Program"};
        steps << QStringLiteral("pane ") + QLatin1String(names[static_cast<int>(shown)]);
        pane = shown;
    });
}

CatalogueFixture::CatalogueFixture(bool withDataFile) : m_folder(withDataFile) {}

CatalogueFixture::~CatalogueFixture() = default;

Catalogue &CatalogueFixture::open()
{
    m_catalogue = std::make_unique<Catalogue>(m_folder.path());
    m_display.follow(*m_catalogue);
    return *m_catalogue;
}

// Steps recorded while opening are dropped, so a test sees only its own.
void CatalogueFixture::start()
{
    QCOMPARE(open().start(), Catalogue::Start::Opened);
    m_display.steps.clear();
}

// The first match in the model's order, or null; later nodes with the same caption are not
// reached.
CatalogueNode *nodeCalled(const CatalogueModel &nodes, const QString &caption)
{
    CatalogueNode *node = nodes.firstNode();
    while (node && node->caption() != caption)
        node = nodes.nextNode(node);
    return node;
}

// An empty caption clears the selection; an unknown one fails the test.
void CatalogueFixture::select(const QString &caption)
{
    CatalogueNode *chosen = caption.isEmpty() ? nullptr : node(caption);
    QVERIFY2(chosen || caption.isEmpty(), qPrintable(caption));
    if (chosen)
        m_catalogue->selection().setCurrentIndex(nodes().indexOf(chosen),
                                                 QItemSelectionModel::ClearAndSelect);
    else
        m_catalogue->selection().clear();
}

void CatalogueFixture::choose(const QString &caption)
{
    select(caption);
    m_catalogue->followSelection();
    m_display.steps.clear();
}

QStringList dumpNodes(const CatalogueModel &nodes, const CatalogueNode *selected)
{
    QStringList out;
    for (CatalogueNode *node = nodes.firstNode(); node; node = nodes.nextNode(node)) {
        // A selected level 1 node "Foo" of kind 2, record 7, gives "\tFoo [2] #7 *". The arg()
        // calls bind to the literal alone, so a "%1" in a caption stays as it is.
        QString line =
            QString(node->level(), QLatin1Char('\t')) + node->caption() +
            QStringLiteral(" [%1] #%2").arg(qToUnderlying(node->kind())).arg(node->recordNumber());
        if (node == selected)
            line += QStringLiteral(" *");
        out << line;
    }
    return out;
}

QStringList CatalogueFixture::dumpNodes() const
{
    return ::dumpNodes(nodes(), m_catalogue->selected());
}

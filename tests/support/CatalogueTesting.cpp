#include "CatalogueTesting.h"

#include "CatalogueModel.h"
#include "Paths.h"

#include <QtTest>

namespace {

QString captionOf(const CatalogueNode *node)
{
    return node ? node->caption() : QStringLiteral("-");
}

} // namespace

void RecordingDisplay::select(CatalogueNode *node)
{
    steps << QStringLiteral("select ") + captionOf(node);
    m_selected = node;
}

void RecordingDisplay::expand(CatalogueNode *node)
{
    steps << QStringLiteral("expand ") + captionOf(node);
}

void RecordingDisplay::remove(CatalogueNode *node)
{
    steps << QStringLiteral("remove ") + captionOf(node);
    for (const CatalogueNode *up = m_selected; up; up = up->parent()) {
        if (up == node) {
            m_selected = node->parent();
            break;
        }
    }
    m_nodes->deleteNode(node);
}

void RecordingDisplay::beginUpdate()
{
    steps << QStringLiteral("begin update");
}

void RecordingDisplay::endUpdate()
{
    steps << QStringLiteral("end update");
}

void RecordingDisplay::showPane(Pane shown)
{
    const char *names[] = {"Placeholder", "Affiliate", "Program"};
    steps << QStringLiteral("pane ") + QLatin1String(names[static_cast<int>(shown)]);
    pane = shown;
}

CatalogueFixture::CatalogueFixture(bool withDataFile) : m_folder(withDataFile)
{
    setProgramFolderForTests(m_folder.path());
}

CatalogueFixture::~CatalogueFixture()
{
    m_catalogue.reset();
    setProgramFolderForTests({});
}

Catalogue &CatalogueFixture::open()
{
    m_catalogue = std::make_unique<Catalogue>(m_display);
    m_display.setNodes(m_catalogue->nodes());
    return *m_catalogue;
}

void CatalogueFixture::start()
{
    QCOMPARE(open().start(), Catalogue::Start::Opened);
    m_display.steps.clear();
}

CatalogueNode *nodeCalled(const CatalogueModel &nodes, const QString &caption)
{
    CatalogueNode *node = nodes.firstNode();
    while (node && node->caption() != caption)
        node = nodes.nextNode(node);
    return node;
}

void CatalogueFixture::choose(const QString &caption)
{
    CatalogueNode *chosen = caption.isEmpty() ? nullptr : node(caption);
    QVERIFY2(chosen || caption.isEmpty(), qPrintable(caption));
    m_display.choose(chosen);
}

QStringList dumpNodes(const CatalogueModel &nodes, const CatalogueNode *selected)
{
    QStringList out;
    for (CatalogueNode *node = nodes.firstNode(); node; node = nodes.nextNode(node)) {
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
    return ::dumpNodes(nodes(), m_display.selected());
}

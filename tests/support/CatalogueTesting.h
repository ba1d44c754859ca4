#pragma once

#include "Catalogue.h"
#include "CatalogueDisplay.h"
#include "ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

class CatalogueModel;
class CatalogueNode;

// A display without windows. It keeps the selection, carries out removals
// (the removed node's parent is selected next: a rule of its own) and
// records each step the catalogue asks of it as a line: "select ShopA"
// ("select -" for none), "expand My Affilates", "remove PlanB", "begin
// update", "end update", "pane Affiliate".
class RecordingDisplay : public CatalogueDisplay
{
public:
    void setNodes(CatalogueModel &nodes) { m_nodes = &nodes; }
    // Selects as the user does, unrecorded.
    void choose(CatalogueNode *node) { m_selected = node; }

    CatalogueNode *selected() const override { return m_selected; }
    void select(CatalogueNode *node) override;
    void expand(CatalogueNode *node) override;
    void remove(CatalogueNode *node) override;
    void beginUpdate() override;
    void endUpdate() override;
    void showPane(Pane pane) override;

    QStringList steps;
    Pane pane = Pane::Placeholder;

private:
    CatalogueModel *m_nodes = nullptr;
    CatalogueNode *m_selected = nullptr;
};

// The lines of a tree file or a record-number file, each ended by CR LF.
QByteArray crlfLines(std::initializer_list<const char *> lines);

// The first node of this caption in absolute order, or null.
CatalogueNode *nodeCalled(const CatalogueModel &nodes, const QString &caption);

// Each node as "<one tab per level>caption [kind] #record", with " *" after
// the selected one.
QStringList dumpNodes(const CatalogueModel &nodes, const CatalogueNode *selected);

// A catalogue over a fixture program folder, shown on a RecordingDisplay.
// The folder is the program's until the fixture goes.
class CatalogueFixture
{
public:
    explicit CatalogueFixture(bool withDataFile = true);
    ~CatalogueFixture();
    Q_DISABLE_COPY_MOVE(CatalogueFixture)

    ProgramFolder &folder() { return m_folder; }
    RecordingDisplay &display() { return m_display; }
    // Made over the folder as it stands now, not started yet.
    Catalogue &open();
    // Opened and started without an error, the steps of start-up forgotten.
    void start();
    Catalogue &catalogue() { return *m_catalogue; }
    CatalogueModel &nodes() const { return m_catalogue->nodes(); }

    CatalogueNode *node(const QString &caption) const { return nodeCalled(nodes(), caption); }
    // Selects the node of this caption as the user does (none for an empty
    // caption).
    void choose(const QString &caption);
    // The nodes as ::dumpNodes() gives them, with this display's selection.
    QStringList dumpNodes() const;

private:
    ProgramFolder m_folder;
    RecordingDisplay m_display;
    std::unique_ptr<Catalogue> m_catalogue;
};

#pragma once

#include "catalogue/Catalogue.h"
#include "tests/support/ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

class CatalogueModel;
class CatalogueNode;

// What the windows would follow of a catalogue, recorded as a line per
// announcement: "select ShopA" ("select -" for none), "expand My Affilates",
// "remove PlanB" (a node leaving the tree), "pane Affiliate".
class DisplayRecorder
{
public:
    void follow(Catalogue &catalogue);

    QStringList steps;
    Catalogue::Pane pane = Catalogue::Pane::Placeholder;
};

// The lines of a tree file or a record-number file, each ended by CR LF.
QByteArray crlfLines(std::initializer_list<const char *> lines);

// The first node of this caption in absolute order, or null.
CatalogueNode *nodeCalled(const CatalogueModel &nodes, const QString &caption);

// Each node as "<one tab per level>caption [kind] #record", with " *" after
// the selected one.
QStringList dumpNodes(const CatalogueModel &nodes, const CatalogueNode *selected);

// A catalogue over a fixture program folder, its announcements recorded.
class CatalogueFixture
{
public:
    explicit CatalogueFixture(bool withDataFile = true);
    ~CatalogueFixture();
    Q_DISABLE_COPY_MOVE(CatalogueFixture)

    ProgramFolder &folder() { return m_folder; }
    DisplayRecorder &display() { return m_display; }
    // Made over the folder as it stands now, not started yet.
    Catalogue &open();
    // Opened and started without an error, the steps of start-up forgotten.
    void start();
    Catalogue &catalogue() { return *m_catalogue; }
    CatalogueModel &nodes() const { return m_catalogue->nodes(); }

    CatalogueNode *node(const QString &caption) const { return nodeCalled(nodes(), caption); }
    // Selects the node of this caption (none for an empty caption) as the
    // tree control does, through the shared selection: nothing is announced
    // and the panes stay where they are.
    void select(const QString &caption);
    // The same as the user does it: the selected node's entry then shows, as
    // the window has it shown, and what that announced is forgotten.
    void choose(const QString &caption);
    // The nodes as ::dumpNodes() gives them, with the catalogue's selection.
    QStringList dumpNodes() const;

private:
    ProgramFolder m_folder;
    DisplayRecorder m_display;
    std::unique_ptr<Catalogue> m_catalogue;
};

// The commands as the user gives them, in the running program's windows:
// clicks in the tree, the two add dialogs, a delete.
#include "bench/BenchError.h"
#include "bench/Cases.h"
#include "bench/GeneratedCatalogue.h"

#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "dialogs/AddAffiliateDialog.h"
#include "dialogs/AddProgramDialog.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeFiles.h"
#include "widgets/Messages.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString Ms = QStringLiteral("ms");

// The last node in the tree files' order: the last child's last child...
CatalogueNode *lastNode(const CatalogueModel &nodes)
{
    CatalogueNode *node = nodes.topLevel(nodes.topLevelCount() - 1);
    while (node->hasChildren())
        node = node->child(node->childCount() - 1);
    return node;
}

// The three windows over the program folder, built as the program builds
// them, with the main window shown. Any message a command shows fails the
// case instead of waiting for a click.
class RunningProgram
{
public:
    explicit RunningProgram(const QString &folder)
    {
        setMessageHook(
            [this](MessageKind, const QString &, const QString &text) { m_messages << text; });
        m_catalogue = std::make_unique<Catalogue>(folder);
        check(openCatalogue(*m_catalogue), QStringLiteral("start-up found no data file"));
        requireNoMessage("start-up");
        m_mainWindow = std::make_unique<MainWindow>(*m_catalogue);
        m_addAffiliateDialog = std::make_unique<AddAffiliateDialog>(*m_catalogue);
        m_addProgramDialog = std::make_unique<AddProgramDialog>(*m_catalogue);
        m_mainWindow->setAddDialogs(*m_addAffiliateDialog, *m_addProgramDialog);
        m_mainWindow->show();
        check(QTest::qWaitForWindowExposed(m_mainWindow.get()),
              QStringLiteral("main window not shown"));
    }

    ~RunningProgram()
    {
        m_addProgramDialog.reset();
        m_addAffiliateDialog.reset();
        m_mainWindow.reset();
        m_catalogue.reset();
        setMessageHook({});
    }

    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    AddAffiliateDialog *addAffiliateDialog() const { return m_addAffiliateDialog.get(); }
    AddProgramDialog *addProgramDialog() const { return m_addProgramDialog.get(); }

    void requireNoMessage(const char *what) const
    {
        check(m_messages.isEmpty(),
              QStringLiteral("%1: message \"%2\"").arg(what, m_messages.join(QLatin1Char('|'))));
    }

private:
    QStringList m_messages;
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<AddAffiliateDialog> m_addAffiliateDialog;
    std::unique_ptr<AddProgramDialog> m_addProgramDialog;
};

// The main window's control of this objectName, as tools find it.
template <class Control> Control *control(const QObject &window, const char *name)
{
    auto *found = window.findChild<Control *>(QString::fromLatin1(name));
    check(found != nullptr, QStringLiteral("windows: no %1").arg(QLatin1String(name)));
    return found;
}

class WindowCases
{
public:
    WindowCases(const GeneratedCatalogue &catalogue, const QString &folder)
        : m_catalogue(catalogue), m_folder(folder), m_program(folder),
          m_main(*m_program.mainWindow()), m_addAffiliate(*m_program.addAffiliateDialog()),
          m_addProgram(*m_program.addProgramDialog()),
          m_tree(*control<CatalogueView>(m_main, "TreeView1")), m_nodes(m_tree.nodes()),
          m_lastProgram(lastNode(m_nodes)), m_lastAffiliate(m_lastProgram->parent()),
          m_placeholderPane(control<QFrame>(m_main, "Panel2")),
          m_affiliatePane(control<QFrame>(m_main, "Panel3")),
          m_programPane(control<QFrame>(m_main, "Panel4")),
          m_affiliateNameEdit(control<QLineEdit>(m_main, "DBEdit1")),
          m_programNameEdit(control<QLineEdit>(m_main, "DBEdit6")),
          m_deleteProgram(control<QPushButton>(m_main, "Button3")),
          m_removeSelected(control<QAction>(m_main, "Removeselected1"))
    {
        check(m_nodes.count() == catalogue.nodeCount() &&
                  m_lastProgram->kind() == NodeKind::Program,
              QStringLiteral("windows: wrong tree"));
        m_tree.expand(m_lastAffiliate);
    }

    int size() const { return m_catalogue.nodeCount(); }

    // Lookup and pane switch for the last node, whose row is the last one.
    Figure clickLast()
    {
        const QString caption = m_lastProgram->caption();
        const Timed ours = clickOnTheLastNode([&] {
            Table &table = m_main.catalogue().programs();
            check(m_programPane->isVisible() && !m_placeholderPane->isVisible() &&
                      table.name() == caption && m_programNameEdit->text() == caption,
                  QStringLiteral("click last: wrong pane or row"));
            m_program.requireNoMessage("click last");
        });
        const auto [oursMs, baseline] =
            medians(size(), ours, scanNames(caption, int(m_catalogue.programNames().size()) - 1));
        return {QStringLiteral("click on the last entry"), size(), oursMs, baseline, Ms};
    }

    // A node whose caption no row bears: every row compared, the placeholder shown.
    Figure clickAbsent()
    {
        // Shaped like the names in the table, so that both scans compare as
        // many characters as for a real name.
        const QString absent = QStringLiteral("Program 0000000.1");
        const QString caption = m_lastProgram->caption();
        m_nodes.setCaption(m_lastProgram, absent);
        const Timed ours = clickOnTheLastNode([&] {
            Table &table = m_main.catalogue().programs();
            check(m_placeholderPane->isVisible() && !m_programPane->isVisible() &&
                      table.name() == caption, // the lookup ends on the last row
                  QStringLiteral("click absent: wrong pane or row"));
            m_program.requireNoMessage("click absent");
        });
        const auto [oursMs, baseline] = medians(size(), ours, scanNames(absent, -1));
        m_nodes.setCaption(m_lastProgram, caption);
        return {QStringLiteral("click on an absent entry"), size(), oursMs, baseline, Ms};
    }

    // Ok in the add-affiliate dialog; the entry is removed again untimed.
    Figure addAffiliate()
    {
        const QString name = QStringLiteral("Affiliate new");
        const int rows = m_main.catalogue().affiliates().rowCount();
        const Timed ours{[&] {
                             click(m_nodes.root());
                             m_addAffiliate.showModeless();
                             m_addAffiliate.nameEdit->setText(name);
                         },
                         [&] { QTest::mouseClick(m_addAffiliate.okButton, Qt::LeftButton); },
                         [&] {
                             check(!m_addAffiliate.isVisible() && m_affiliatePane->isVisible() &&
                                       m_affiliateNameEdit->text() == name &&
                                       m_main.catalogue().affiliates().rowCount() == rows + 1 &&
                                       m_nodes.count() == size() + 1,
                                   QStringLiteral("add affiliate: wrong pane or row"));
                             checkFiles("add affiliate", "\t" + name.toUtf8(),
                                        QByteArray::number(rows + 1));
                             m_program.requireNoMessage("add affiliate");
                             m_removeSelected->trigger();
                             checkFiles("add affiliate, removed", {}, {});
                             m_program.requireNoMessage("add affiliate, removed");
                         }};
        const auto [oursMs, baseline] = medians(size(), ours, saveTheTree());
        return {QStringLiteral("add an affiliate"), size(), oursMs, baseline, Ms};
    }

    // Ok in the add-program dialog under the last affiliate, then "Delete
    // program" of the new entry, each timed, and saveTree alone.
    std::pair<Figure, Figure> addAndDeleteProgram()
    {
        const QString name = QStringLiteral("Program new");
        const int rows = m_main.catalogue().programs().rowCount();
        std::vector<double> adds;
        std::vector<double> deletes;
        std::vector<double> saves;
        const Timed save = saveTheTree();
        for (int run = 0; run < runsAt(size()); ++run) {
            click(m_lastAffiliate);
            m_addProgram.showModeless();
            m_addProgram.nameEdit->setText(name);
            adds.push_back(millisecondsOf(
                [this] { QTest::mouseClick(m_addProgram.okButton, Qt::LeftButton); }));
            check(!m_addProgram.isVisible() && m_programPane->isVisible() &&
                      m_programNameEdit->text() == name &&
                      m_main.catalogue().programs().rowCount() == rows + 1 &&
                      m_nodes.count() == size() + 1,
                  QStringLiteral("add program: wrong pane or row"));
            checkFiles("add program", "\t\t" + name.toUtf8(), QByteArray::number(rows + 1));
            m_program.requireNoMessage("add program");

            deletes.push_back(
                millisecondsOf([this] { QTest::mouseClick(m_deleteProgram, Qt::LeftButton); }));
            check(m_main.catalogue().programs().rowCount() == rows && m_nodes.count() == size() &&
                      m_programPane->isVisible() &&
                      m_programNameEdit->text() == m_lastProgram->caption(),
                  QStringLiteral("delete program: wrong pane or row"));
            checkFiles("delete program", {}, {});
            m_program.requireNoMessage("delete program");

            saves.push_back(millisecondsOf(save.op));
            save.check();
        }
        return {{QStringLiteral("add a program"), size(), median(adds), median(saves), Ms},
                {QStringLiteral("delete a program"), size(), median(deletes), median(saves), Ms}};
    }

private:
    // A click on the last node, with its table elsewhere and the placeholder
    // shown before, so that the click has the whole lookup and the pane
    // switch to do.
    Timed clickOnTheLastNode(std::function<void()> checkPane)
    {
        return {[this] {
                    m_lastPoint = pointOf(m_lastProgram);
                    m_main.catalogue().programs().moveToRow(1);
                    m_programPane->hide();
                    m_placeholderPane->show();
                },
                [this] { clickAt(m_lastPoint); }, std::move(checkPane)};
    }

    // Where a click hits the node, scrolled into view.
    QPoint pointOf(CatalogueNode *node)
    {
        const QModelIndex index = m_nodes.indexOf(node);
        m_tree.scrollTo(index);
        return m_tree.visualRect(index).center();
    }

    void clickAt(QPoint point) { QTest::mouseClick(m_tree.viewport(), Qt::LeftButton, {}, point); }

    void click(CatalogueNode *node) { clickAt(pointOf(node)); }

    // A plain loop over the rows' names held in a vector.
    Timed scanNames(const QString &name, int expected)
    {
        const std::vector<QString> &names = m_catalogue.programNames();
        return {{},
                [&names, name, this] {
                    m_found = std::find(names.begin(), names.end(), name) - names.begin();
                },
                [&names, expected, this] {
                    check(m_found == (expected < 0 ? long(names.size()) : expected),
                          QStringLiteral("name loop: wrong outcome"));
                }};
    }

    // saveTree alone, as the program calls it.
    Timed saveTheTree()
    {
        return {{},
                [this] { m_main.catalogue().saveTree(); },
                [this] { checkFiles("save the tree", {}, {}); }};
    }

    // Both tree files: the catalogue's, with one more line each when given.
    void checkFiles(const char *what, const QByteArray &treeLine, const QByteArray &recordLine)
    {
        const QByteArray end = "\r\n";
        const QByteArray tree =
            m_catalogue.treeFileBytes() + (treeLine.isEmpty() ? QByteArray() : treeLine + end);
        const QByteArray records = m_catalogue.recordNumberFileBytes() +
                                   (recordLine.isEmpty() ? QByteArray() : recordLine + end);
        check(readAll(m_folder + TreeFiles::TreeFile) == tree &&
                  readAll(m_folder + TreeFiles::RecordNumberFile) == records,
              QStringLiteral("%1: wrong file bytes").arg(what));
    }

    const GeneratedCatalogue &m_catalogue;
    const QString m_folder;
    RunningProgram m_program;
    MainWindow &m_main;
    AddAffiliateDialog &m_addAffiliate;
    AddProgramDialog &m_addProgram;
    CatalogueView &m_tree;
    CatalogueModel &m_nodes;
    CatalogueNode *m_lastProgram;
    CatalogueNode *m_lastAffiliate;
    QFrame *m_placeholderPane;
    QFrame *m_affiliatePane;
    QFrame *m_programPane;
    QLineEdit *m_affiliateNameEdit;
    QLineEdit *m_programNameEdit;
    QPushButton *m_deleteProgram;
    QAction *m_removeSelected;
    long m_found = 0;   // where the name loop stopped
    QPoint m_lastPoint; // where a click hits the last node
};

} // namespace

void runWindowCases(const GeneratedCatalogue &catalogue, const QString &folder,
                    std::vector<Figure> &figures)
{
    WindowCases cases(catalogue, folder);
    figures.push_back(cases.clickLast());
    figures.push_back(cases.clickAbsent());
    figures.push_back(cases.addAffiliate());
    const auto [added, deleted] = cases.addAndDeleteProgram();
    figures.push_back(added);
    figures.push_back(deleted);
}

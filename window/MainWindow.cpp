#include "window/MainWindow.h"

#include "catalogue/Catalogue.h"
#include "desktop/LinkOpener.h"
#include "desktop/WindowPlace.h"
#include "dialogs/AddDialog.h"
#include "dialogs/BackUpQuestions.h"
#include "dialogs/ExportDialog.h"
#include "dialogs/ImportCatalogueRun.h"
#include "dialogs/ImportRun.h"
#include "dialogs/NameRefusals.h"
#include "tree/CatalogueModel.h"
#include "widgets/Guard.h"
#include "widgets/Messages.h"
#include "widgets/RepeatPressGuard.h"
#include "window/Binding.h"
#include "window/BoxMenu.h"
#include "window/CatalogueView.h"
#include "window/CloseQuestion.h"
#include "window/FindField.h"
#include "window/RememberedTree.h"
#include "window/WholeTextTip.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QShortcut>

MainWindow::MainWindow(Catalogue &catalogue, DetailPanes panes, QWidget *parent)
    : QWidget(parent), m_catalogue(&catalogue)
{
    buildLayout();
    buildFindField();
    buildShortcuts();
    connectHandlers();
    if (panes == DetailPanes::WithWindow)
        buildDetailPanes();
    else
        connect(this, &MainWindow::firstPainted, this, &MainWindow::buildDetailPanes);
    // The boxes look at the refusal whenever they show a row, also boxes
    // made after it.
    if (catalogue.isReadOnly()) {
        // What start-up did load stays for reading only.
        affiliateBinding->refuseEdits(ReadOnlyMessage);
        programBinding->refuseEdits(ReadOnlyMessage);
    } else {
        // A catalogue read whole opens with the root's children showing.
        tree->expand(catalogue.nodes().root());
    }
    restoreTree(panes);
}

void MainWindow::connectPaneButtons()
{
    // A delete shows the next entry's pane, whose delete button may sit
    // under the mouse: a double click deletes one entry.
    auto *onePressAtATime = new RepeatPressGuard(this);
    for (QPushButton *remove : {deleteAffiliateButton, deleteProgramButton}) {
        onePressAtATime->guard(remove);
        connect(remove, &QPushButton::clicked, this, guardedSlot([this] { deleteSelected(); }));
    }
    connect(saveAffiliateButton, &QPushButton::clicked, this,
            guardedSlot([this] { saveAffiliate(); }));
    connect(saveProgramButton, &QPushButton::clicked, this, guardedSlot([this] { saveProgram(); }));
}

void MainWindow::buildBoxActions()
{
    auto *copy = new QAction(QStringLiteral("Copy username"), usernameEdit);
    connect(copy, &QAction::triggered, this, guardedSlot([this] { copyUsername(); }));
    BoxMenu::addItems(usernameEdit, {copy});

    for (BoundLineEdit *box : {mainUrlEdit, loginUrlEdit}) {
        auto *open = new QAction(QStringLiteral("Open link"), box);
        open->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
        open->setShortcutContext(Qt::WidgetShortcut);
        box->addAction(open);
        connect(open, &QAction::triggered, this, guardedSlot([this, box] { openLink(box); }));
        BoxMenu::addItems(box, {open});
    }

    // Not the Password box: its tooltip explains a lock, and never shows
    // the password.
    for (QLineEdit *box :
         {affiliateNameEdit, mainUrlEdit, loginUrlEdit, usernameEdit, programNameEdit})
        WholeTextTip::attach(box);
}

void MainWindow::buildFindField()
{
    findField = new FindField(tree);
    findField->setObjectName(QStringLiteral("findField"));
    connect(findField, &FindField::found, this,
            guardedSlot([this] { m_catalogue->followSelection(); }));
}

void MainWindow::buildShortcuts()
{
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, guardedSlot([this] { openFind(); }));
    auto *save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, guardedSlot([this] { saveShownPane(); }));
}

void MainWindow::connectHandlers()
{
    // The pane follows every change of the selected node, not only clicks,
    // so it never shows (and edits) the row of another node.
    connect(tree, &CatalogueView::leftClicked, this, guardedSlot([this] { showSelectedEntry(); }));
    connect(tree, &CatalogueView::selectionMoved, this,
            guardedSlot([this] { m_catalogue->followSelection(); }));
    // Whatever else changes the selection follows too, once the change is
    // over: nothing shows another node's entry beside the selected one.
    connect(&m_catalogue->selection(), &QItemSelectionModel::selectionChanged, this,
            guardedSlot([this] { m_catalogue->followSelection(); }), Qt::QueuedConnection);
    connect(removeSelectedAction, &QAction::triggered, this,
            guardedSlot([this] { deleteSelected(); }));
    connect(addAffiliateAction, &QAction::triggered, this,
            guardedSlot([this] { openAddAffiliate(); }));
    connect(addProgramAction, &QAction::triggered, this, guardedSlot([this] { openAddProgram(); }));
    connect(renameAction, &QAction::triggered, this, guardedSlot([this] { renameSelected(); }));
    connect(
        tree, &CatalogueView::captionEdited, this,
        [this](CatalogueNode *node, const QString &name) { guarded([&] { rename(node, name); }); });
    connect(moveUpAction, &QAction::triggered, this, guardedSlot([this] { moveSelectedBy(-1); }));
    connect(moveDownAction, &QAction::triggered, this, guardedSlot([this] { moveSelectedBy(1); }));
    tree->setMoveRule([this](const CatalogueNode *node, const CatalogueNode *parent) {
        return m_catalogue->mayMove(node, parent);
    });
    connect(tree, &CatalogueView::moveRequested, this,
            [this](CatalogueNode *node, CatalogueNode *parent, int position) {
                guarded([&] { moveEntry(node, parent, position); });
            });
    connect(undoAction, &QAction::triggered, this, guardedSlot([this] { undo(); }));
    connect(importAction, &QAction::triggered, this, guardedSlot([this] { openImport(); }));
    connect(importCatalogueAction, &QAction::triggered, this,
            guardedSlot([this] { openImportCatalogue(); }));
    connect(redoAction, &QAction::triggered, this, guardedSlot([this] { redo(); }));
    connect(exportAction, &QAction::triggered, this, guardedSlot([this] { exportCatalogue(); }));
    connect(backUpAction, &QAction::triggered, this, guardedSlot([this] { backUp(); }));
    connect(m_catalogue, &Catalogue::undoRedoChanged, this, &MainWindow::fitUndoItems);
    // The tree and the panes follow what the catalogue's commands do.
    connect(m_catalogue, &Catalogue::nodeSelected, tree, &CatalogueView::showNode);
    connect(m_catalogue, &Catalogue::nodeExpanded, tree,
            qOverload<CatalogueNode *>(&CatalogueView::expand));
    connect(m_catalogue, &Catalogue::paneShown, this, &MainWindow::showPane);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData);
}

void MainWindow::setAddDialogs(AddDialog &addAffiliate, AddDialog &addProgram)
{
    m_addAffiliateDialog = &addAffiliate;
    m_addProgramDialog = &addProgram;
    for (AddDialog *dialog : {&addAffiliate, &addProgram}) {
        connect(dialog, &AddDialog::placeholderShown, this, [this](const QString &caption) {
            m_catalogue->showPlaceholder();
            placeholderLabel->setText(caption);
        });
        connect(dialog, &AddDialog::placeholderCaptionSet, placeholderLabel, &QLabel::setText);
        connect(dialog, &AddDialog::added, this, &MainWindow::focusShownEntry);
    }
}

// The first box of the shown entry that takes typing: the details typed next
// go there, not into the tree, where letters select other nodes.
void MainWindow::focusShownEntry()
{
    QWidget *first = affiliatePane->isVisible() ? static_cast<QWidget *>(mainUrlEdit)
                     : programPane->isVisible() ? static_cast<QWidget *>(codesEdit)
                                                : nullptr;
    if (!first)
        return;
    activateWindow();
    first->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::event(QEvent *event)
{
    // The window paints before its children do, in the same frame: the
    // frame is whole once the events queued meanwhile come.
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QMetaObject::invokeMethod(this, &MainWindow::firstPainted, Qt::QueuedConnection);
    }
    // A text box with the focus keeps every undo and redo key for its
    // typing, also one it gives no meaning of its own (Ctrl+Y in a Linux
    // box): no key pressed while typing changes the catalogue.
    if (event->type() == QEvent::ShortcutOverride && isTyping() &&
        isUndoOrRedoKey(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool MainWindow::isTyping() const
{
    const QWidget *focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus);
}

bool MainWindow::isUndoOrRedoKey(const QKeyEvent &key) const
{
    const QKeySequence pressed(key.keyCombination());
    return undoAction->shortcuts().contains(pressed) || redoAction->shortcuts().contains(pressed);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!CloseQuestion::settle(*m_catalogue)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        WindowPlace::remember(*this, *treeSplitter);
        RememberedTree::remember(*m_catalogue, *tree);
    }
}

void MainWindow::restoreTree(DetailPanes panes)
{
    CatalogueNode *selected = RememberedTree::restore(*m_catalogue, *tree);
    if (!selected)
        return;
    if (panes == DetailPanes::WithWindow) {
        guarded([&] { showRememberedEntry(selected); });
        return;
    }
    // The entry shows with its pane, which is made after the first paint so
    // as not to delay it.
    connect(
        this, &MainWindow::firstPainted, this,
        [this, remembered = QPersistentModelIndex(m_catalogue->nodes().indexOf(selected))] {
            if (CatalogueNode *node = CatalogueModel::nodeOf(remembered))
                guarded([&] { showRememberedEntry(node); });
        },
        Qt::SingleShotConnection);
}

void MainWindow::showRememberedEntry(CatalogueNode *node)
{
    m_catalogue->select(node);
    m_catalogue->followSelection();
}

void MainWindow::commitData(QSessionManager &manager)
{
    if (!manager.allowsInteraction()) {
        CloseQuestion::saveUnasked(*m_catalogue);
        return;
    }
    const bool mayEnd = CloseQuestion::settle(*m_catalogue);
    manager.release();
    if (!mayEnd)
        manager.cancel();
}

void MainWindow::showSelectedEntry()
{
    m_catalogue->showEntry();
}

void MainWindow::saveAffiliate()
{
    m_catalogue->writeEditAndReread(m_catalogue->affiliates());
}

void MainWindow::saveProgram()
{
    m_catalogue->writeEditAndReread(m_catalogue->programs());
}

void MainWindow::openAddAffiliate()
{
    if (!m_addAffiliateDialog)
        emit addDialogsWanted();
    if (m_addAffiliateDialog)
        m_addAffiliateDialog->showModeless();
}

void MainWindow::openAddProgram()
{
    if (!m_addProgramDialog)
        emit addDialogsWanted();
    if (m_addProgramDialog)
        m_addProgramDialog->showModeless();
}

void MainWindow::copyUsername()
{
    // An empty box leaves the clipboard as it is.
    if (!usernameEdit->text().isEmpty())
        QGuiApplication::clipboard()->setText(usernameEdit->text());
}

void MainWindow::openLink(const QLineEdit *box)
{
    LinkOpener::open(box->text());
}

void MainWindow::openFind()
{
    findField->open();
}

// As a click on the button would: its handler, with the focus left where it is.
void MainWindow::saveShownPane()
{
    if (!affiliatePane)
        return;
    if (affiliatePane->isVisible())
        saveAffiliateButton->click();
    else if (programPane->isVisible())
        saveProgramButton->click();
}

void MainWindow::deleteSelected()
{
    if (m_catalogue->deleteSelected() == Catalogue::Deletion::HasSubItems)
        showError(QStringLiteral("You must delete the sub-items first"));
}

void MainWindow::renameSelected()
{
    CatalogueNode *node = tree->selected();
    if (!node || node == m_catalogue->nodes().root() ||
        (node->kind() != NodeKind::Affiliate && node->kind() != NodeKind::Program))
        return;
    // A run that cannot write says so before anything is typed.
    m_catalogue->requireWritable();
    tree->editCaption(node);
}

void MainWindow::rename(CatalogueNode *node, const QString &name)
{
    // The editor is the selected node's; it may have been selected away.
    if (node != tree->selected())
        return;
    switch (m_catalogue->renameSelected(name)) {
    case Catalogue::Renaming::Renamed:
    case Catalogue::Renaming::NothingRenamed:
        break;
    case Catalogue::Renaming::EmptyOrTaken:
        showError(node->kind() == NodeKind::Affiliate ? NameRefusals::AffiliateEmptyOrTaken
                                                      : NameRefusals::ProgramEmptyOrTaken);
        break;
    case Catalogue::Renaming::NotCarried:
        showError(NameRefusals::notCarried(name));
        break;
    case Catalogue::Renaming::KindsNotKept:
        showError(NameRefusals::KindsNotKept);
        break;
    }
}

void MainWindow::moveSelectedBy(int step)
{
    m_catalogue->moveSelectedBy(step);
}

void MainWindow::moveEntry(CatalogueNode *node, CatalogueNode *parent, int position)
{
    m_catalogue->move(node, parent, position);
}

void MainWindow::undo()
{
    const Catalogue::Step step = m_catalogue->undo();
    if (step.outcome == Catalogue::Stepping::Refused)
        showError(step.refusal);
}

void MainWindow::redo()
{
    const Catalogue::Step step = m_catalogue->redo();
    if (step.outcome == Catalogue::Stepping::Refused)
        showError(step.refusal);
}

void MainWindow::exportCatalogue()
{
    if (!m_exportDialog)
        m_exportDialog = new ExportDialog(*m_catalogue, this);
    m_exportDialog->start();
}

void MainWindow::backUp()
{
    askAndBackUp(*m_catalogue, this);
}

void MainWindow::fitUndoItems()
{
    const auto fit = [](QAction *item, const QString &way, QString command) {
        item->setVisible(!command.isEmpty());
        // An entry's "&" is no shortcut letter.
        item->setText(way + command.replace(QLatin1Char('&'), QStringLiteral("&&")));
    };
    fit(undoAction, QStringLiteral("Undo "), m_catalogue->undoName());
    fit(redoAction, QStringLiteral("Redo "), m_catalogue->redoName());
}

void MainWindow::openImport()
{
    importFile(*m_catalogue, this);
}

void MainWindow::openImportCatalogue()
{
    importCatalogue(*m_catalogue, this);
}

void MainWindow::fitPopupMenu()
{
    // "Move to..." for a program: the affiliates it may go under.
    moveToMenu->clear();
    CatalogueNode *node = tree->selected();
    const bool program = node && node->kind() == NodeKind::Program;
    moveToMenu->menuAction()->setVisible(program);
    if (!program)
        return;
    for (CatalogueNode *affiliate : m_catalogue->nodes().root()->children()) {
        if (affiliate == node->parent() || !m_catalogue->mayMove(node, affiliate))
            continue;
        QAction *item = moveToMenu->addAction(affiliate->caption());
        connect(
            item, &QAction::triggered, this,
            guardedSlot([this, moved = QPersistentModelIndex(m_catalogue->nodes().indexOf(node)),
                         to = QPersistentModelIndex(m_catalogue->nodes().indexOf(affiliate))] {
                if (moved.isValid() && to.isValid())
                    moveEntry(CatalogueModel::nodeOf(moved), CatalogueModel::nodeOf(to), -1);
            }));
    }
    moveToMenu->menuAction()->setEnabled(!moveToMenu->isEmpty());
}

void MainWindow::showPane(Catalogue::Pane pane)
{
    if (pane != Catalogue::Pane::Placeholder)
        buildDetailPanes();
    else if (!affiliatePane)
        return; // the placeholder is all there is, and shows already
    const QFrame *shown = pane == Catalogue::Pane::Affiliate ? affiliatePane
                          : pane == Catalogue::Pane::Program ? programPane
                                                             : placeholderPane;
    for (QFrame *each : {placeholderPane, affiliatePane, programPane})
        each->setVisible(each == shown);
}

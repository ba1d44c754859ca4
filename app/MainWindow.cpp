#include "MainWindow.h"

#include "AddDialog.h"
#include "Binding.h"
#include "BoxMenu.h"
#include "Catalogue.h"
#include "CatalogueView.h"
#include "FindField.h"
#include "Guard.h"
#include "LinkOpener.h"
#include "Messages.h"
#include "WholeTextTip.h"
#include "WindowPlace.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

MainWindow::MainWindow(QWidget *parent) : QWidget(parent), m_catalogue(new Catalogue(*this, this))
{
    buildLayout();
    buildBoxActions();
    buildFindField();
    buildShortcuts();
    connectHandlers();
    guarded([this] { start(); });
}

MainWindow::~MainWindow()
{
    // The controls go before the catalogue whose tables and nodes they show.
    delete m_client;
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
    connect(findField, &FindField::found, this, guardedSlot([this] { showSelectedEntry(); }));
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
            guardedSlot([this] { showSelectedEntry(); }));
    for (QPushButton *remove : {deleteAffiliateButton, deleteProgramButton})
        connect(remove, &QPushButton::clicked, this,
                guardedSlot([this] { deleteSelectedEntry(); }));
    connect(removeSelectedAction, &QAction::triggered, this,
            guardedSlot([this] { deleteSelectedEntry(); }));
    connect(saveAffiliateButton, &QPushButton::clicked, this,
            guardedSlot([this] { saveAffiliate(); }));
    connect(saveProgramButton, &QPushButton::clicked, this, guardedSlot([this] { saveProgram(); }));
    connect(addAffiliateAction, &QAction::triggered, this,
            guardedSlot([this] { openAddAffiliate(); }));
    connect(addProgramAction, &QAction::triggered, this, guardedSlot([this] { openAddProgram(); }));
    // The passwords' key may come at any time, outside every handler.
    connect(m_catalogue, &Catalogue::passwordsFailed, this, &showApplicationError);
}

void MainWindow::setAddDialogs(AddDialog &addAffiliate, AddDialog &addProgram)
{
    m_addAffiliateDialog = &addAffiliate;
    m_addProgramDialog = &addProgram;
    for (AddDialog *dialog : {&addAffiliate, &addProgram}) {
        connect(dialog, &AddDialog::placeholderShown, this, [this](const QString &caption) {
            showPane(Pane::Placeholder);
            placeholderLabel->setText(caption);
        });
        connect(dialog, &AddDialog::placeholderCaptionSet, placeholderLabel, &QLabel::setText);
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        WindowPlace::remember(*this);
}

void MainWindow::start()
{
    try {
        if (m_catalogue->start() == Catalogue::Start::NoDataFile) {
            showError(QStringLiteral("Can't find data file, please re-install"));
            m_startupEnded = true;
        }
    } catch (...) {
        // What did load stays for reading only.
        affiliateBinding->refuseEdits(ReadOnlyMessage);
        programBinding->refuseEdits(ReadOnlyMessage);
        throw;
    }
}

void MainWindow::showSelectedEntry()
{
    m_catalogue->showEntry();
}

void MainWindow::saveAffiliate()
{
    m_catalogue->saveChanges(m_catalogue->affiliates());
}

void MainWindow::saveProgram()
{
    m_catalogue->saveChanges(m_catalogue->programs());
}

void MainWindow::openAddAffiliate()
{
    m_addAffiliateDialog->showModeless();
}

void MainWindow::openAddProgram()
{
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
    if (affiliatePane->isVisible())
        saveAffiliateButton->click();
    else if (programPane->isVisible())
        saveProgramButton->click();
}

void MainWindow::deleteSelectedEntry()
{
    if (m_catalogue->deleteSelected() == Catalogue::Deletion::HasSubItems)
        showError(QStringLiteral("You must delete the sub-items first"));
}

CatalogueNode *MainWindow::selected() const
{
    return tree->selected();
}

void MainWindow::select(CatalogueNode *node)
{
    tree->setSelected(node);
}

void MainWindow::expand(CatalogueNode *node)
{
    tree->expand(node);
}

void MainWindow::remove(CatalogueNode *node)
{
    tree->deleteNode(node);
}

void MainWindow::beginUpdate()
{
    tree->beginUpdate();
}

void MainWindow::endUpdate()
{
    tree->endUpdate();
}

void MainWindow::showPane(Pane pane)
{
    const QFrame *shown = pane == Pane::Affiliate ? affiliatePane
                          : pane == Pane::Program ? programPane
                                                  : placeholderPane;
    for (QFrame *each : {placeholderPane, affiliatePane, programPane})
        each->setVisible(each == shown);
}

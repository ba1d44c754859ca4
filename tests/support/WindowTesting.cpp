#include "WindowTesting.h"

#include "AddAffiliateDialog.h"
#include "AddProgramDialog.h"
#include "Catalogue.h"
#include "CatalogueModel.h"
#include "CatalogueTesting.h"
#include "CatalogueView.h"
#include "MainWindow.h"
#include "Paths.h"
#include "Table.h"

#include <QtTest>

WindowFixture::WindowFixture()
{
    setProgramFolderForTests(m_folder.path());
}

WindowFixture::~WindowFixture()
{
    closeWindows();
    setProgramFolderForTests({});
}

void WindowFixture::openWindows()
{
    m_mainWindow = std::make_unique<MainWindow>();
    m_addAffiliateDialog = std::make_unique<AddAffiliateDialog>(m_mainWindow->catalogue());
    m_addProgramDialog = std::make_unique<AddProgramDialog>(m_mainWindow->catalogue());
    m_mainWindow->setAddDialogs(*m_addAffiliateDialog, *m_addProgramDialog);
}

void WindowFixture::openExpanded()
{
    openWindows();
    QVERIFY(!m_mainWindow->startupEnded());
    m_mainWindow->tree->expandAll();
    m_mainWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(m_mainWindow.get()));
    // A key the credential store gives, or makes when it is absent, comes
    // from the event loop.
    QTRY_VERIFY(!m_mainWindow->catalogue().affiliates().codecPending());
    QCOMPARE(messages(), QStringList());
}

void WindowFixture::closeWindows()
{
    m_addProgramDialog.reset();
    m_addAffiliateDialog.reset();
    m_mainWindow.reset();
}

CatalogueNode *nodeCalled(const CatalogueView &tree, const QString &caption)
{
    return nodeCalled(tree.items(), caption);
}

QPoint centreOf(const CatalogueView &tree, const CatalogueNode *node)
{
    return tree.visualRect(tree.items().indexOf(node)).center();
}

void clickNode(CatalogueView &tree, const QString &caption, Qt::KeyboardModifiers modifiers)
{
    CatalogueNode *node = nodeCalled(tree, caption);
    QVERIFY2(node, qPrintable(caption));
    for (CatalogueNode *up = node->parent(); up; up = up->parent())
        tree.expand(up);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, modifiers, centreOf(tree, node));
}

#include "WindowTesting.h"

#include "AddAffiliateDialog.h"
#include "AddProgramDialog.h"
#include "CatalogueModel.h"
#include "CatalogueView.h"
#include "MainWindow.h"
#include "Messages.h"
#include "Paths.h"

#include <QtTest>

MessageRecorder::MessageRecorder()
{
    setMessageHook([this](MessageKind, const QString &title, const QString &text) {
        messages << title + QLatin1Char('|') + text;
    });
}

MessageRecorder::~MessageRecorder()
{
    setMessageHook({});
}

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
    m_form1 = std::make_unique<MainWindow>();
    Form1 = m_form1.get();
    m_form2 = std::make_unique<AddAffiliateDialog>();
    Form2 = m_form2.get();
    m_form3 = std::make_unique<AddProgramDialog>();
    Form3 = m_form3.get();
}

void WindowFixture::openExpanded()
{
    openWindows();
    QVERIFY(!Form1->startupEnded());
    Form1->tree->expandAll();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QCOMPARE(messages(), QStringList());
}

void WindowFixture::closeWindows()
{
    m_form3.reset();
    Form3 = nullptr;
    m_form2.reset();
    Form2 = nullptr;
    m_form1.reset();
    Form1 = nullptr;
}

CatalogueNode *nodeCalled(const CatalogueView &tree, const QString &caption)
{
    const CatalogueModel &nodes = tree.items();
    CatalogueNode *node = nodes.firstNode();
    while (node && node->caption() != caption)
        node = nodes.nextNode(node);
    return node;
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

#include "WindowTesting.h"

#include "Messages.h"
#include "Paths.h"
#include "TTreeNodes.h"
#include "TTreeView.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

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
    m_form1 = std::make_unique<TForm1>();
    Form1 = m_form1.get();
    m_form2 = std::make_unique<TForm2>();
    Form2 = m_form2.get();
    m_form3 = std::make_unique<TForm3>();
    Form3 = m_form3.get();
}

void WindowFixture::openExpanded()
{
    openWindows();
    QVERIFY(!Form1->startupEnded());
    Form1->TreeView1->expandAll();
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

TTreeNode *nodeCalled(const TTreeView &tree, const QString &caption)
{
    const TTreeNodes &nodes = tree.items();
    TTreeNode *node = nodes.firstNode();
    while (node && node->caption() != caption)
        node = nodes.nextNode(node);
    return node;
}

QPoint centreOf(const TTreeView &tree, const TTreeNode *node)
{
    return tree.visualRect(tree.items().indexOf(node)).center();
}

void clickNode(TTreeView &tree, const QString &caption, Qt::KeyboardModifiers modifiers)
{
    TTreeNode *node = nodeCalled(tree, caption);
    QVERIFY2(node, qPrintable(caption));
    for (TTreeNode *up = node->parent(); up; up = up->parent())
        tree.expand(up);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, modifiers, centreOf(tree, node));
}

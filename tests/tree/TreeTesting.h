#pragma once

#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <functional>
#include <vector>

// The message of the TreeError that run throws, or an empty string.
inline QString errorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const TreeError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Trees written as one line per node in absolute order: a dot per level, the
// caption, then optionally the kind and record number: "..PlanB [3 1]".
// The helpers walk children by position, apart from the model's own walks.
namespace TreeShape {

inline void collect(CatalogueNode *node, std::vector<CatalogueNode *> &out)
{
    out.push_back(node);
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), out);
}

inline std::vector<CatalogueNode *> preOrder(const CatalogueModel &nodes)
{
    std::vector<CatalogueNode *> out;
    for (int i = 0; i < nodes.topLevelCount(); ++i)
        collect(nodes.topLevel(i), out);
    return out;
}

inline QString line(const CatalogueNode *node, bool withIndexes)
{
    QString text = QString(node->level(), QLatin1Char('.')) + node->caption();
    if (withIndexes)
        text +=
            QStringLiteral(" [%1 %2]").arg(qToUnderlying(node->kind())).arg(node->recordNumber());
    return text;
}

// With kinds and record numbers.
inline QStringList of(const CatalogueModel &nodes)
{
    QStringList out;
    for (const CatalogueNode *node : preOrder(nodes))
        out << line(node, true);
    return out;
}

inline QStringList captionsOf(const CatalogueModel &nodes)
{
    QStringList out;
    for (const CatalogueNode *node : preOrder(nodes))
        out << line(node, false);
    return out;
}

// Adds the nodes these lines describe, through the model's own addChild.
inline void build(CatalogueModel &nodes, const QStringList &lines)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\.*)(.*?)(?: \\[(-?\\d+) (-?\\d+)\\])?$"));
    std::vector<CatalogueNode *> latest;
    for (const QString &text : lines) {
        const QRegularExpressionMatch m = form.match(text);
        const auto level = static_cast<size_t>(m.capturedLength(1));
        QVERIFY2(level <= latest.size(), qPrintable(text));
        latest.resize(level);
        CatalogueNode *node = nodes.addChild(level ? latest.back() : nullptr, m.captured(2));
        if (m.hasCaptured(3)) {
            nodes.setKind(node, static_cast<NodeKind>(m.captured(3).toInt()));
            nodes.setRecordNumber(node, m.captured(4).toInt());
        }
        latest.push_back(node);
    }
}

// Checks that every node's row and parent agree with where it sits.
inline void verifyLinks(const CatalogueModel &nodes)
{
    for (const CatalogueNode *node : preOrder(nodes)) {
        const CatalogueNode *at =
            node->parent() ? node->parent()->child(node->row()) : nodes.topLevel(node->row());
        QCOMPARE(at, node);
    }
}

} // namespace TreeShape

// A file's error message as the test compares it: whole on Linux; on Windows
// without the system's reason after the file's name, which Windows (and Wine)
// words in its own way ("Access denied." for a folder opened as a file), and
// with the path's separators as the test wrote them.
inline QString withSystemReason(const QString &message)
{
#ifdef Q_OS_WIN
    const QString plain = QDir::fromNativeSeparators(message);
    const qsizetype end = plain.indexOf(QStringLiteral("\". "));
    return end < 0 ? plain : plain.left(end + 3);
#else
    return message;
#endif
}

/*
 * Generates a catalogue tree of an exact node count: one root, affiliates under it, programs under
 * those. Nodes are built detached, swapped in together, then given their kinds and numbers.
 */
#include "Catalogue.h"

#include "TTreeNodes.h"

#include <memory>
#include <vector>

// The division rounds up, counting a last affiliate with few or no programs: at 3 programs each,
// 10 nodes give (9 + 3) / 4 = 3.
Catalogue::Catalogue(int nodeCount)
    : m_nodeCount(nodeCount),
      m_affiliateCount((nodeCount - 1 + ProgramsPerAffiliate) / (ProgramsPerAffiliate + 1))
{
}

QString Catalogue::affiliateName(int affiliate)
{
    return QStringLiteral("Affiliate %1").arg(affiliate, 7, 10, QLatin1Char('0'));
}

QString Catalogue::programName(int affiliate, int program)
{
    return QStringLiteral("Program %1.%2").arg(affiliate, 7, 10, QLatin1Char('0')).arg(program);
}

void Catalogue::fill(TTreeNodes &nodes) const
{
    std::vector<std::unique_ptr<TTreeNode>> top;
    TTreeNode *root = TTreeNodes::appendDetached(top, nullptr, RootCaption);
    int left = m_nodeCount - 1;
    for (int a = 1; left > 0; ++a, --left) {
        TTreeNode *affiliate = TTreeNodes::appendDetached(top, root, affiliateName(a));
        // left still counts the affiliate itself, so its programs stop at 1.
        for (int p = 1; p <= ProgramsPerAffiliate && left > 1; ++p, --left)
            TTreeNodes::appendDetached(top, affiliate, programName(a, p));
    }
    nodes.replaceAll(std::move(top));

    int affiliates = 0;
    int programs = 0;
    nodes.resetWhile([&] {
        nodes.setImageIndex(nodes.firstNode(), NodeKind::Root);
        for (TTreeNode *n = nodes.nextNode(nodes.firstNode()); n; n = nodes.nextNode(n)) {
            const bool affiliate = n->parent() == root;
            nodes.setImageIndex(n, affiliate ? NodeKind::Affiliate : NodeKind::Program);
            // Each kind is numbered from 1 in tree order.
            nodes.setStateIndex(n, affiliate ? ++affiliates : ++programs);
        }
    });
}

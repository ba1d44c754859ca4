#pragma once

#include <QString>

class TTreeNodes;

// A catalogue of a given size for the benchmarks: the root node, then
// affiliates with ten programs each (the last one may have fewer), names
// unique within each table, record numbers as if the rows had been added in
// tree order.
class Catalogue
{
public:
    static constexpr int ProgramsPerAffiliate = 10;

    explicit Catalogue(int nodeCount);

    int nodeCount() const { return m_nodeCount; }
    int affiliateCount() const { return m_affiliateCount; }
    int programCount() const { return m_nodeCount - 1 - m_affiliateCount; }
    static QString affiliateName(int affiliate);
    static QString programName(int affiliate, int program);

    // Replaces the nodes with this catalogue, kinds and record numbers set.
    void fill(TTreeNodes &nodes) const;

private:
    int m_nodeCount;
    int m_affiliateCount;
};

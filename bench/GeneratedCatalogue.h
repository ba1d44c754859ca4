#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A catalogue of a given size for the benchmarks: the root node, then
// affiliates with ten programs each (the last one may have fewer), names
// unique within each table, record numbers as if the rows had been added in
// tree order. Rows of both tables match the nodes one to one, in tree order.
//
// The file bytes are made here, apart from the program's own writer, so that
// they can check what the program writes.
class GeneratedCatalogue
{
public:
    static constexpr int ProgramsPerAffiliate = 10;

    // One node in absolute order.
    struct Node
    {
        int level;
        QString caption;
        int recordNumber;
    };

    explicit GeneratedCatalogue(int nodeCount);

    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    const std::vector<Node> &nodes() const { return m_nodes; }
    // The rows' names of each table, in browse order.
    const std::vector<QString> &affiliateNames() const { return m_affiliateNames; }
    const std::vector<QString> &programNames() const { return m_programNames; }

    const QByteArray &treeFileBytes() const { return m_treeFile; }
    const QByteArray &recordNumberFileBytes() const { return m_recordNumberFile; }

    // Fills a program folder (ending with a separator): a data file from the
    // schema with every row, written in one transaction, and both tree files.
    void writeProgramFolder(const QString &folder) const;

private:
    void add(int level, const QString &caption, int recordNumber);

    std::vector<Node> m_nodes;
    std::vector<QString> m_affiliateNames;
    std::vector<QString> m_programNames;
    QByteArray m_treeFile;
    QByteArray m_recordNumberFile;
};

#pragma once

#include "catalogue/ImportPlan.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <stdexcept>

// Another program folder's catalogue (a portable copy, a backup, another
// computer's folder) read as rows for an import into this one: each
// affiliate and program in its tree order with every column, as the
// program's own export would give them, so that the import's plan keeps its
// rules and its choice for a name already there. The folder is only read:
// its catalogue starts for reading, on connections that cannot write, also
// while another copy of the program has it open. It needs no window.
//
// Its passwords come along opened with its own key when that key is on this
// computer (beside a backup's files as keys/<identifier>.key, in the user's
// key folder, or in the credential store); the import seals them afresh with
// this catalogue's key. Without it they are left out and counted.
class OtherCatalogue
{
public:
    // Reads the catalogue in this folder. The credential store is waited for
    // at most storeWait (no user input is handled meanwhile); zero asks it
    // nothing. Throws MergeError when the folder holds no data file or its
    // catalogue cannot be read whole.
    OtherCatalogue(const QString &folder, std::chrono::milliseconds storeWait);

    // The entries, a "line" for each: its place in the tree order.
    const ImportRows &rows() const { return m_rows; }
    // The caption of the entry at that line, for what a skipped row says.
    QString captionAt(int line) const { return m_captions.value(line - 1); }
    // Its passwords that do not come along: no key for them here, or one
    // they do not open with.
    int passwordsLeftOut() const { return m_passwordsLeftOut; }
    // Where its key would have to be for them, for the user; empty when
    // none was left out.
    const QString &whereTheKeyWouldBe() const { return m_whereTheKeyWouldBe; }

private:
    void readEntries(const class Catalogue &other);

    ImportRows m_rows;
    QStringList m_captions;
    int m_passwordsLeftOut = 0;
    QString m_whereTheKeyWouldBe;
};

class MergeError : public std::runtime_error
{
public:
    explicit MergeError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

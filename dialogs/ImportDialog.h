#pragma once

#include "catalogue/ImportPlan.h"

#include <QDialog>

#include <memory>

class Catalogue;
class ImportFile;
class ClashChoice;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// What the user checks before an import: the file's first rows as a table,
// its delimiter, encoding and header row as found, each column's field, and
// what to do with a name the catalogue has already, with the counts that
// choice gives. Changes nothing itself: Ok leaves the plan to carry out.
class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    ImportDialog(ImportFile &file, const Catalogue &catalogue, QWidget *parent);
    ~ImportDialog() override;

    // The plan for the choices made; null while the file as read gives none.
    const ImportPlan *plan() const { return m_plan.get(); }

private:
    void buildFileControls();
    // Reads the file again after a change of the delimiter or the encoding;
    // one it cannot be read with is said, and the choice goes back.
    void reread(const std::function<void()> &change);
    void showFile();
    void showPlan();

    ImportFile &m_file;
    const Catalogue &m_catalogue;
    std::unique_ptr<ImportPlan> m_plan;
    QComboBox *m_delimiterBox;
    QComboBox *m_encodingBox;
    QCheckBox *m_headerBox;
    QTableWidget *m_preview;
    ClashChoice *m_clash;
    QLabel *m_counts;
    QPushButton *m_okButton;
};

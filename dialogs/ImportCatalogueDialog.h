#pragma once

#include "catalogue/ImportPlan.h"

#include <QDialog>

#include <memory>

class Catalogue;
class ClashChoice;
class OtherCatalogue;
class QLabel;
class QPushButton;

// What the user checks before another program folder's catalogue is
// imported: the folder, what to do with a name this catalogue has already,
// and the counts that choice gives. Changes nothing itself: Ok leaves the
// plan to carry out.
class ImportCatalogueDialog : public QDialog
{
    Q_OBJECT
public:
    ImportCatalogueDialog(const QString &folder, const OtherCatalogue &other,
                          const Catalogue &catalogue, QWidget *parent);
    ~ImportCatalogueDialog() override;

    const ImportPlan &plan() const { return *m_plan; }
    // The other catalogue's passwords left out, with where their key would
    // have to be, after the plan's counts: in the dialog and in the closing
    // message. Empty when none is.
    static QString passwordsLeftOut(const OtherCatalogue &other);

private:
    void showPlan();

    const OtherCatalogue &m_other;
    const Catalogue &m_catalogue;
    std::unique_ptr<ImportPlan> m_plan;
    ClashChoice *m_clash;
    QLabel *m_counts;
    QPushButton *m_okButton;
};

#pragma once

#include "catalogue/ImportPlan.h"

#include <QWidget>

class QButtonGroup;

// What an import does with a name the catalogue has already, one choice for
// every such name: skip the entry, keep both ("Name (2)"), or fill in the
// existing entry's empty fields. Skipping is chosen at first.
class ClashChoice : public QWidget
{
    Q_OBJECT
public:
    explicit ClashChoice(QWidget *parent);

    NameClash clash() const;

signals:
    // The user chose another.
    void changed();

private:
    QButtonGroup *m_group;
};

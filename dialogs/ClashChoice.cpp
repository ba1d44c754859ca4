/*
 * Shows one radio button for each way to treat a name already taken, and keeps the choice nowhere
 * but in the button group. The enum value serves as the button's id, so reading the choice is a
 * cast back.
 */
#include "dialogs/ClashChoice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <utility>

ClashChoice::ClashChoice(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("A name the catalogue has already:"), this));
    const std::pair<NameClash, const char *> choices[] = {{NameClash::Skip, "skipButton"},
                                                          {NameClash::KeepBoth, "keepBothButton"},
                                                          {NameClash::FillIn, "fillInButton"}};
    // Matched to the choices above by index: both arrays must keep the same order and length.
    const QString captions[] = {QStringLiteral("Skip the row"), QStringLiteral("Keep both"),
                                QStringLiteral("Fill in its empty fields")};
    for (std::size_t i = 0; i < std::size(choices); ++i) {
        auto *button = new QRadioButton(captions[i], this);
        button->setObjectName(QLatin1String(choices[i].second));
        m_group->addButton(button, static_cast<int>(choices[i].first));
        row->addWidget(button);
    }
    row->addStretch();
    // One button must be checked from the start: with none, checkedId() gives -1, which clash()
    // would cast to a NameClash.
    m_group->button(static_cast<int>(NameClash::Skip))->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &ClashChoice::changed);
}

NameClash ClashChoice::clash() const
{
    return static_cast<NameClash>(m_group->checkedId());
}

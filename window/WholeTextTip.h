#pragma once

class QLineEdit;

// A single-line box whose text is longer than the box shows the whole text
// in its tooltip, disabled or not; a text that shows whole has no tooltip.
// A tooltip the box is given of its own shows instead. Never for a box that
// holds a secret: the tooltip shows the text as it is.
namespace WholeTextTip {

void attach(QLineEdit *box);

// Whether the box shows only part of its text, its start or its end cut off.
bool isCut(QLineEdit &box);

} // namespace WholeTextTip

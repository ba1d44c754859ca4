#pragma once

#include <QColor>

#include <initializer_list>

// Colours that stay apart from what surrounds them in any palette, light or
// dark, by the contrast ratio of the web's accessibility guidelines (WCAG
// 2): 1 for the same luminance to 21 for black on white.
namespace Contrast {

// What a line, a frame or a tint needs against its surroundings, and what
// text needs against its background.
constexpr double Lines = 3.0;
constexpr double Text = 4.5;

double luminance(const QColor &colour);
double ratio(const QColor &a, const QColor &b);

// The colour itself when it stands at least `minimum` apart from each of
// `around`; else moved towards white or towards black, whichever gets there
// with less change, just as far as it needs; pure white or black when
// neither gets there.
QColor apart(const QColor &colour, std::initializer_list<QColor> around, double minimum);

// The text colour for this background: the first of `preferred` that is
// readable on it, with room for the smoothing of small glyphs, else black or
// white, whichever stands further apart.
QColor readableOn(const QColor &background, std::initializer_list<QColor> preferred);

// A colour with some transparency as it shows over the background: opaque.
QColor over(const QColor &colour, const QColor &background);

// The text colour itself where it is readable on the background, with room
// for the smoothing of small glyphs; else moved as apart() moves a colour.
QColor readableAs(const QColor &text, const QColor &background);

// A tint (a selection, a mark) apart from what surrounds it, with its text:
// the tint moved further, where it can be while still apart, so that the
// preferred text colour reads on it, else black, else white text; else the
// tint as apart() gives it, with the text readableOn() gives.
struct TintedText
{
    QColor tint;
    QColor text;
};
TintedText tintWithText(const QColor &tint, const QColor &around, const QColor &preferredText);

} // namespace Contrast

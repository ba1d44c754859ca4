#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// The contrast of drawn colours, measured apart from the program's own
// Contrast helper: the web's accessibility formula (WCAG 2), 1 to 21, where
// readable text needs 4.5 and a line or a frame 3.
inline double luminance(const QColor &c)
{
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

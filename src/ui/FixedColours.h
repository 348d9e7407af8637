// The colours the window sets itself rather than taking from the colour scheme. Each text
// colour comes with the background it is drawn on, so that it reads in light and in dark
// schemes alike.
#pragma once

#include <QColor>
#include <QPalette>

// The result area: dark text on the light inactive-caption blue, whatever the scheme.
QColor ResultBackground();
QColor ResultText();

// The result area's heading on the window's background: black where black reads on it, the
// scheme's own text colour on a dark one (a light patch of its own would glare there).
QColor ResultHeadingTextOn(const QPalette& scheme);

// The colour of a warning drawn on the given background: a dark red on a light one, a
// light red on a dark one.
QColor WarningColourOn(const QColor& background);

// WCAG 2's contrast ratio of two colours, from 1 to 21; 4.5 makes small text readable.
double ContrastRatio(const QColor& a, const QColor& b);

// A dark colour scheme as desktops set it (light text on dark windows and boxes), for the
// pictures of the window and its tests.
QPalette ExampleDarkPalette();

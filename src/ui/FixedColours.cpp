#include "FixedColours.h"

#include <algorithm>
#include <cmath>

namespace {

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& colour) {
  const auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double lighter = std::max(Luminance(a), Luminance(b));
  const double darker = std::min(Luminance(a), Luminance(b));
  return (lighter + 0.05) / (darker + 0.05);
}

QColor ResultBackground() { return {0xD7, 0xE4, 0xF2}; }

QColor ResultText() { return Qt::black; }

QColor ResultHeadingTextOn(const QPalette& scheme) {
  constexpr double kReadable = 4.5;
  const QColor black(Qt::black);
  return ContrastRatio(black, scheme.color(QPalette::Window)) >= kReadable ? black
                                                                           : scheme.color(QPalette::WindowText);
}

QColor WarningColourOn(const QColor& background) {
  const QColor onLight(0xB0, 0x3A, 0x2E);
  const QColor onDark(0xFF, 0x8A, 0x80);
  return ContrastRatio(onLight, background) >= ContrastRatio(onDark, background) ? onLight : onDark;
}

QPalette ExampleDarkPalette() {
  QPalette dark;
  const QColor window(0x2B, 0x2B, 0x2B);
  const QColor base(0x1E, 0x1E, 0x1E);
  const QColor text(0xF0, 0xF0, 0xF0);
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    dark.setColor(group, QPalette::Window, window);
    dark.setColor(group, QPalette::Button, window);
    dark.setColor(group, QPalette::Base, base);
    dark.setColor(group, QPalette::AlternateBase, window);
    dark.setColor(group, QPalette::WindowText, text);
    dark.setColor(group, QPalette::ButtonText, text);
    dark.setColor(group, QPalette::Text, text);
    dark.setColor(group, QPalette::ToolTipBase, base);
    dark.setColor(group, QPalette::ToolTipText, text);
    dark.setColor(group, QPalette::Highlight, QColor(0x3D, 0x6F, 0xB0));
    dark.setColor(group, QPalette::HighlightedText, text);
  }
  // A control that is off reads dimmer, as desktops' dark schemes draw it.
  const QColor off(0x80, 0x80, 0x80);
  for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    dark.setColor(QPalette::Disabled, role, off);
  }
  return dark;
}

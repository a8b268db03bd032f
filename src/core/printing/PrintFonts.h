#pragma once

// The fonts of the printed documents: "Arial" is Liberation Sans (the same metrics),
// "Wingdings" the compatible symbol font that is registered by hand. One setup for
// measuring and drawing, without hinting or kerning, so widths scale with the zoom.

#include <QFont>
#include <QString>

namespace PrintFonts {
// Registers the symbol font once (needs a GUI application).
void ensureRegistered();
QFont font(const QString &name, double points, bool bold);
} // namespace PrintFonts

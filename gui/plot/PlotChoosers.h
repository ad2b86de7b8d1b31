// PlotChoosers.h — the colour and font choices of the property pages. The program asks through the
// standard dialogs; tests put their answer in place of the dialog.
#pragma once
#include <QColor>
#include <QFont>
#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

namespace zoral::plot {

namespace plotchooser {

// An invalid colour when the user cancelled.
std::function<QColor(const QColor& start, QWidget* parent)>& color();
// False when the user cancelled; font then stays as it was.
std::function<bool(QFont& font, QWidget* parent)>& font();

}  // namespace plotchooser

namespace plotchooser {
// A label used as colour swatch: the colour's name on the colour.
void showSwatch(QLabel* swatch, const QColor& color);
// A field that shows a text in the text's own font (a title, an axis title, larger than the
// page's): at least as wide as the text, up to two thirds of the screen, so that the page around
// it widens to hold it.
void showTextWhole(QLineEdit* field);
}  // namespace plotchooser

}  // namespace zoral::plot

// PlotChoosers.h — the colour and font choices of the property pages. The program asks through the
// standard dialogs; tests put their answer in place of the dialog.
#pragma once
#include <QColor>
#include <QFont>
#include <functional>

class QWidget;

namespace plotchooser {

// An invalid colour when the user cancelled.
std::function<QColor(const QColor& start, QWidget* parent)>& color();
// False when the user cancelled; font then stays as it was.
std::function<bool(QFont& font, QWidget* parent)>& font();

}  // namespace plotchooser

class QLabel;
namespace plotchooser {
// A label used as colour swatch: the colour's name on the colour.
void showSwatch(QLabel* swatch, const QColor& color);
}  // namespace plotchooser

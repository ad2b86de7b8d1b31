// PlotChoosers.cpp — the standard colour and font dialogs behind the property pages.
#include "PlotChoosers.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

namespace zoral::plot {

namespace plotchooser {

// Colour and font questions go through two replaceable functions, each kept in a static local and
// handed out by reference, so assigning to the result changes what later callers run until it is
// assigned again. The two display helpers work only on the label or field they are given.
std::function<QColor(const QColor&, QWidget*)>& color()
{
    static std::function<QColor(const QColor&, QWidget*)> chooser = [](const QColor& start, QWidget* parent) {
        return QColorDialog::getColor(start, parent);
    };
    return chooser;
}

std::function<bool(QFont&, QWidget*)>& font()
{
    static std::function<bool(QFont&, QWidget*)> chooser = [](QFont& f, QWidget* parent) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, f, parent);
        if (ok)
            f = chosen;
        return ok;
    };
    return chooser;
}

void showSwatch(QLabel* swatch, const QColor& c)
{
    swatch->setText(c.name());
    swatch->setPalette(QPalette(c));
    swatch->setAutoFillBackground(true);
}

void showTextWhole(QLineEdit* field)
{
    const QFontMetrics metrics(field->font());
    // Two average characters and 8 pixels are added as room: a text 300 wide with characters of 10
    // asks for 328.
    const int wanted = metrics.horizontalAdvance(field->text()) + 2 * metrics.averageCharWidth() + 8;
    const QScreen* screen = field->screen() ? field->screen() : QGuiApplication::primaryScreen();
    // On a screen 1920 wide the minimum stops at 1280.
    const int most = screen ? screen->availableGeometry().width() * 2 / 3 : 800;
    field->setMinimumWidth(std::min(wanted, most));
}

}  // namespace plotchooser

}  // namespace zoral::plot

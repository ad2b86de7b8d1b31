// PlotChoosers.cpp — the standard colour and font dialogs behind the property pages.
#include "PlotChoosers.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>

namespace zoral::plot {

namespace plotchooser {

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

}  // namespace plotchooser

}  // namespace zoral::plot

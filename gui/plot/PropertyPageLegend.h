// PropertyPageLegend.h — the legend page (where the legend sits and how much room it takes) and the
// title page (plot title text and font) of a plot window, with their undo commands.
#pragma once
#include <QDialog>
#include <QFont>

#include "PlotCommands.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace zoral::plot {

class PropertyPageLegend : public QDialog {
    Q_OBJECT
public:
    explicit PropertyPageLegend(PlotWidget* window);

public slots:
    void ButtonClicked_Ok();
    void ButtonClicked_Cancel();

private:
    void loadPosition();
    PlotWidget* m_window;
    QComboBox* m_position;
    QDoubleSpinBox* m_ratio;
};

class CommandLegendProperties : public PlotCommand {
public:
    CommandLegendProperties(PlotWidget* window, int position, double ratio);
    void redo() override;
    void undo() override;

private:
    int m_beforePosition = 1;
    double m_beforeRatio = 0.0;
    int m_afterPosition;
    double m_afterRatio;
};

class PropertyPageTitle : public QDialog {
    Q_OBJECT
public:
    explicit PropertyPageTitle(PlotWidget* window);

public slots:
    void ButtonClicked_Ok();
    void ButtonClicked_Cancel();
    void TitleFont_Clicked();
    void TitleLabel_Changed(const QString& text);

private:
    // At least as wide as the row of label, title field and button needs.
    void fitWidth();
    PlotWidget* m_window;
    QFont m_font;
    QString m_text;
    QLineEdit* m_title;
};

class CommandTitleProperties : public PlotCommand {
public:
    CommandTitleProperties(PlotWidget* window, const QString& text, const QFont& font);
    void redo() override;
    void undo() override;

private:
    QFont m_beforeFont;
    QString m_beforeText;
    QFont m_afterFont;
    QString m_afterText;
};

}  // namespace zoral::plot

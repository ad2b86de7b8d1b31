// PropertyPageCurve.h — the dialog that edits the look of one or several curves of a plot window,
// and the undo command that applies it. For several curves only what the user touched changes.
#pragma once
#include <qwt_symbol.h>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QPen>
#include <QPointer>
#include <QUndoCommand>
#include <memory>
#include <optional>

#include "PlotCommands.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace zoral::plot {

class PlotCurve;
class PlotHandler;
class PlotWidget;

class PropertyPageCurve : public QDialog {
    Q_OBJECT
public:
    PropertyPageCurve(PlotWidget* window, const QList<PlotCurve*>& curves);

    enum Mark { FontMark, ColorMark, WidthMark, StyleMark, InvertedMark, SymbolTypeMark, SymbolSizeMark, MarkCount };
    bool marked(Mark m) const { return m_marks[m]; }

public slots:
    void ButtonClicked_Ok();
    void ButtonClicked_Cancel();
    void CurveFont_Clicked();
    void CurveColor_Clicked();
    void CurveTitle_Changed(const QString& text);
    void CurveWidth_Changed(double width);
    void CurveStyle_Changed(int index);
    void CurveInverted_Changed(int state);
    void CurveSymbol_ChangedType(int index);
    void CurveSymbol_ChangedSize(int size);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildForm();
    void loadFromCurves();
    void showFont();

    PlotWidget* m_window;
    QList<PlotCurve*> m_curves;
    bool m_marks[MarkCount] = {};
    QFont m_font;
    QColor m_color;
    QString m_titleText;

    QLabel* m_labelTitle = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_swatch = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QComboBox* m_style = nullptr;
    QCheckBox* m_inverted = nullptr;
    QComboBox* m_symbolType = nullptr;
    QSpinBox* m_symbolSize = nullptr;
};

// The values a curve takes from the page, one entry per curve.
struct CurveLook {
    QFont titleFont;
    QPen pen;
    int style = 1;  // stored numbering: 0 "No Curve" ... 4 "Dots"
    bool inverted = false;
    std::shared_ptr<QwtSymbol> symbol;  // never null
};

class CommandCurveProperties : public PlotCommand {
public:
    CommandCurveProperties(PlotWidget* window, const QList<PlotCurve*>& curves, const QList<CurveLook>& after,
                           const std::optional<QString>& afterTitle);
    void redo() override;
    void undo() override;
    bool curvesGone() const override { return allGone(m_curves); }

    static CurveLook lookOf(const PlotCurve& curve);
    static void apply(PlotCurve& curve, const CurveLook& look);

private:
    QList<CurveRef> m_curves;  // a curve gone since (its file calculated again) is passed over
    QList<CurveLook> m_before, m_after;
    QString m_beforeTitle;
    std::optional<QString> m_afterTitle;
};

}  // namespace zoral::plot

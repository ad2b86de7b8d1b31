// View3DDialog.h — the modeless window of the 3D horn view ("HornView3D"): segments, render mode,
// slice angles, bitmap size and export, and how to use the mouse.
#pragma once
#include "View3D.h"

#include <QDialog>

class QRadioButton;
class QSpinBox;

namespace zoral::app {

class View3DDialog : public QDialog {
    Q_OBJECT
public:
    explicit View3DDialog(QWidget* parent = nullptr);
    void setObject(const geometry::TObjectPtr& root) { m_view->setObject(root); }
    views::View3D* view() const { return m_view; }

public slots:
    void renderModeToggled();
    void zoomAll() { m_view->zoomAll(); }
    // Asks for a file and saves the view at the size of the two boxes; false when nothing was written.
    bool exportBitmap();
    void calculateExportWidth();
    void calculateExportHeight();
    void viewerResized();

private:
    views::View3D* m_view;
    QRadioButton *m_solid, *m_wire, *m_solidWire;
    QSpinBox *m_width, *m_height;
};

}  // namespace zoral::app

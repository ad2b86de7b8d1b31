// CadExport.h — the CAD export dialog: format (IGES, STEP, STEP 2D) and tolerance. The tolerance
// field takes what the value it is given takes (its limits); OK with an entry the field refused
// keeps the dialog open, a label saying why. With a file chooser, OK asks it for the file; Cancel
// there goes back to the dialog with its values.
#pragma once
#include "KavroValues.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
namespace zoral::widgets {
class FieldGuard;
class RefusalLine;
class TUnitLineEdit;
}  // namespace zoral::widgets

namespace zoral::app {

class CadExport : public QDialog {
    Q_OBJECT
public:
    CadExport(const kavro::Unit& tolerance, QWidget* parent = nullptr);
    kavro::Unit tolerance();
    int format() const;  // 0 IGES, 1 STEP, 2 STEP 2D
    // Asked at OK for the file of the format chosen; an empty name (cancelled) keeps the dialog open.
    void setFileChooser(std::function<QString(int format)> chooser) { m_chooser = std::move(chooser); }
    // The file chosen at OK; empty without a chooser.
    QString fileName() const { return m_file; }
    // Says why the last entry of the tolerance was not taken; hidden while it was taken.
    widgets::RefusalLine* refusalLabel() const { return m_refusal; }
    QComboBox* comboBox;
    widgets::TUnitLineEdit* tUnitLineEdit;

public slots:
    void accept() override;

private:
    void showRefusal(const QString& text);
    widgets::RefusalLine* m_refusal;
    widgets::FieldGuard* m_guard;
    std::function<QString(int)> m_chooser;
    QString m_file;
};

struct CadFormat {
    QString suffix, command;  // empty for an unknown format
};
CadFormat cadFormat(int format);
// "command object <section> <word> (output_file_name: "<file>", tolerance: <value unit> )".
QString cadExportCommand(const QString& section, const QString& word, const QString& file,
                         const kavro::Unit& tolerance);

}  // namespace zoral::app

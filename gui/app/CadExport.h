// CadExport.h — the CAD export dialog: format (IGES, STEP, STEP 2D) and tolerance.
#pragma once
#include "KavroValues.h"

#include <QDialog>

class QComboBox;
namespace zoral::widgets {
class TUnitLineEdit;
}  // namespace zoral::widgets

namespace zoral::app {

class CadExport : public QDialog {
    Q_OBJECT
public:
    CadExport(const kavro::Unit& tolerance, QWidget* parent = nullptr);
    kavro::Unit tolerance();
    int format() const;  // 0 IGES, 1 STEP, 2 STEP 2D
    QComboBox* comboBox;
    widgets::TUnitLineEdit* tUnitLineEdit;
};

struct CadFormat {
    QString suffix, command;  // empty for an unknown format
};
CadFormat cadFormat(int format);
// "command object <section> <word> (output_file_name: "<file>", tolerance: <value unit> )".
QString cadExportCommand(const QString& section, const QString& word, const QString& file,
                         const kavro::Unit& tolerance);

}  // namespace zoral::app

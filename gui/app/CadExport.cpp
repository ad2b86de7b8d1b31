// CadExport.cpp — the dialog and the export command text.
#include "CadExport.h"

#include "ValueLineEdits.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

using namespace zoral::values;
using namespace zoral::widgets;

namespace zoral::app {

CadExport::CadExport(const kavro::Unit& tolerance, QWidget* parent) : QDialog(parent)
{
    setObjectName("CadExportDialog");
    resize(375, 118);
    setWindowTitle(tr("CAD Export"));
    auto* grid = new QGridLayout(this);
    comboBox = new QComboBox(this);
    comboBox->setObjectName("comboBox");
    comboBox->addItem(tr("IGES"), 0);
    comboBox->addItem(tr("STEP"), 1);
    comboBox->addItem(tr("STEP 2D"), 2);
    tUnitLineEdit = new TUnitLineEdit(this);
    tUnitLineEdit->setObjectName("tUnitLineEdit");
    tUnitLineEdit->setUnit(tolerance);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    grid->addWidget(new QLabel(tr("CAD format"), this), 0, 0);
    grid->addWidget(comboBox, 0, 1);
    grid->addWidget(new QLabel(tr("Tolerance"), this), 1, 0);
    grid->addWidget(tUnitLineEdit, 1, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

kavro::Unit CadExport::tolerance() { return tUnitLineEdit->unit(); }
int CadExport::format() const { return comboBox->currentData().toInt(); }

CadFormat cadFormat(int format)
{
    switch (format) {
    case 0:
        return {"igs", "export_iges"};
    case 1:
        return {"stp", "export_step"};
    case 2:
        return {"stp", "export_step_2d"};
    default:
        return {};
    }
}

QString cadExportCommand(const QString& section, const QString& word, const QString& file, const kavro::Unit& tolerance)
{
    return "command object " + section + " " + word + " (output_file_name: \"" + file +
           "\", tolerance: " + tolerance.toExchangeString() + " )";
}

}  // namespace zoral::app

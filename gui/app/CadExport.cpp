// CadExport.cpp — the dialog and the export command text.
#include "CadExport.h"

#include "FieldGuard.h"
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
    m_refusal = new widgets::RefusalLine(this);
    grid->addWidget(new QLabel(tr("CAD format"), this), 0, 0);
    grid->addWidget(comboBox, 0, 1);
    grid->addWidget(new QLabel(tr("Tolerance"), this), 1, 0);
    grid->addWidget(tUnitLineEdit, 1, 1);
    // The refusal comes below the buttons, and the room the dialog gains goes below it: a refusal
    // that comes or goes as the pointer is pressed on OK moves no button from under the pointer,
    // so that the press's release still clicks it.
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->addWidget(m_refusal, 3, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);
    m_guard = new FieldGuard(tUnitLineEdit, tr("Tolerance"));
    connect(m_guard, &FieldGuard::refused, this, &CadExport::showRefusal);
    connect(m_guard, &FieldGuard::taken, this, [this] { showRefusal({}); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CadExport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CadExport::showRefusal(const QString& text)
{
    m_refusal->tell(text);
    if (text.isEmpty())
        return;
    // Every line of the refusal shows: the dialog grows downwards to its last one.
    layout()->activate();
    const int need =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : layout()->totalSizeHint().height();
    if (height() < need)
        resize(width(), need);
}

void CadExport::accept()
{
    // An entry typed but not finished is checked as a finished one; one refused as OK was pressed
    // is read before the export goes on.
    const bool refused = !m_guard->confirm();
    if (m_guard->takePendingRefusal() || refused)
        return;
    // A format without a suffix goes on without a file: the export tells of it.
    if (m_chooser && !cadFormat(format()).suffix.isEmpty()) {
        // Cancel in the chooser goes back to the dialog with its values, so that another file can
        // be chosen or the export cancelled as a whole.
        const QString file = m_chooser(format());
        if (file.isEmpty())
            return;
        m_file = file;
    }
    QDialog::accept();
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

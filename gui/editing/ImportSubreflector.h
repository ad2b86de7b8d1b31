// ImportSubreflector.h — the dialog that makes a subreflector from a tabulated surface file: the
// file, the length unit of its data and an axial offset.
#pragma once
#include "EditingProject.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace zoral::geometry {
class HornModuleSubreflector;
}  // namespace zoral::geometry
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;
class QToolButton;

namespace zoral::editing {

class ImportSubreflector : public QDialog {
    Q_OBJECT
public:
    // (parent, caption, start folder, filter) -> the chosen path, empty when cancelled.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    // The chooser defaults to the platform's open-file dialog.
    explicit ImportSubreflector(QWidget* parent = nullptr, FileChooser chooser = {});

    // The module over a new tabulated reflector object named after the horn's object with
    // "_reflector" appended: the chosen file, both units the chosen unit, the offset in that unit,
    // 5 mm thick, its outline fetched. Null without a horn. TError from the link passes.
    std::shared_ptr<geometry::HornModuleSubreflector> createSubreflector(const EditingProjectPtr& project);

    // The subreflector file chooser: surface files, starting in the folder of "MainWindow/CurrentPath"
    // (the home folder by default). The platform's dialog when chooser is empty.
    static QString chooseSurfaceFile(QWidget* parent, const FileChooser& chooser = {});

    QLineEdit* fileNameEdit() const { return m_fileName; }
    QComboBox* unitBox() const { return m_unit; }
    QDoubleSpinBox* offsetBox() const { return m_offset; }

public slots:
    void selectFile();

private:
    FileChooser m_chooser;
    QLineEdit* m_fileName;
    QToolButton* m_open;
    QCheckBox* m_link;
    QComboBox* m_unit;
    QDoubleSpinBox* m_offset;
    QDialogButtonBox* m_buttons;
};

}  // namespace zoral::editing

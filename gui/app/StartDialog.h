// StartDialog.h — the welcome window: horn wizard, design by hand, open a project, or reopen a
// recent one. It only reports the choice; the main window acts on it.
#pragma once
#include <QDialog>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QToolButton;

namespace zoral::app {

class StartDialog : public QDialog {
    Q_OBJECT
public:
    enum Choice { Wizard = 0, OpenProject = 1, Recent = 2 };
    explicit StartDialog(QWidget* parent = nullptr);
    ~StartDialog() override;
    int choice = Wizard;  // how an accepted dialog was left
    QString selectedFile() const { return m_selectedFile; }
    QMenu* recentMenu() const { return m_recentMenu; }

    QToolButton *toolButtonWizard, *toolButtonManually, *toolButtonOpen, *toolButtonRecent;
    QPushButton* pushButton_3;
    QCheckBox* checkBox_show;

public slots:
    void startWizard();
    void openProject();
    void recentSelected(QAction* action);
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void storeShowOnStartup();
    QString m_selectedFile;
    QMenu* m_recentMenu;
};

}  // namespace zoral::app

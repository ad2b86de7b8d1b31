// CommentViewer.h — "View and edit analysis comments": every run's comment together as formatted
// text, or one run's comment to edit; saving makes all edits one undo step on the project's stack.
#pragma once
#include <QDialog>

class QAbstractButton;
class QComboBox;
class QDialogButtonBox;
class QTextBrowser;

namespace zoral::analysis {

class AnalysisManager;

class CommentViewer : public QDialog {
    Q_OBJECT
public:
    explicit CommentViewer(QWidget* parent = nullptr);

    // Refills the list from the tree's runs and shows the dialog; an empty run name shows all.
    void showForRun(AnalysisManager* tree, const QString& run);
    QComboBox* runList() const { return m_runs; }
    QTextBrowser* browser() const { return m_browser; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }

public slots:
    void accepted();
    void buttonPressed(QAbstractButton* button);
    void analysisSelectedChanged(int index);
    void textHasChanged();

private:
    AnalysisManager* m_tree = nullptr;
    QComboBox* m_runs;
    QTextBrowser* m_browser;
    QDialogButtonBox* m_buttons;
};

}  // namespace zoral::analysis

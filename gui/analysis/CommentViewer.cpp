// CommentViewer.cpp — the comment dialog and the undo step of its edits.
#include "CommentViewer.h"

#include "AnalysisManager.h"
#include "AnalysisSetupCommands.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QUndoStack>
#include <QVBoxLayout>

namespace zoral::analysis {

// Shows the comments of a project's runs in one dialog and lets them be edited one at a time. The
// run list doubles as the working copy: each run's entry carries its comment as item data, and
// every edit is written back there at once. Entry 0 stands for all runs together and is read-only,
// so run entries start at index 1. The project is not touched until Save, which hands the whole
// list to the undo stack as one command; Cancel drops the working copy.
CommentViewer::CommentViewer(QWidget* parent) : QDialog(parent)
{
    setObjectName("CommentViewerClass");
    setWindowTitle(tr("View and edit analysis comments"));
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(":/icons/Resources/comments-notes.png"));
    resize(355, 358);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("vboxLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    m_runs = new QComboBox(this);
    m_runs->setObjectName("comboBox_Analyses");
    m_runs->setToolTip(tr("Select the comment to view or edit"));
    m_runs->setWhatsThis(tr("Selection of comments to view or edit."));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("textBrowser_Comment");
    m_browser->setToolTip(tr("View or edit the comment."));
    m_browser->setWhatsThis(tr("The viewing and editing field for comments."));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBox");
    m_buttons->setToolTip(tr("Save or discard changes"));
    m_buttons->setWhatsThis(tr("Standard dialog buttons."));
    layout->addWidget(m_runs);
    layout->addWidget(m_browser);
    layout->addWidget(m_buttons);
    connect(m_runs, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CommentViewer::analysisSelectedChanged);
    connect(m_browser, &QTextBrowser::textChanged, this, &CommentViewer::textHasChanged);
    connect(m_buttons, &QDialogButtonBox::clicked, this, &CommentViewer::buttonPressed);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CommentViewer::accepted);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CommentViewer::showForRun(AnalysisManager* tree, const QString& run)
{
    if (!tree)
        return;
    m_tree = tree;
    {
        // Clearing and the first insert both move the current index. Unblocked, that would run
        // analysisSelectedChanged on a half-filled list.
        const QSignalBlocker block(m_runs);
        m_runs->clear();
        m_runs->addItem(QIcon(":/icons/Resources/comments-all.png"), tr("[All]"), QString());
        for (const QString& name : tree->setup()->analysisAndOptimisationNames())
            m_runs->addItem(QIcon(":/icons/Resources/comments-edit.png"), name, tree->setup()->comment(name));
    }
    if (run.isEmpty()) {
        m_runs->setCurrentIndex(0);
        // The first insert already made 0 the current index, so setCurrentIndex emits nothing here
        // and the page has to be filled by a direct call.
        analysisSelectedChanged(0);
    } else {
        // A run that is not in the list gives -1: the selection is then empty, the browser is
        // blank and textHasChanged stores nothing.
        const int index = m_runs->findText(run, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_runs->setCurrentIndex(index);
        analysisSelectedChanged(index);
    }
    show();
}

void CommentViewer::analysisSelectedChanged(int index)
{
    // Filling the browser emits textChanged as typing does; the block keeps textHasChanged for the
    // user's own edits.
    const QSignalBlocker block(m_browser);
    if (index != 0) {
        m_browser->setReadOnly(false);
        // As plain text: a comment holding "<" stays as typed through an edit.
        m_browser->setPlainText(index > 0 ? m_runs->itemData(index).toString() : QString());
        return;
    }
    m_browser->setReadOnly(true);
    QString html = "<html>";
    // Escaping comes before the newline replacement, or the inserted line breaks would be escaped
    // too and appear as text.
    for (int i = 1; i < m_runs->count(); ++i)
        // Comments are the user's own text: markup in them is shown, not obeyed.
        html += "<b>" + m_runs->itemText(i).toHtmlEscaped() + ":</b><p>" +
                m_runs->itemData(i).toString().toHtmlEscaped().replace("\n", "<br>") + "</p>";
    m_browser->setText(html + "</html>");
}

void CommentViewer::textHasChanged()
{
    const int index = m_runs->currentIndex();
    // Storing on each change keeps an edit when the user moves to another run and back.
    if (index > 0)
        m_runs->setItemData(index, m_browser->toPlainText());
}

void CommentViewer::accepted()
{
    if (m_tree) {
        QList<QPair<QString, QString>> comments;
        for (int i = 1; i < m_runs->count(); ++i)
            comments.append({m_runs->itemText(i), m_runs->itemData(i).toString()});
        // The stack takes ownership of the command and runs its redo during the push. The list
        // holds every run's comment, edited or not.
        if (QUndoStack* stack = m_tree->undoStack())
            stack->push(new CommandChangeComments(m_tree, comments));
    }
    accept();
}

void CommentViewer::buttonPressed(QAbstractButton* button)
{
    if (m_buttons->buttonRole(button) == QDialogButtonBox::DestructiveRole)
        reject();
}

}  // namespace zoral::analysis

// StartDialog.cpp — the form, the recent-projects menu and the stored "show on start-up" choice.
#include "StartDialog.h"

#include "AppInfo.h"
#include "AppSettings.h"
#include "ResourceIcon.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace zoral::app {
namespace {

// The button text is also passed to resourceIcon beside the icon path, and the one tip serves both
// as the tooltip and as the What's This help, so a changed wording reaches both.
QToolButton* startButton(QWidget* parent, const char* name, const QString& text, const char* icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(resourceIcon(icon, text));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    b->setToolTip(tip);
    b->setWhatsThis(tip);
    return b;
}

}  // namespace

// Builds the whole form by hand, then restores the stored check box state, fills the recent menu
// and connects the choices. The menu is made without a parent, so the destructor has to delete it.
StartDialog::StartDialog(QWidget* parent) : QDialog(parent), m_recentMenu(new QMenu)
{
    setObjectName("StartDialog");
    resize(417, 319);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMaximumSize(6500, 4480);
    setWindowIcon(QIcon(":/icons/Resources/start-navigationhelp.png"));
    setWindowTitle(tr("ZORAL - New Project"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_4");
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    auto* column = new QVBoxLayout;
    column->setObjectName("verticalLayout_3");
    // Two buttons above a stretch, in a titled group.
    auto group = [this](const QString& title, const char* name, const char* layoutName) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(name);
        auto* layout = new QVBoxLayout(box);
        layout->setObjectName(layoutName);
        return std::pair(box, layout);
    };
    // Each group box exists before its buttons because startButton takes it as their parent; the
    // layouts are kept so that the loop below can fill both groups the same way.
    const auto [design, designLayout] = group(tr("Design"), "groupBox_Design", "verticalLayout_2");
    toolButtonWizard =
        startButton(design, "toolButtonWizard", tr("Use Horn &Wizard"), ":/icons/Resources/List_24_n_p.png",
                    tr("Press here to start the horn design wizard"));
    toolButtonManually =
        startButton(design, "toolButtonManually", tr("Design &Manually"), ":/icons/Resources/start-designmanual.png",
                    tr("Press here to close this dialog and design the horn manually"));
    const auto [project, projectLayout] = group(tr("Project"), "groupBox_Project", "verticalLayout");
    toolButtonOpen =
        startButton(project, "toolButtonOpen", tr("&Open Project"), ":/icons/Resources/start-selectproject.png",
                    tr("Press here to open an existing project"));
    toolButtonRecent =
        startButton(project, "toolButtonRecent", tr("&Recent Projects"), ":/icons/Resources/start-recentprojects.png",
                    tr("Press here to select a previous project"));
    for (auto [layout, buttons] : {std::pair(designLayout, std::pair(toolButtonWizard, toolButtonManually)),
                                   std::pair(projectLayout, std::pair(toolButtonOpen, toolButtonRecent))}) {
        layout->addWidget(buttons.first);
        layout->addWidget(buttons.second);
        layout->addStretch();
    }
    column->addWidget(design);
    column->addWidget(project);
    auto* logo = new QLabel(this);
    logo->setObjectName("label");
    logo->setPixmap(QPixmap(":/icons/Resources/zoral-icon.png"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setWhatsThis(tr("<p>The <b>ZORAL</b> logo.</p>"));
    row->addLayout(column);
    // The stretch of 10 against the column's 0 hands spare width to the logo, not to the buttons.
    row->addWidget(logo, 10);
    outer->addLayout(row);
    auto* bottom = new QGridLayout;
    bottom->setObjectName("gridLayout_2");
    checkBox_show = new QCheckBox(tr("Show this dialog on startup"), this);
    checkBox_show->setObjectName("checkBox_show");
    checkBox_show->setToolTip(tr("Uncheck this to disable the welcome dialog on startup"));
    checkBox_show->setWhatsThis(checkBox_show->toolTip());
    pushButton_3 = new QPushButton(tr("&Close"), this);
    pushButton_3->setObjectName("pushButton_3");
    // Push buttons in a QDialog are auto-default unless told otherwise; this keeps Close from
    // becoming the default button when it gets the focus.
    pushButton_3->setAutoDefault(false);
    pushButton_3->setToolTip(tr("Press here to dismiss the welcome dialog"));
    pushButton_3->setWhatsThis(pushButton_3->toolTip());
    bottom->addWidget(checkBox_show, 0, 0);
    // The expanding spacer in the middle column holds the check box at the left edge and Close at
    // the right.
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    bottom->addWidget(pushButton_3, 0, 2);
    outer->addLayout(bottom);
    // Each call places its second widget right after its first, so the calls have to run in the
    // order the focus is to travel.
    setTabOrder(toolButtonWizard, toolButtonManually);
    setTabOrder(toolButtonManually, toolButtonOpen);
    setTabOrder(toolButtonOpen, toolButtonRecent);
    setTabOrder(toolButtonRecent, pushButton_3);
    // Close and Design Manually both end in reject, which leaves choice at its initial Wizard;
    // choice therefore means something only after the dialog was accepted.
    connect(pushButton_3, &QPushButton::clicked, this, &QDialog::reject);
    connect(toolButtonManually, &QToolButton::clicked, this, &QDialog::reject);

    // Without a stored value the box starts checked. The comparison is with the exact text "on",
    // the same word storeShowOnStartup writes.
    checkBox_show->setChecked(QSettings().value(key::showOnStartup, "on").toString() == "on");
    const QStringList files = recentFiles(std::numeric_limits<int>::max());
    for (int i = 0; i < files.size(); ++i) {
        QAction* a = m_recentMenu->addAction(recentEntryText(i, files[i], files));
        a->setToolTip(recentEntryToolTip(files[i]));
        // addAction made the menu the parent; from here the dialog owns the action, so deleting
        // the menu leaves it to be destroyed with the dialog.
        a->setParent(this);
        // The entry's text is made for display, so the file itself travels in the action's data,
        // where recentSelected picks it up.
        a->setData(files[i]);
    }
    connect(toolButtonWizard, &QToolButton::clicked, this, &StartDialog::startWizard);
    connect(toolButtonOpen, &QToolButton::clicked, this, &StartDialog::openProject);
    // A QMenu does not show its actions' tooltips by default; without this the ones set above
    // would stay hidden.
    m_recentMenu->setToolTipsVisible(true);
    toolButtonRecent->setMenu(m_recentMenu);
    // With InstantPopup a press opens the menu at once, so this button needs no clicked handler:
    // the choice arrives through the menu's triggered signal.
    toolButtonRecent->setPopupMode(QToolButton::InstantPopup);
    connect(m_recentMenu, &QMenu::triggered, this, &StartDialog::recentSelected);
}

// setMenu does not pass ownership to the tool button and the menu has no parent, so nothing else
// deletes it.
StartDialog::~StartDialog() { delete m_recentMenu; }

// The choice is set before accept, because accept ends the dialog and whoever waits for that reads
// choice next. The other two accepting slots keep the same order.
void StartDialog::startWizard()
{
    choice = Wizard;
    accept();
}

void StartDialog::openProject()
{
    choice = OpenProject;
    accept();
}

// Handles any entry of the recent menu; the file is stored before accept so that selectedFile is
// valid once the dialog ends.
void StartDialog::recentSelected(QAction* action)
{
    choice = Recent;
    m_selectedFile = action->data().toString();
    accept();
}

void StartDialog::storeShowOnStartup()
{
    QSettings().setValue(key::showOnStartup, checkBox_show->isChecked() ? "on" : "off");
}

// Both ways out are overridden to store the check box first, so the preference is kept whichever
// button ends the dialog.
void StartDialog::accept()
{
    storeShowOnStartup();
    QDialog::accept();
}

// Closing the window from its title bar also comes through here, since QDialog's close event calls
// reject.
void StartDialog::reject()
{
    storeShowOnStartup();
    QDialog::reject();
}

void StartDialog::keyPressEvent(QKeyEvent* event)
{
    // The dialog stays until a choice is made: Escape does nothing, Return presses the focused button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The cast gives null when nothing has the focus or the focused widget is no button, and
        // the key then does nothing. A check box is a button too, so Return toggles it.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()))
            button->click();
    }
    // Every key is accepted and the base class is not called: QDialog would turn Escape into
    // reject, and an ignored event would travel on to the parent.
    event->accept();
}

}  // namespace zoral::app

// SmallDialogs.cpp — load progress, preferences and debug console.
#include "SmallDialogs.h"

#include "AppInfo.h"
#include "KavroValues.h"
#include "RealFlyweight.h"
#include "WholeEntrySpinBoxes.h"
#include "ZoralProxy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace zoral::link;

namespace zoral::app {

LoadProgress::LoadProgress(QWidget* parent) : QWidget(parent)
{
    setObjectName("LoadProgressClass");
    setFixedSize(320, 78);
    setWindowIcon(QIcon(":/icons/Resources/load-project-data.png"));
    setWindowTitle(tr("Project data load progress ..."));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    progressBarLoad = new QProgressBar(this);
    progressBarLoad->setObjectName("progressBarLoad");
    progressBarLoad->setMaximum(0);
    progressBarLoad->setValue(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch();
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName("pushButtonClose");
    row->addWidget(close);
    grid->addWidget(progressBarLoad, 0, 0);
    grid->addLayout(row, 1, 0);
    connect(close, &QPushButton::clicked, this, &LoadProgress::closeButtonClicked);
    connect(progressBarLoad, &QProgressBar::valueChanged, this, &LoadProgress::barValueChanged);
}

void LoadProgress::closeButtonClicked() { hide(); }

void LoadProgress::barValueChanged(int value)
{
    if (value >= progressBarLoad->maximum())
        hide();
}

namespace {

QStringList unitsOf(const QString& unit, int ordering)
{
    return values::unitFlyweight()->findSeries(unit).unitNames(ordering);
}

}  // namespace

ProjectProperties::ProjectProperties(QString application, QString version, QWidget* parent)
    : QDialog(parent), m_application(std::move(application)), m_version(std::move(version))
{
    setObjectName("ProjectProperties");
    setWindowTitle(tr("Properties"));
    resize(519, 300);
    setWindowIcon(QIcon(":/icons/Resources/properties.png"));
    auto* box = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName("tabWidget");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    box->addWidget(tabWidget);
    box->addWidget(buttons);

    auto* units = new QWidget;
    units->setObjectName("tab");
    auto* unitsGrid = new QGridLayout(units);
    comboBoxLength = new QComboBox(units);
    comboBoxLength->setObjectName("comboBoxLength");
    comboBoxFrequency = new QComboBox(units);
    comboBoxFrequency->setObjectName("comboBoxFrequency");
    unitsGrid->addWidget(new QLabel(tr("Default length unit"), units), 0, 0);
    unitsGrid->addWidget(comboBoxLength, 0, 1);
    unitsGrid->addWidget(new QLabel(tr("Default frequency unit"), units), 1, 0);
    unitsGrid->addWidget(comboBoxFrequency, 1, 1);
    unitsGrid->setRowStretch(2, 1);

    auto* designer = new QWidget;
    designer->setObjectName("tab_3");
    auto* designerBox = new QVBoxLayout(designer);
    auto* markerRow = new QHBoxLayout;
    auto* markerLabel = new QLabel(tr("Marker size"), designer);
    doubleSpinBoxMarkerSize = new zoral::widgets::WholeEntryDoubleSpinBox(designer);
    doubleSpinBoxMarkerSize->setObjectName("doubleSpinBoxMarkerSize");
    markerLabel->setBuddy(doubleSpinBoxMarkerSize);
    markerLabel->setEnabled(false);
    doubleSpinBoxMarkerSize->setEnabled(false);
    markerRow->addWidget(markerLabel);
    markerRow->addWidget(doubleSpinBoxMarkerSize);
    designerBox->addLayout(markerRow);
    designerBox->addStretch();

    auto* analysis = new QWidget;
    analysis->setObjectName("tab_5");
    auto* analysisGrid = new QGridLayout(analysis);
    checkBox_legacyCuts = new QCheckBox(tr("Save cuts in legacy KAVRO format"), analysis);
    checkBox_legacyCuts->setObjectName("checkBox_legacyCuts");
    checkBox_legacyCuts->setToolTip(
        tr("Running an analysis or recalculating cuts will create a legacy KAVRO .cut "
           "file in the analysis directory.\nThis is applied to all projects"));
    lineEdit_legacyCutName = new QLineEdit(analysis);
    lineEdit_legacyCutName->setObjectName("lineEdit_legacyCutName");
    analysisGrid->addWidget(checkBox_legacyCuts, 0, 0, 1, 2);
    analysisGrid->addItem(new QSpacerItem(18, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);
    analysisGrid->addWidget(lineEdit_legacyCutName, 1, 1);
    analysisGrid->setRowStretch(2, 1);
    connect(checkBox_legacyCuts, &QCheckBox::toggled, lineEdit_legacyCutName, &QLineEdit::setEnabled);

    auto* results = new QWidget;
    results->setObjectName("tab_4");
    auto* resultsBox = new QVBoxLayout(results);
    checkBox_invertReturnLoss = new QCheckBox(tr("Invert the return loss plot by default"), results);
    checkBox_invertReturnLoss->setObjectName("checkBox_invertReturnLoss");
    checkBox_zeroMinimumAxis =
        new QCheckBox(tr("Use minimum value equal to zero as default in return loss plot"), results);
    checkBox_zeroMinimumAxis->setObjectName("checkBox_zeroMinimumAxis");
    resultsBox->addWidget(checkBox_invertReturnLoss);
    resultsBox->addWidget(checkBox_zeroMinimumAxis);
    resultsBox->addStretch();

    auto* general = new QWidget;
    general->setObjectName("tab_2");
    auto* generalBox = new QVBoxLayout(general);
    auto* recentRow = new QHBoxLayout;
    spinBoxRecentSize = new zoral::widgets::WholeEntrySpinBox(general);
    spinBoxRecentSize->setObjectName("spinBoxRecentSize");
    auto* recentLabel = new QLabel(tr("No. entries in recent projects list"), general);
    recentLabel->setBuddy(spinBoxRecentSize);
    recentRow->addWidget(recentLabel);
    recentRow->addWidget(spinBoxRecentSize);
    auto* rule = new QFrame(general);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    checkBox_automaticVersionCheck = new QCheckBox(tr("Perform automatic online version check"), general);
    checkBox_automaticVersionCheck->setObjectName("checkBox_automaticVersionCheck");
    generalBox->addLayout(recentRow);
    generalBox->addWidget(rule);
    generalBox->addWidget(checkBox_automaticVersionCheck);
    generalBox->addStretch();

    tabWidget->addTab(units, tr("&Units"));
    tabWidget->addTab(designer, tr("Geometry &Designer"));
    tabWidget->addTab(analysis, tr("Analysis"));
    tabWidget->addTab(results, tr("&Results Manager"));
    tabWidget->addTab(general, tr("&General"));
    tabWidget->setCurrentIndex(2);
    setTabOrder(comboBoxLength, comboBoxFrequency);
    setTabOrder(comboBoxFrequency, doubleSpinBoxMarkerSize);
    setTabOrder(doubleSpinBoxMarkerSize, checkBox_invertReturnLoss);
    setTabOrder(checkBox_invertReturnLoss, checkBox_zeroMinimumAxis);
    setTabOrder(checkBox_zeroMinimumAxis, spinBoxRecentSize);
    setTabOrder(spinBoxRecentSize, checkBox_automaticVersionCheck);
    setTabOrder(checkBox_automaticVersionCheck, buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ProjectProperties::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QSettings s;
    spinBoxRecentSize->setValue(s.value(key::recentSize, 5).toInt());
    checkBox_automaticVersionCheck->setChecked(
        s.value(key::automaticVersionCheck(m_application, m_version), false).toBool());
    doubleSpinBoxMarkerSize->setValue(s.value(key::markerSize, 4.0).toDouble());
    comboBoxLength->addItems(unitsOf("m", 1));
    comboBoxLength->setCurrentIndex(
        comboBoxLength->findText(s.value(key::lengthUnit, "mm").toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    comboBoxFrequency->addItems(unitsOf("Hz", 0));
    comboBoxFrequency->setCurrentIndex(comboBoxFrequency->findText(s.value(key::frequencyUnit, "GHz").toString(),
                                                                   Qt::MatchExactly | Qt::MatchCaseSensitive));
    checkBox_invertReturnLoss->setChecked(s.value(key::invertReturnLoss, true).toBool());
    checkBox_zeroMinimumAxis->setChecked(s.value(key::zeroMinimumReturnLoss, false).toBool());
    checkBox_legacyCuts->setChecked(s.value(key::legacyCuts, false).toBool());
    lineEdit_legacyCutName->setEnabled(checkBox_legacyCuts->isChecked());
    lineEdit_legacyCutName->setText(s.value(key::legacyCutsName, "kavro.cut").toString());
}

void ProjectProperties::accept()
{
    QSettings s;
    s.setValue(key::recentSize, spinBoxRecentSize->value());
    s.setValue(key::markerSize, doubleSpinBoxMarkerSize->value());
    // A unit the lists do not hold leaves no current item: the stored unit is kept then.
    if (comboBoxLength->currentIndex() >= 0)
        s.setValue(key::lengthUnit, comboBoxLength->currentText());
    if (comboBoxFrequency->currentIndex() >= 0)
        s.setValue(key::frequencyUnit, comboBoxFrequency->currentText());
    s.setValue(key::automaticVersionCheck(m_application, m_version), checkBox_automaticVersionCheck->isChecked());
    s.setValue(key::invertReturnLoss, checkBox_invertReturnLoss->isChecked());
    s.setValue(key::zeroMinimumReturnLoss, checkBox_zeroMinimumAxis->isChecked());
    s.setValue(key::legacyCuts, checkBox_legacyCuts->isChecked());
    s.setValue(key::legacyCutsName, lineEdit_legacyCutName->text());
    QDialog::accept();
}

DebugConsole::DebugConsole(QWidget* parent) : QDialog(parent)
{
    setObjectName("DebugConsole");
    setWindowTitle(tr("Dialog"));
    resize(400, 698);
    auto* outer = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splitter");
    auto* top = new QWidget(splitter);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* remote = new QGroupBox(tr("Remote Objects"), top);
    remote->setObjectName("groupBox");
    auto* remoteLayout = new QHBoxLayout(remote);
    label = new QLabel(remote);
    label->setObjectName("label");
    auto* column = new QVBoxLayout;
    auto* update = new QPushButton(tr("Update"), remote);
    update->setObjectName("pushButtonUpdate");
    column->addWidget(update);
    column->addItem(new QSpacerItem(20, 218, QSizePolicy::Minimum, QSizePolicy::Expanding));
    remoteLayout->addWidget(label);
    remoteLayout->addLayout(column);
    topLayout->addWidget(remote, 10);
    auto* communication = new QGroupBox(tr("Communication"), splitter);
    communication->setObjectName("groupBox_2");
    auto* communicationLayout = new QHBoxLayout(communication);
    textBrowser = new QTextBrowser(communication);
    textBrowser->setObjectName("textBrowser");
    communicationLayout->addWidget(textBrowser);
    outer->addWidget(splitter);
    QMetaObject::connectSlotsByName(this);
}

QString DebugConsole::messageText(const QByteArray& message)
{
    QByteArray bytes = message;
    bytes.replace('\0', ' ');
    return QString::fromLocal8Bit(bytes.simplified());
}

void DebugConsole::on_pushButtonUpdate_clicked()
{
    label->setText(tr("Updating..."));
    const std::shared_ptr<ZoralProxy> proxy = m_proxy.lock();
    if (!proxy)
        return;
    QString text = "all:\n";
    for (const QString& name : proxy->browseRealObjects({}, {}))
        text += "\t" + name + "\n";
    text += "\nIncomplete: \n";
    for (const QString& name : proxy->browseIncomplete({}))
        text += "\t" + name + "\n";
    label->setText(text);
}

void DebugConsole::insert(const QString& arrow, const QByteArray& data)
{
    // The messages carry the analysis program's text: escaped, so that a "<" shows as itself.
    textBrowser->textCursor().insertHtml(
        QString("<p><b>%1</b>%2<br/></p>").arg(arrow, messageText(data).toHtmlEscaped()));
    textBrowser->ensureCursorVisible();
}

void DebugConsole::onDataWritten(QByteArray data) { insert("-&gt;", data); }
void DebugConsole::onDataReceived(QByteArray data) { insert("&lt;-", data); }

}  // namespace zoral::app

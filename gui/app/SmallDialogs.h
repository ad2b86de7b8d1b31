// SmallDialogs.h — the load progress window, the preferences dialog and the debug console.
#pragma once
#include <QDialog>
#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class QTextBrowser;

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::app {

// A small window with a progress bar, shown while saved result windows are reopened; it hides
// itself when the bar is full or Close is pressed.
class LoadProgress : public QWidget {
    Q_OBJECT
public:
    explicit LoadProgress(QWidget* parent = nullptr);
    QProgressBar* progressBarLoad;

public slots:
    void closeButtonClicked();
    void barValueChanged(int value);
};

// The preferences: read from the settings when built, all written back on OK.
class ProjectProperties : public QDialog {
    Q_OBJECT
public:
    ProjectProperties(QString application, QString version, QWidget* parent = nullptr);
    void accept() override;

    QTabWidget* tabWidget;
    QComboBox *comboBoxLength, *comboBoxFrequency;
    QDoubleSpinBox* doubleSpinBoxMarkerSize;
    QCheckBox *checkBox_legacyCuts, *checkBox_invertReturnLoss, *checkBox_zeroMinimumAxis,
        *checkBox_automaticVersionCheck;
    QLineEdit* lineEdit_legacyCutName;
    QSpinBox* spinBoxRecentSize;

private:
    QString m_application, m_version;
};

// Logs every message to and from the analysis program and lists the objects it holds.
class DebugConsole : public QDialog {
    Q_OBJECT
public:
    explicit DebugConsole(QWidget* parent = nullptr);
    void setProxy(const std::shared_ptr<link::ZoralProxy>& proxy) { m_proxy = proxy; }
    // NULs become blanks, white space is simplified: padded records read as single-spaced words.
    static QString messageText(const QByteArray& message);

    QLabel* label;
    QTextBrowser* textBrowser;

public slots:
    void on_pushButtonUpdate_clicked();
    void onDataWritten(QByteArray data);
    void onDataReceived(QByteArray data);

private:
    void insert(const QString& arrow, const QByteArray& data);
    std::weak_ptr<link::ZoralProxy> m_proxy;
};

}  // namespace zoral::app

// EdiStatusWindows.h — three small windows of the plotting side: the busy dialog shown while the
// worker thread reads an EDI file, the progress of a data export, and the fixed-pitch preview of
// exported data.
#pragma once
#include <QDialog>
#include <QFont>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
namespace zoral::widgets {
class SummaryTextBrowser;
}  // namespace zoral::widgets

namespace zoral::plot {

// Window-modal while a file is read; only receiveCloseSignal takes it away (Escape and the
// window's close button are swallowed, and a hide, accept, reject or done from anywhere else is
// refused), so the wait for the reader's answer cannot end half-way: the status and handle its
// caller reads afterwards are always those of the answer.
class EDIIndexStatus : public QDialog {
    Q_OBJECT
public:
    explicit EDIIndexStatus(QWidget* parent = nullptr);
    QProgressBar* progressBar() const { return m_bar; }
    void setVisible(bool visible) override;
    void done(int result) override;

public slots:
    void receiveCloseSignal();
    void closeButtonClicked() {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QProgressBar* m_bar;
    bool m_closing = false;
};

// Hides itself when its bar reaches the maximum or Close is pressed.
class PlotExportProgress : public QDialog {
    Q_OBJECT
public:
    explicit PlotExportProgress(QWidget* parent = nullptr);
    QProgressBar* progressBar() const { return m_bar; }

public slots:
    void closeButtonClicked() { hide(); }
    void barValueChanged(int value);

private:
    QProgressBar* m_bar;
};

// A free-standing text window with keyboard zoom and a Close button (Escape closes it too); deletes
// itself when closed and remembers its geometry ("Plotting/DataPreviewGeometry") for the next one.
class DataExportPreview : public QWidget {
    Q_OBJECT
public:
    DataExportPreview();
    void setText(const QString& text);
    zoral::widgets::SummaryTextBrowser* textView() const { return m_text; }
    int fontPointSize() const { return m_font.pointSize(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFont m_font;
    QVBoxLayout* m_layout;
    zoral::widgets::SummaryTextBrowser* m_text;
};

}  // namespace zoral::plot

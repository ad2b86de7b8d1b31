// HelpClient.h — the About box, and the launcher that starts the manual viewer (pagescope) on the
// user manual from the Help menu or with F1.
#pragma once
#include <QDialog>
#include <QObject>
#include <QProcess>
#include <QString>

namespace zoral::app {

class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
};

class HelpClient : public QObject {
    Q_OBJECT
public:
    static HelpClient* instance(QObject* parent = nullptr);  // the first call creates it
    ~HelpClient() override;
    void setProgram(const QString& path) { m_program = path; }
    void setDocument(const QString& path) { m_document = path; }
    QString program() const { return m_program; }
    QString document() const { return m_document; }
    // Starts the viewer on the manual unless the one started before still runs; true when running.
    bool openHelp();
    // The viewer beside the program and the manual in "../Documentation" (else beside the program).
    void configureFor(const QString& programDirectory);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HelpClient(QObject* parent);
    QProcess* m_process;
    QString m_program, m_document = "Manual.pdf";
};

}  // namespace zoral::app

// PlotViewer.h — the window area in which every result window lives: numbered titles, the Window
// menu's action group, arrangement commands and the window list saved with the project.
#pragma once
#include <QActionGroup>
#include <QDomDocument>
#include <QMdiArea>
#include <QPair>
#include <functional>

class QMdiSubWindow;

namespace zoral::plot {

// Registers the plot windows' compiled-in icons (once; a static library's resources are not
// registered by themselves).
void initPlotIcons();

class PlotViewer : public QMdiArea {
    Q_OBJECT
public:
    // Kinds of result windows, each numbered on its own for the whole run of the program.
    enum WindowKind { PlotWindow = 0, TextViewer = 1, SvgViewer = 2, Undefined = 3 };

    explicit PlotViewer(QWidget* parent = nullptr);

    void addPlotWindow(QWidget* window, int kind);
    virtual void saveWindows(QDomDocument& document);
    QList<QPair<QMdiSubWindow*, QStringList>> plotWindowFiles() const;
    QActionGroup* windowActions() const { return m_windowActions; }
    QList<QAction*> contextActions() const { return m_contextList; }

    // While held, windows that come and go are not announced as a change of the saved list (the
    // project's own opening and closing of its windows).
    class Quiet {
    public:
        explicit Quiet(PlotViewer& viewer) : m_viewer(viewer), m_was(viewer.m_quiet) { viewer.m_quiet = true; }
        ~Quiet() { m_viewer.m_quiet = m_was; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        PlotViewer& m_viewer;
        bool m_was;
    };

    // Asks before closing all windows; tests answer in place of the message box.
    std::function<bool(const QString& title, const QString& text)> confirm;

signals:
    void alterWindowContents(QActionGroup* group);
    void alterEditContents(QActionGroup* group);
    // A window that is saved with the project was opened or closed by the user.
    void savedWindowsChanged();

public slots:
    void addWindowToList(QWidget* window, const QString& prefix);
    void removeWindowFromList(QWidget* window);
    void subWindowTitleChanging(QWidget* window, const QString& oldTitle, const QString& newTitle);
    void performCascade() { cascadeSubWindows(); }
    void performTile() { tileSubWindows(); }
    void queryCloseAll();
    // Closes everything as the project is replaced: no change of the saved list is announced.
    void performCloseAll();
    void minimizeAllSubwindows();
    void maximizeAllSubwindows();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    virtual QString windowListName() const { return "PlotWindows"; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* actionOf(QWidget* window) const;
    QActionGroup* m_windowActions;
    QList<QAction*> m_contextList;
    QMenu* m_contextMenu;
    bool m_quiet = false;
};

}  // namespace zoral::plot

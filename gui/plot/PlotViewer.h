// PlotViewer.h — the window area in which every result window lives: numbered titles, the Window
// menu's action group, arrangement commands and the window list saved with the project.
#pragma once
#include <QActionGroup>
#include <QDomDocument>
#include <QMdiArea>
#include <QPair>
#include <functional>

class QMdiSubWindow;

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

    // Asks before closing all windows; tests answer in place of the message box.
    std::function<bool(const QString& title, const QString& text)> confirm;

signals:
    void alterWindowContents(QActionGroup* group);
    void alterEditContents(QActionGroup* group);

public slots:
    void addWindowToList(QWidget* window, const QString& prefix);
    void removeWindowFromList(QWidget* window);
    void subWindowTitleChanging(QWidget* window, const QString& oldTitle, const QString& newTitle);
    void performCascade() { cascadeSubWindows(); }
    void performTile() { tileSubWindows(); }
    void queryCloseAll();
    void performCloseAll() { closeAllSubWindows(); }
    void minimizeAllSubwindows();
    void maximizeAllSubwindows();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    virtual QString windowListName() const { return "PlotWindows"; }

private:
    QAction* actionOf(QWidget* window) const;
    QActionGroup* m_windowActions;
    QList<QAction*> m_contextList;
    QMenu* m_contextMenu;
};

// HornWidgetStatic.h — a still picture of the horn outline beside the optimisation variables: the
// 2D view's outlines and the ends of the sections, fitted to the widget whenever it is shown.
#pragma once
#include "GeometryNode.h"

#include <QGraphicsView>

#include <memory>

class QGraphicsScene;

namespace zoral::views {

class TRenderer;

class HornWidgetStatic : public QGraphicsView {
    Q_OBJECT
public:
    explicit HornWidgetStatic(QWidget* parent = nullptr);

    // The 2D view's renderer, not owned; the picture shows what it draws.
    void setRenderer(TRenderer* renderer) { m_renderer = renderer; }
    // The project's horn tree, held weakly: the end markers of its sections are drawn over the
    // outline while it lives.
    void setProject(const zoral::geometry::TObjectPtr& project) { m_project = project; }
    QGraphicsScene* currentScene() const { return m_scene; }
    // Builds the picture again; what showEvent does.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TRenderer* m_renderer = nullptr;
    QGraphicsScene* m_scene;
    std::weak_ptr<zoral::geometry::TObject> m_project;
};

}  // namespace zoral::views

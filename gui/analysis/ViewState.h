// ViewState.h — what a window keeps of itself for the project's list of windows, as a plain value:
// the element's name, its attributes in the order they are written, and its child elements. The
// windows build and read these; ViewStateXml turns them into the project file's elements and back.
#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace zoral::analysis {

struct ViewState {
    QString kind;
    QList<QPair<QString, QString>> attributes;
    QList<ViewState> children;

    // A present attribute keeps its place and takes the new value; a new one goes last.
    void set(const QString& name, const QString& value);
    void set(const QString& name, int value);
    bool has(const QString& name) const;
    QString value(const QString& name, const QString& fallback = {}) const;
    // The first child of that kind, nullptr without one.
    const ViewState* child(const QString& kind) const;
    // Appends a child of that kind and answers it for filling in.
    ViewState& add(const QString& kind);
};

}  // namespace zoral::analysis

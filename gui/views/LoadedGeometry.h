// LoadedGeometry.h — the horn geometry of a finished analysis (or of what the analysis program now
// holds) as mirror objects: the horn, the analyses that use it and its optimisation; the objects it
// read under a name prefix leave the analysis program with it. Also the dialog that picks one of
// several geometries or optimisations, and the fill colour of dielectric-loaded sections.
#pragma once
#include "KavroValues.h"
#include "MirrorBase.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::views {

class LoadedGeometry;
using LoadedGeometryPtr = std::shared_ptr<LoadedGeometry>;

class LoadedGeometry {
public:
    // What the analysis program already holds under prefix (empty: all of it); nothing is deleted
    // when the holder goes. Proxy failures pass as TError, as does a frequency object other than a
    // frequency_range in a kept analysis.
    LoadedGeometry(QWidget* dialogParent, const QString& prefix, std::shared_ptr<zoral::link::ZoralProxy> proxy);
    // Reads the object file under prefix first (or the shorter form its names need,
    // ZoralProxy::prefixFitting); the holder deletes every object of that prefix when it goes.
    static LoadedGeometryPtr loadFromFile(QWidget* dialogParent, const QString& objectFile, const QString& prefix,
                                          std::shared_ptr<zoral::link::ZoralProxy> proxy);
    ~LoadedGeometry();
    LoadedGeometry(const LoadedGeometry&) = delete;
    LoadedGeometry& operator=(const LoadedGeometry&) = delete;

    zoral::link::ClassBasePtr geometry() const { return m_geometry; }  // combined_horn_section, or none
    zoral::link::ClassBasePtr optimisation() const { return m_optimisation; }
    const std::vector<zoral::link::ClassBasePtr>& analyses() const { return m_analyses; }
    QString prefix() const { return m_prefix; }
    bool loadedWithPrefix() const { return m_loadedWithPrefix; }
    // The only analysis for an empty name; otherwise the one named prefix + name; none else.
    zoral::link::ClassBasePtr findAnalysis(const QString& name) const;

private:
    struct Deferred {};
    LoadedGeometry(Deferred, QWidget* dialogParent, const QString& prefix,
                   std::shared_ptr<zoral::link::ZoralProxy> proxy);
    void load();
    QString chooseGeometry();
    QString chooseOptimisation(const QString& geometry);
    void repairSubreflectorFile();

    bool m_loadedWithPrefix = false;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
    QString m_prefix;
    QWidget* m_dialogParent;
    zoral::link::ClassBasePtr m_optimisation;
    std::vector<zoral::link::ClassBasePtr> m_analyses;
    zoral::link::ClassBasePtr m_geometry;
};

// What a load asks when the horn's tabulated subreflector names a data file that is not there: a
// warning with two buttons (the answer is the button's position, anything else means the box was
// closed) and then, for "Select File", the subreflector file chooser. The program installs the
// import dialog's chooser; without one no file is chosen. Tests answer both.
struct SubreflectorRepair {
    using Question =
        std::function<int(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)>;
    using FileChooser = std::function<QString(QWidget* parent)>;
    static Question setQuestion(Question question);  // each returns the one it replaces
    static FileChooser setFileChooser(FileChooser chooser);
    static int ask(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons);
    static QString chooseFile(QWidget* parent);
};

// The drawing of the horn object `horn` that an object file holds, as the 2D view draws a project's
// horn, written as an SVG file. The file's objects are read under a name prefix of their own and
// deleted again: the project's objects are not touched. Errors of the analysis program throw TError;
// returns an empty string, or why the drawing could not be made or written.
QString exportStoredHornSvg(zoral::link::ZoralProxy& proxy, const QString& objectFile, const std::string& horn,
                            const QString& svgFile);

// "ZORAL - Geometry Selection": one command-link button per name; a click picks that name.
class ItemSelector : public QDialog {
    Q_OBJECT
public:
    ItemSelector(const QStringList& names, const QString& text, QWidget* parent);
    QString selection() const { return m_selection; }
    // Runs the dialog over the names sorted; the picked name, or none. Replaceable so that tests pick.
    using Chooser = std::function<QString(QWidget* parent, const QStringList& sortedNames, const QString& text)>;
    static Chooser setChooser(Chooser chooser);
    static QString choose(QWidget* parent, QStringList names, const QString& text);

private slots:
    void onClick();

private:
    QLabel* m_label;
    QVBoxLayout* m_commands;
    QString m_selection;
};

// The fill of a dielectric-loaded section: hue 150, saturation 250, value from the dielectric
// constant clamped to [1, 6] (1 lightest, 6 darkest).
void setLevelColor(QColor& colour, const zoral::kavro::Real& value);

}  // namespace zoral::views

// sections_e2e_test.cpp — the section edits on the example project in the real zoral-analysis:
// smooth sections inserted (fitted and not), mismatches removed by matching a radius, a section
// removed; after each edit the analysis program's mesh is the GUI's outline, and undo back to the
// start and redo to the end give the object file of every step again. Under Xvfb an insertion
// placed with a click in the 2D view is kept as pictures before and after.
#include "AdjustRadiusCommand.h"
#include "HornWidgetGL.h"
#include "SectionCommands.h"
#include "SectionDialogs.h"
#include "SimpleModules.h"
#include "editing/editing_session.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::editing;

using namespace zoral::link;
using namespace zoral::views;
using namespace zoral::geometry;

using zoral::link::ClassBasePtr;

namespace {

// The combined section of a new smooth section made by its dialog at the project's frequency.
ClassBasePtr newSmoothSection(const EditingProjectPtr& project)
{
    CreateSmoothSection dialog(nullptr, Qt::WindowFlags(), project);
    dialog.accept();
    return dialog.section();
}

std::vector<std::string> layout(const Horn& horn) { return editing_test::moduleNames(horn); }

using Layout = std::vector<std::string>;

}  // namespace

TEST(SectionsOfTheExample, EveryEditMeshesAsDrawnAndUndoRedoGivesEachObjectFileAgain)
{
    editing_test::EditingSession session;
    ASSERT_TRUE(session.openExample());
    const EditingProjectPtr project = session.project;
    const std::shared_ptr<Horn> horn = session.project->hornTree;
    ASSERT_EQ(layout(*horn), (Layout{"feed", "converter", "flare"}));
    session.expectMeshIsOutline();
    session.keepState();
    const editing_test::ObjectFile original = session.states().front();

    // A smooth section between the converter and the flare, fitted to both: no mismatch.
    QUndoCommand* insert = CommandInsertRemoveSection::createInsert(2, true, project, newSmoothSection(project));
    session.step(insert);
    ASSERT_EQ(layout(*horn), (Layout{"feed", "converter", "smooth_horn_section", "flare"}));
    EXPECT_NEAR(horn->moduleAt(2)->inputPoint().y().value(), 0.0105, 1e-15);
    EXPECT_NEAR(horn->moduleAt(2)->outputPoint().y().value(), 0.0105, 1e-15);

    // A second one after the feed as it comes from the dialog: mismatches on both sides.
    // (The dialog's combined section goes before the step is kept, as the main window drops it.)
    QUndoCommand* unfitted = CommandInsertRemoveSection::createInsert(1, false, project, newSmoothSection(project));
    session.step(unfitted);
    ASSERT_EQ(layout(*horn),
              (Layout{"feed", "|", "smooth_horn_section_0001", "|", "converter", "smooth_horn_section", "flare"}));
    const double lambda = 299792458.0 / 15e9;
    EXPECT_NEAR(horn->moduleAt(2)->inputPoint().y().value(), 3 * lambda / (2 * M_PI), 1e-15);

    // The new section's input matched to the feed (direction 1), then its output to the converter
    // (direction 2): the horn's radii agree again.
    session.step(CommandAdjustRadius::create(project, horn->moduleAt(1), 1));
    ASSERT_EQ(layout(*horn),
              (Layout{"feed", "smooth_horn_section_0001", "|", "converter", "smooth_horn_section", "flare"}));
    EXPECT_NEAR(horn->moduleAt(1)->inputPoint().y().value(), 0.0095, 1e-15);
    session.step(CommandAdjustRadius::create(project, horn->moduleAt(2), 2));
    ASSERT_EQ(layout(*horn), (Layout{"feed", "smooth_horn_section_0001", "converter", "smooth_horn_section", "flare"}));
    EXPECT_NEAR(horn->moduleAt(1)->outputPoint().y().value(), 0.0095, 1e-15);

    // The first inserted section goes again.
    session.step(CommandInsertRemoveSection::createRemove(project, horn->moduleAt(3)));
    ASSERT_EQ(layout(*horn), (Layout{"feed", "smooth_horn_section_0001", "converter", "flare"}));

    session.walkUndoRedo();
    // Undone to the start, the object file is the original one: checked on the way back; once more
    // explicitly.
    while (project->undoStack()->canUndo())
        project->undoStack()->undo();
    session.send();
    EXPECT_TRUE(editing_test::differingObjects(session.objectFile(), original).empty());
    EXPECT_EQ(layout(*horn), (Layout{"feed", "converter", "flare"}));
}

TEST(SectionsOfTheExample, RemovingEverySectionRemovesTheHornAndUndoBringsItBack)
{
    editing_test::EditingSession session;
    ASSERT_TRUE(session.openExample());
    const std::shared_ptr<Horn> horn = session.project->hornTree;
    session.step(CommandInsertRemoveSection::createRemove(session.project, horn->moduleAt(0)));
    session.step(CommandInsertRemoveSection::createRemove(session.project, horn->moduleAt(0)));
    ASSERT_EQ(layout(*horn), (Layout{"flare"}));
    session.step(CommandInsertRemoveSection::createRemove(session.project, horn->moduleAt(0)));
    EXPECT_FALSE(session.project->horn());
    // The horn's object is gone from the analysis program with its last section.
    EXPECT_FALSE(session.states().back().count("horn"));
    EXPECT_TRUE(session.states().front().count("horn"));
    session.walkUndoRedo();
}

namespace {

void sendMouse(QWidget* view, QEvent::Type type, QPoint p)
{
    QMouseEvent e(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

void settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Dark pixels near the outline of a module, over the samples taken along it.
double coveredFraction(const QImage& picture, const HornWidgetGL& view, const Outline& line)
{
    int samples = 0, covered = 0;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const QPointF a = view.window().toPixel(line[k].x(), line[k].y());
        const QPointF b = view.window().toPixel(line[k + 1].x(), line[k + 1].y());
        const int steps = std::max(1, static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y())));
        for (int s = 0; s <= steps; ++s) {
            const QPointF p = a + (b - a) * (static_cast<double>(s) / steps);
            const int x = static_cast<int>(p.x()), y = static_cast<int>(p.y());
            if (!picture.rect().contains(x, y))
                continue;
            ++samples;
            bool hit = false;
            for (int dy = -2; dy <= 2 && !hit; ++dy)
                for (int dx = -2; dx <= 2 && !hit; ++dx)
                    hit = picture.rect().contains(x + dx, y + dy) && qGray(picture.pixel(x + dx, y + dy)) < 100;
            covered += hit;
        }
    }
    return samples ? static_cast<double>(covered) / samples : 0;
}

}  // namespace

// The insert mode of the 2D view makes the project's insertion command: a click at the joint
// between converter and flare puts a fitted smooth section there.
TEST(SectionsInTheView, ClickAtAJointInsertsThroughTheProjectsCommand)
{
    editing_test::EditingSession session;
    ASSERT_TRUE(session.openExample());
    const auto project = session.project;
    const std::shared_ptr<Horn> horn = project->hornTree;
    HornWidgetGL view;
    view.resize(900, 500);
    view.setUndoStack(&project->stack);
    view.setObject(horn);
    view.setInsertCommandBuilder([&](const HornPtr& h, int index, const ClassBasePtr& sections, bool match) {
        EXPECT_EQ(h, horn);
        return CommandInsertRemoveSection::createInsert(index, match, project, sections);
    });
    const bool onScreen = !qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST");
    QImage before;
    if (onScreen) {
        view.show();
        settle();
        view.zoomExtendsAll();
        settle();
        before = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(SCREENSHOT_DIR);
        ASSERT_TRUE(before.save(QString(SCREENSHOT_DIR) + "/editing_insert_before.png"));
        EXPECT_GT(coveredFraction(before, view, horn->outlinePoints()), 0.95);
    }
    view.startInsertMode(true, newSmoothSection(project));
    const QPoint joint = view.window().toPixel(horn->moduleAt(2)->position().x().value(), 0).toPoint();
    sendMouse(&view, QEvent::MouseMove, joint);
    sendMouse(&view, QEvent::MouseButtonPress, joint);
    sendMouse(&view, QEvent::MouseButtonRelease, joint);
    ASSERT_EQ(project->stack.count(), 1);
    EXPECT_EQ(project->stack.text(0), "insert section(s)");
    EXPECT_EQ(layout(*horn), (Layout{"feed", "converter", "smooth_horn_section", "flare"}));
    EXPECT_NEAR(horn->moduleAt(2)->outputPoint().y().value(), 0.0105, 1e-15);  // fitted: the mode's flag
    session.send();
    session.expectMeshIsOutline();
    if (onScreen) {
        view.zoomExtendsAll();
        settle();
        const QImage after = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(after.save(QString(SCREENSHOT_DIR) + "/editing_insert_after.png"));
        EXPECT_NE(after, before);
        // The whole longer horn is drawn, the new section included.
        EXPECT_GT(coveredFraction(after, view, horn->outlinePoints()), 0.95);
        Outline inserted = horn->moduleAt(2)->outlinePoints();
        EXPECT_GT(coveredFraction(after, view, inserted), 0.95);
    }
}

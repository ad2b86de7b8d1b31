// app_plot_undo_test.cpp — the plot windows' undo steps through the main window with the example's
// run and the real zoral-analysis, as a person takes them: a curve clicked, deleted, cut or pasted
// with the window's keys, Edit > Undo and Edit > Redo from the menu, and Results > Pattern Cuts >
// Recalculate cuts... taking the curve's values out of the run's file between them. No step reaches
// a curve that is gone, the Edit menu offers no step that could do nothing, and every window shows
// exactly the curves its file holds, with the file's values. A return-loss window keeps its axes
// through a delete of its only curve undone.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisViewer.h"
#include "CalculateCuts.h"
#include "DomModel.h"
#include "FancyTabWidget.h"
#include "MainWindowForm.h"
#include "PlotCurve.h"
#include "PlotWidget.h"
#include "ProgressReport.h"
#include "PropertyPageCurve.h"
#include "TabStates.h"
#include "app_example_fixture.h"
#include "edi_read_whole.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <qwt_scale_div.h>
#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

std::string joined(const QStringList& lines) { return lines.join("\n").toStdString(); }

using gui_test::messageTexts;

// A run's pattern file as the EDI library reads it, without the GUI: its axes and its field,
// frequency fastest, then θ, φ and the component.
struct PatternFile {
    std::vector<double> frequencies, thetas, phis;
    std::vector<std::complex<double>> field;
    bool read = false;

    explicit PatternFile(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QString xml = QString::fromUtf8(f.readAll());
        // The variable of a class: the name its declaration gives just before the class.
        const auto nameOf = [&](const QString& cls) {
            const int at = xml.indexOf("Class=\"" + cls + "\"");
            const int start = xml.lastIndexOf("Name=\"", at) + 6;
            return at < 0 ? std::string() : xml.mid(start, xml.indexOf('"', start) - start).toStdString();
        };
        const std::string file = path.toStdString();
        std::vector<int> sizes;
        read = gui_test::readWhole(file, nameOf("Frequency"), sizes, nullptr, &frequencies) &&
               gui_test::readWhole(file, nameOf("Theta"), sizes, nullptr, &thetas) &&
               gui_test::readWhole(file, nameOf("Phi"), sizes, nullptr, &phis) &&
               gui_test::readWhole(file, nameOf("Field:RadiationPattern"), sizes, &field, nullptr) &&
               sizes == std::vector<int>{int(frequencies.size()), int(thetas.size()), int(phis.size()), 2};
    }
    static int indexOf(const std::vector<double>& axis, double value)
    {
        for (std::size_t i = 0; i < axis.size(); ++i)
            if (std::abs(axis[i] - value) <= 1e-9 * std::max(1.0, std::abs(value)))
                return static_cast<int>(i);
        return -1;
    }
    // The curve of that title ("45.0 ° @ 15.0 GHz @ x1 [Amplitude]"): the amplitude in dB along the
    // whole θ axis at its φ, frequency and component; none when the file holds no such cut.
    std::optional<QVector<QPointF>> curve(const QString& title) const
    {
        static const QRegularExpression form("^(\\S+) ° @ (\\S+) GHz @ x([12]) \\[Amplitude\\]$");
        const QRegularExpressionMatch m = form.match(title);
        if (!m.hasMatch())
            return std::nullopt;
        const int p = indexOf(phis, m.captured(1).toDouble()), f = indexOf(frequencies, m.captured(2).toDouble() * 1e9);
        const int c = m.captured(3).toInt() - 1;
        if (p < 0 || f < 0)
            return std::nullopt;
        QVector<QPointF> samples;
        const std::size_t nf = frequencies.size(), nt = thetas.size(), np = phis.size();
        for (std::size_t t = 0; t < nt; ++t) {
            const std::complex<double> z =
                field[std::size_t(f) + nf * (t + nt * (std::size_t(p) + np * std::size_t(c)))];
            samples.append({thetas[t], 20.0 * std::log10(std::max(std::abs(z), 3.162277660168379e-13))});
        }
        return samples;
    }
};

QVector<QPointF> samplesOf(const plot::PlotCurve& curve)
{
    QVector<QPointF> samples;
    for (std::size_t i = 0; i < curve.dataSize(); ++i)
        samples.append(curve.sample(static_cast<int>(i)));
    return samples;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList titlesOf(const plot::PlotWidget& window)
{
    QStringList titles;
    for (const plot::PlotCurve* c : window.curves())
        titles << c->title().text();
    titles.sort();
    return titles;
}

// The Edit menu's Undo and Redo as the user reads them ("-" after a text: the entry is off).
struct EditEntries {
    QString undo, redo;
    bool operator==(const EditEntries& o) const { return undo == o.undo && redo == o.redo; }
};

void PrintTo(const EditEntries& e, std::ostream* os)
{
    *os << "\"" << e.undo.toStdString() << "\", \"" << e.redo.toStdString() << "\"";
}

QAction* editEntry(ZoralGUI& gui, const QString& objectName)
{
    for (QAction* a : gui.form().menuEdit->actions())
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

EditEntries editEntries(ZoralGUI& gui)
{
    const auto shown = [&](const char* name) {
        QAction* a = editEntry(gui, name);
        return a ? a->text() + (a->isEnabled() ? "" : "-") : QString("<none>");
    };
    return {shown("editUndo"), shown("editRedo")};
}

struct PlotUndo : ExampleOpen {
    PlotUndo() { gui_test::userMessages().clear(); }

    analysis::AnalysisManager& tree(ZoralGUI& gui) { return *gui.results().resultsTree(); }

    // Analysis > Analyse Horn, OK in the launcher, OK in the progress dialog at the run's end; the
    // main window then shows the Results page.
    void analyse(ZoralGUI& gui)
    {
        bool failed = false;
        analyseHorn(gui, failed);
        ASSERT_FALSE(HasFailure()) << "the progress dialog never showed the end of its run";
        settle();
        ASSERT_FALSE(failed) << joined(messageTexts());
        gui.mainWindow()->resize(1400, 1000);
        gui.mainWindow()->show();
        QApplication::setActiveWindow(gui.mainWindow());
        gui.tabWidget()->setCurrentIndex(kTabResults);
        tree(gui).expandAll();
        settle();
    }

    // Results > Pattern Cuts > <frequency> > Plot all selected patterns: the window it opens.
    plot::PlotWidget* plotFrequency(ZoralGUI& gui, const QString& frequency)
    {
        analysis::AnalysisManager& results = tree(gui);
        results.expandAll();
        const QModelIndex cuts = findRow(results.model(), {}, "Cuts");
        QModelIndex row;
        for (int r = 0; r < results.model()->rowCount(cuts); ++r)
            if (results.model()->index(r, 0, cuts).data().toString() == frequency)
                row = results.model()->index(r, 0, cuts);
        EXPECT_TRUE(row.isValid()) << frequency.toStdString();
        QAction* entry = row.isValid() ? clickedRowEntry(results, row, "Plot all selected patterns") : nullptr;
        EXPECT_TRUE(entry);
        if (!entry)
            return nullptr;
        const QList<plot::PlotWidget*> before = plotWindows(gui);
        entry->trigger();
        settle();
        for (plot::PlotWidget* w : plotWindows(gui))
            if (!before.contains(w))
                return w;
        return nullptr;
    }

    // Results > Pattern Cuts > Recalculate cuts..., with the θ count (none: as shown), φ's end and
    // count typed, OK, and OK in the progress dialog at the computation's end.
    void recalculate(ZoralGUI& gui, std::optional<int> thetaCount, double phiEnd, int phiCount)
    {
        bool asked = false, closed = false;
        ModalAnswers answers;
        answers.once<analysis::CalculateCuts>([&](analysis::CalculateCuts& dialog) {
            asked = true;
            if (thetaCount)
                dialog.findChild<QSpinBox*>("thetaN")->setValue(*thetaCount);
            dialog.findChild<QDoubleSpinBox*>("phiEnd")->setValue(phiEnd);
            dialog.findChild<QSpinBox*>("phiN")->setValue(phiCount);
            dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (closed || !ok->isEnabled())
                return;
            closed = true;
            ok->click();
        });
        analysis::AnalysisManager& results = tree(gui);
        results.expandAll();
        QAction* entry = clickedRowEntry(results, findRow(results.model(), {}, "Cuts"), "Recalculate cuts...");
        ASSERT_TRUE(entry);
        entry->trigger();
        settle();
        ASSERT_TRUE(asked) << "no Recalculate cuts dialog " << joined(messageTexts());
        ASSERT_TRUE(closed) << joined(messageTexts());
    }

    QList<plot::PlotWidget*> plotWindows(ZoralGUI& gui)
    {
        QList<plot::PlotWidget*> windows;
        for (QMdiSubWindow* sub : tree(gui).analysisViewer()->subWindowList())
            if (auto* w = qobject_cast<plot::PlotWidget*>(sub->widget()))
                windows << w;
        return windows;
    }

    // The windows tiled in the results area, so that each shows its curves.
    void tile(ZoralGUI& gui)
    {
        tree(gui).analysisViewer()->tileSubWindows();
        settle();
    }

    // A click on the curve of that title where no other curve is near, as the user picks it: the
    // curve is then the window's selection, and the window has the keyboard focus.
    static plot::PlotCurve* curveTitled(plot::PlotWidget& window, const QString& title)
    {
        for (plot::PlotCurve* c : window.curves())
            if (c->title().text() == title)
                return c;
        return nullptr;
    }

    // A point of the curve on the canvas where no other curve is nearer; none where the curve has
    // no such point.
    static std::optional<QPoint> spotOf(plot::PlotWidget& window, plot::PlotCurve* curve)
    {
        std::optional<QPoint> spot;
        const std::size_t step = std::max<std::size_t>(1, curve->dataSize() / 60);
        for (std::size_t i = 0; i < curve->dataSize() && !spot; i += step) {
            const QPointF s = curve->sample(static_cast<int>(i));
            const QPoint p(qRound(window.canvasMap(curve->xAxis()).transform(s.x())),
                           qRound(window.canvasMap(curve->yAxis()).transform(s.y())));
            if (window.canvas()->rect().adjusted(5, 5, -5, -5).contains(p) && window.curveAt(p) == curve)
                spot = p;
        }
        return spot;
    }

    // The first of the titles whose curve the user can click apart from the others.
    static QString clickableOf(plot::PlotWidget& window, const QStringList& titles)
    {
        for (const QString& t : titles)
            if (plot::PlotCurve* c = curveTitled(window, t); c && spotOf(window, c))
                return t;
        return {};
    }

    static void clickCurve(plot::PlotWidget& window, const QString& title)
    {
        plot::PlotCurve* curve = curveTitled(window, title);
        ASSERT_TRUE(curve) << title.toStdString();
        window.setFocus();
        settle();
        const std::optional<QPoint> spot = spotOf(window, curve);
        ASSERT_TRUE(spot) << "no point of " << title.toStdString() << " lies apart from the other curves";
        QTest::mouseClick(window.canvas(), Qt::LeftButton, Qt::NoModifier, *spot);
        settle();
        ASSERT_EQ(window.selection(), QList<plot::PlotCurve*>{curve});
    }

    // A double click on the selected curve opens its properties page; its line made a pixel wider
    // and OK, as the user changes it.
    static void changeWidth(plot::PlotWidget& window)
    {
        ASSERT_EQ(window.selection().size(), 1);
        const plot::PlotCurve* curve = window.selection()[0];
        const double width = curve->pen().widthF();
        std::optional<QPoint> spot;
        for (std::size_t i = 0; i < curve->dataSize() && !spot; ++i) {
            const QPointF t = curve->sample(static_cast<int>(i));
            const QPoint p(qRound(window.canvasMap(curve->xAxis()).transform(t.x())),
                           qRound(window.canvasMap(curve->yAxis()).transform(t.y())));
            if (window.canvas()->rect().adjusted(5, 5, -5, -5).contains(p) && window.curveAt(p) == curve)
                spot = p;
        }
        ASSERT_TRUE(spot);
        QTest::mouseDClick(window.canvas(), Qt::LeftButton, Qt::NoModifier, *spot);
        settle();
        plot::PropertyPageCurve* page = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<plot::PropertyPageCurve*>(w); p && p->isVisible())
                page = p;
        ASSERT_TRUE(page) << "no curve properties page opened";
        page->findChild<QDoubleSpinBox*>("doubleSpinBox_Width")->setValue(width + 1);
        page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        settle();
        ASSERT_EQ(curve->pen().widthF(), width + 1);
    }

    // A key pressed in the window, as the user presses it there.
    static void press(plot::PlotWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        window.setFocus();
        settle();
        QTest::keyClick(&window, key, modifiers);
        settle();
    }

    // Edit > Undo or Edit > Redo picked from the menu when it can be picked.
    static void pickEdit(ZoralGUI& gui, const char* objectName)
    {
        QAction* entry = editEntry(gui, objectName);
        ASSERT_TRUE(entry);
        if (entry->isEnabled())
            entry->trigger();
        settle();
    }

    // Every window's curves are those the file holds, with its values: the expected titles, each
    // curve drawn along the file's whole θ axis at its angle, frequency and component.
    static void expectWindow(const plot::PlotWidget& window, QStringList expected, const PatternFile& file)
    {
        expected.sort();
        EXPECT_EQ(joined(titlesOf(window)), joined(expected));
        for (const plot::PlotCurve* c : window.curves()) {
            SCOPED_TRACE(c->title().text().toStdString());
            const std::optional<QVector<QPointF>> held = file.curve(c->title().text());
            ASSERT_TRUE(held) << "the file holds no such curve";
            const QVector<QPointF> shown = samplesOf(*c);
            ASSERT_EQ(shown.size(), held->size());
            for (int i = 0; i < shown.size(); ++i) {
                ASSERT_EQ(shown[i].x(), (*held)[i].x()) << i;
                ASSERT_NEAR(shown[i].y(), (*held)[i].y(), 1e-9 * (1 + std::abs((*held)[i].y()))) << i;
            }
        }
    }
};

// The titles of a window of the example's pattern cuts at one frequency, φ 0, 45 and 90 degrees.
QStringList patternTitles(const QString& frequency)
{
    QStringList titles;
    for (const char* phi : {"0.0", "45.0", "90.0"})
        for (const char* component : {"x1", "x2"})
            titles << QString("%1 ° @ %2 @ %3 [Amplitude]").arg(phi, frequency, component);
    return titles;
}

// The step a case takes on the first window's 90° curve, and in which order Undo and Redo come
// around the recalculation that takes the 90° plane out of the file.
enum class Step { Delete, Cut, Paste, Properties };
enum class Order { UndoThenRedo, RedoThenUndo };

struct UndoCase {
    const char* name;
    Step step;
    Order order;
};

void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

const UndoCase kCases[] = {
    {"DeleteUndoneThenRedone", Step::Delete, Order::UndoThenRedo},
    {"DeleteRedoneThenUndone", Step::Delete, Order::RedoThenUndo},
    {"CutUndoneThenRedone", Step::Cut, Order::UndoThenRedo},
    {"CutRedoneThenUndone", Step::Cut, Order::RedoThenUndo},
    {"PasteUndoneThenRedone", Step::Paste, Order::UndoThenRedo},
    {"PasteRedoneThenUndone", Step::Paste, Order::RedoThenUndo},
    {"PropertiesUndoneThenRedone", Step::Properties, Order::UndoThenRedo},
    {"PropertiesRedoneThenUndone", Step::Properties, Order::RedoThenUndo},
};

class PlotUndoAroundRecalculation : public PlotUndo, public ::testing::WithParamInterface<UndoCase> {};

// What the project's history holds, as the test expects it: the steps in order, the index, and
// which step can do nothing any more (its curves gone from the file). A step that can do nothing
// is taken off as soon as Undo or Redo would reach it.
struct History {
    struct Entry {
        char name;  // '1' the second window's step, '2' the case's step
        QString text;
        bool dead = false;
    };
    std::vector<Entry> steps;
    std::size_t index = 0;

    void push(char name, const QString& text)
    {
        steps.resize(index);
        steps.push_back({name, text});
        index = steps.size();
        tidy();
    }
    void undo()
    {
        if (index > 0)
            --index;
        tidy();
    }
    void redo()
    {
        if (index < steps.size())
            ++index;
        tidy();
    }
    void kill(char name)
    {
        for (Entry& e : steps)
            e.dead = e.dead || e.name == name;
        tidy();
    }
    void tidy()
    {
        while (index < steps.size() && steps[index].dead)
            steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(index));
        while (index > 0 && steps[index - 1].dead) {
            steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(index - 1));
            --index;
        }
    }
    bool done(char name) const
    {
        for (std::size_t i = 0; i < index; ++i)
            if (steps[i].name == name)
                return true;
        return false;
    }
    EditEntries entries() const
    {
        return {index > 0 ? "Undo " + steps[index - 1].text : QString("Undo-"),
                index < steps.size() ? "Redo " + steps[index].text : QString("Redo-")};
    }
};

}  // namespace

// Two windows of the run's pattern file: 15 GHz and 16 GHz. In the second the user cuts (or
// deletes) the 45° x2 curve; in the first, the case's step on the 90° x1 curve: Delete, Cut, Copy
// and Paste into the second window, or a wider line on its properties page. Undo and Redo come
// from the Edit menu before and after Recalculate cuts... with φ ending at 45° in two planes, which
// takes the 90° plane out of the file.
// After every move no curve is left that the file does not hold, every curve shows the file's
// values, and the Edit menu offers only steps that can still do something: the case's step goes
// when its curves go. The program comes through without a fault (in the sanitizer tree too).
TEST_P(PlotUndoAroundRecalculation, ReachesNoCurveThatIsGoneAndShowsOnlyWhatTheFileHolds)
{
    const UndoCase& c = GetParam();
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    QUndoStack* stack = gui.project()->undoStack();
    ASSERT_EQ(stack->count(), 0);
    const QString file = gui.project()->fileName() + "_data/Analysis_0001/horn1/cut.edi";
    plot::PlotWidget* first = plotFrequency(gui, "15.0 GHz");
    plot::PlotWidget* second = plotFrequency(gui, "16.0 GHz");
    ASSERT_TRUE(first && second);
    tile(gui);
    const QStringList firstTitles = patternTitles("15.0 GHz"), secondTitles = patternTitles("16.0 GHz");
    ASSERT_EQ(joined(titlesOf(*first)), joined(sorted(firstTitles)));
    ASSERT_EQ(joined(titlesOf(*second)), joined(sorted(secondTitles)));
    const QString target = "90.0 ° @ 15.0 GHz @ x1 [Amplitude]", other = "45.0 ° @ 16.0 GHz @ x2 [Amplitude]";
    // The second window's own step is told apart from the case's by its text.
    const bool otherCuts = c.step != Step::Cut;
    const QString otherText = otherCuts ? "cut curve(s)" : "delete curve(s)";
    const QString caseText = c.step == Step::Delete  ? "delete curve(s)"
                             : c.step == Step::Cut   ? "cut curve(s)"
                             : c.step == Step::Paste ? "paste curve(s)"
                                                     : "change curve properties";
    History history;
    const auto otherStep = [&] {
        ASSERT_NO_FATAL_FAILURE(clickCurve(*second, other));
        ASSERT_NO_FATAL_FAILURE(otherCuts ? press(*second, Qt::Key_X, Qt::ControlModifier)
                                          : press(*second, Qt::Key_Delete));
        history.push('1', otherText);
    };
    const auto caseStep = [&] {
        ASSERT_NO_FATAL_FAILURE(clickCurve(*first, target));
        if (c.step == Step::Delete) {
            ASSERT_NO_FATAL_FAILURE(press(*first, Qt::Key_Delete));
        } else if (c.step == Step::Cut) {
            ASSERT_NO_FATAL_FAILURE(press(*first, Qt::Key_X, Qt::ControlModifier));
        } else if (c.step == Step::Paste) {
            ASSERT_NO_FATAL_FAILURE(press(*first, Qt::Key_C, Qt::ControlModifier));
            ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_V, Qt::ControlModifier));
        } else {
            ASSERT_NO_FATAL_FAILURE(changeWidth(*first));
        }
        history.push('2', caseText);
    };
    // The windows as the history says: what the file holds, less what the done steps took out,
    // with what they pasted.
    const auto expectShown = [&](const std::string& after) {
        SCOPED_TRACE("after " + after);
        const PatternFile held(file);
        ASSERT_TRUE(held.read);
        const bool removed = (c.step == Step::Delete || c.step == Step::Cut) && history.done('2');
        const bool pasted = c.step == Step::Paste && history.done('2');
        QStringList inFirst, inSecond;
        for (const QString& t : firstTitles)
            if (held.curve(t) && !(removed && t == target))
                inFirst << t;
        for (const QString& t : secondTitles)
            if (held.curve(t) && !(history.done('1') && t == other))
                inSecond << t;
        if (pasted && held.curve(target))
            inSecond << target;
        ASSERT_EQ(plotWindows(gui), (QList<plot::PlotWidget*>{first, second}));
        expectWindow(*first, inFirst, held);
        expectWindow(*second, inSecond, held);
        EXPECT_EQ(editEntries(gui), history.entries());
        EXPECT_EQ(stack->count(), static_cast<int>(history.steps.size()));
    };
    using Move = std::function<void()>;
    const Move undo = [&] {
        ASSERT_NO_FATAL_FAILURE(pickEdit(gui, "editUndo"));
        history.undo();
        expectShown("Edit > Undo");
    };
    const Move redo = [&] {
        ASSERT_NO_FATAL_FAILURE(pickEdit(gui, "editRedo"));
        history.redo();
        expectShown("Edit > Redo");
    };
    // The recalculation names the curves it takes out of the windows, in their windows' order, and
    // the case's curve where its step holds it out of them.
    const auto recalculateWithoutTheTarget = [&] {
        const QString name = "Analysis_0001/horn1/cut.edi";
        const auto line = [&](const QString& title) { return "\"" + title + "\"\t In file:   " + name + "    "; };
        QStringList shownGone;
        for (const plot::PlotWidget* w : {first, second})
            for (const plot::PlotCurve* curve : w->curves())
                if (curve->title().text().startsWith("90.0"))
                    shownGone << line(curve->title().text());
        const bool held = c.step == Step::Paste ? !history.done('2') : c.step != Step::Properties && history.done('2');
        QString told = "ZORAL Analysis: The file " + name +
                       " was calculated again and no longer holds the values of these curves, which were taken out "
                       "of their windows:\n\n" +
                       shownGone.join("\n");
        if (held)
            told += "\n\nThe file " + name +
                    " was calculated again and no longer holds the values of these curves, taken out of their "
                    "windows before, which Undo and Redo can no longer bring back:\n\n" +
                    line(target);
        gui_test::userMessages().clear();
        ASSERT_NO_FATAL_FAILURE(recalculate(gui, std::nullopt, 45, 2));
        EXPECT_EQ(joined(messageTexts()), told.toStdString());
        gui_test::userMessages().clear();
        history.kill('2');
        expectShown("Recalculate cuts");
    };

    if (c.order == Order::UndoThenRedo) {
        // The case's step lies undone above the second window's when the file changes.
        ASSERT_NO_FATAL_FAILURE(otherStep());
        ASSERT_NO_FATAL_FAILURE(caseStep());
        ASSERT_NO_FATAL_FAILURE(expectShown("the steps"));
        for (const Move& move : {undo, undo})
            ASSERT_NO_FATAL_FAILURE(move());
        ASSERT_NO_FATAL_FAILURE(recalculateWithoutTheTarget());
        for (const Move& move : {redo, redo, undo, redo, undo, undo, redo})
            ASSERT_NO_FATAL_FAILURE(move());
    } else {
        // The case's step lies done below the second window's when the file changes.
        ASSERT_NO_FATAL_FAILURE(caseStep());
        ASSERT_NO_FATAL_FAILURE(otherStep());
        ASSERT_NO_FATAL_FAILURE(expectShown("the steps"));
        for (const Move& move : {undo, undo, redo, redo})
            ASSERT_NO_FATAL_FAILURE(move());
        ASSERT_NO_FATAL_FAILURE(recalculateWithoutTheTarget());
        for (const Move& move : {undo, undo, redo, redo, undo})
            ASSERT_NO_FATAL_FAILURE(move());
    }
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
}

INSTANTIATE_TEST_SUITE_P(Steps, PlotUndoAroundRecalculation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

namespace {

// What a window's axes show: per axis whether it is on, its two ends in the order drawn (an inverted
// axis runs from its larger end) and its major ticks.
struct AxesShown {
    bool enabled[QwtPlot::axisCnt] = {};
    double from[QwtPlot::axisCnt] = {}, to[QwtPlot::axisCnt] = {};
    QList<double> ticks[QwtPlot::axisCnt];
    bool operator==(const AxesShown& o) const
    {
        for (int a = 0; a < QwtPlot::axisCnt; ++a)
            if (enabled[a] != o.enabled[a] || from[a] != o.from[a] || to[a] != o.to[a] || ticks[a] != o.ticks[a])
                return false;
        return true;
    }
};

void PrintTo(const AxesShown& s, std::ostream* os)
{
    for (int a = 0; a < QwtPlot::axisCnt; ++a) {
        *os << "\n axis " << a << (s.enabled[a] ? " on " : " off ") << s.from[a] << " to " << s.to[a] << ", ticks";
        for (double t : s.ticks[a])
            *os << " " << t;
    }
}

AxesShown axesShown(const plot::PlotWidget& window)
{
    AxesShown s;
    for (int a = 0; a < QwtPlot::axisCnt; ++a) {
        const QwtScaleDiv& div = window.axisScaleDiv(a);
        s.enabled[a] = window.axisEnabled(a);
        s.from[a] = div.lowerBound();
        s.to[a] = div.upperBound();
        s.ticks[a] = div.ticks(QwtScaleDiv::MajorTick);
    }
    return s;
}

}  // namespace

// Results > horn1 > Return Loss > Plot selected return loss: one curve on a left axis that runs
// downwards (the return loss grows down the window). The curve clicked and deleted with the Delete
// key takes both axes off; Edit > Undo brings the curve back on the axes as they were, the left one
// still inverted, and so does Undo after a Redo.
TEST_F(PlotUndo, AReturnLossWindowsOnlyCurveDeletedAndUndoneKeepsItsAxes)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    ASSERT_NO_FATAL_FAILURE(pickFromTree(tree(gui), "Return_Loss", {}, "Plot selected return loss"));
    ASSERT_EQ(plotWindows(gui).size(), 1);
    plot::PlotWidget* window = plotWindows(gui)[0];
    tile(gui);
    ASSERT_EQ(window->curves().size(), 1);
    const QString title = window->curves()[0]->title().text();
    const AxesShown before = axesShown(*window);
    ASSERT_TRUE(before.enabled[QwtPlot::yLeft] && before.enabled[QwtPlot::xBottom]);
    ASSERT_GT(before.from[QwtPlot::yLeft], before.to[QwtPlot::yLeft]) << "the return loss axis runs downwards";

    ASSERT_NO_FATAL_FAILURE(clickCurve(*window, title));
    ASSERT_NO_FATAL_FAILURE(press(*window, Qt::Key_Delete));
    ASSERT_TRUE(window->curves().isEmpty());
    EXPECT_FALSE(window->axisEnabled(QwtPlot::yLeft));
    EXPECT_FALSE(window->axisEnabled(QwtPlot::xBottom));
    ASSERT_EQ(editEntries(gui), (EditEntries{"Undo delete curve(s)", "Redo-"}));

    ASSERT_NO_FATAL_FAILURE(pickEdit(gui, "editUndo"));
    ASSERT_EQ(window->curves().size(), 1);
    EXPECT_EQ(axesShown(*window), before);
    ASSERT_NO_FATAL_FAILURE(pickEdit(gui, "editRedo"));
    EXPECT_TRUE(window->curves().isEmpty());
    ASSERT_NO_FATAL_FAILURE(pickEdit(gui, "editUndo"));
    ASSERT_EQ(window->curves().size(), 1);
    EXPECT_EQ(axesShown(*window), before);
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
}

// A window of a cut of one angle: Recalculate cuts... with one θ and one φ, and Pattern Cuts >
// 15.0 GHz opened on it shows two curves of one point (the first window's curves, whose angles the
// file no longer holds, are taken out and named). Recalculated with 361 θ and three φ planes, both
// windows read the file again: the second shows the whole new cut along θ, as a window opened now
// does, not its one old point; the first stays empty.
TEST_F(PlotUndo, AWindowOfACutOfOneAngleShowsTheWholeCutOnceItIsCalculatedAgainWhole)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    const QString file = gui.project()->fileName() + "_data/Analysis_0001/horn1/cut.edi";
    plot::PlotWidget* first = plotFrequency(gui, "15.0 GHz");
    ASSERT_TRUE(first);
    ASSERT_NO_FATAL_FAILURE(recalculate(gui, 1, 0, 1));
    {
        const PatternFile held(file);
        ASSERT_TRUE(held.read);
        ASSERT_EQ(held.thetas.size(), 1u);
        ASSERT_EQ(held.phis.size(), 1u);
    }
    ASSERT_EQ(messageTexts().size(), 1) << joined(messageTexts());
    gui_test::userMessages().clear();
    EXPECT_TRUE(first->curves().isEmpty());
    plot::PlotWidget* second = plotFrequency(gui, "15.0 GHz");
    ASSERT_TRUE(second);
    const QStringList titles = {"0.0 ° @ 15.0 GHz @ x1 [Amplitude]", "0.0 ° @ 15.0 GHz @ x2 [Amplitude]"};
    {
        const PatternFile held(file);
        expectWindow(*second, titles, held);
    }

    ASSERT_NO_FATAL_FAILURE(recalculate(gui, 361, 90, 3));
    const PatternFile held(file);
    ASSERT_TRUE(held.read);
    ASSERT_EQ(held.thetas.size(), 361u);
    ASSERT_EQ(plotWindows(gui), (QList<plot::PlotWidget*>{first, second}));
    EXPECT_TRUE(first->curves().isEmpty());
    expectWindow(*second, titles, held);
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
}

// The first window's 90° x1 curve copied with Ctrl+C and pasted into the second window with Ctrl+V,
// then clicked there and the paste undone with Ctrl+Z: the curve is out of the window and no longer
// selected, so the Delete key takes nothing and makes no step. A delete of another curve of the
// second window then replaces the undone paste in the history (the pasted curve goes with it), and
// Undo and Redo of that delete reach only the curve it took.
TEST_F(PlotUndo, APastedCurveSelectedAndUndoneIsNoLongerSelected)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    const QString file = gui.project()->fileName() + "_data/Analysis_0001/horn1/cut.edi";
    plot::PlotWidget* first = plotFrequency(gui, "15.0 GHz");
    plot::PlotWidget* second = plotFrequency(gui, "16.0 GHz");
    ASSERT_TRUE(first && second);
    tile(gui);
    const QString pasted = "90.0 ° @ 15.0 GHz @ x1 [Amplitude]", other = "45.0 ° @ 16.0 GHz @ x2 [Amplitude]";
    const QStringList titles = patternTitles("16.0 GHz");
    const PatternFile held(file);
    ASSERT_TRUE(held.read);
    QUndoStack* stack = gui.project()->undoStack();

    ASSERT_NO_FATAL_FAILURE(clickCurve(*first, pasted));
    ASSERT_NO_FATAL_FAILURE(press(*first, Qt::Key_C, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_V, Qt::ControlModifier));
    expectWindow(*second, QStringList(titles) << pasted, held);
    ASSERT_NO_FATAL_FAILURE(clickCurve(*second, pasted));
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_Z, Qt::ControlModifier));
    expectWindow(*second, titles, held);
    EXPECT_TRUE(second->selection().isEmpty());
    EXPECT_EQ(editEntries(gui), (EditEntries{"Undo-", "Redo paste curve(s)"}));

    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_Delete));
    expectWindow(*second, titles, held);
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(editEntries(gui), (EditEntries{"Undo-", "Redo paste curve(s)"}));

    ASSERT_NO_FATAL_FAILURE(clickCurve(*second, other));
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_Delete));
    QStringList without = titles;
    without.removeAll(other);
    expectWindow(*second, without, held);
    EXPECT_EQ(editEntries(gui), (EditEntries{"Undo delete curve(s)", "Redo-"}));
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_Z, Qt::ControlModifier));
    expectWindow(*second, titles, held);
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_Y, Qt::ControlModifier));
    expectWindow(*second, without, held);
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_Z, Qt::ControlModifier));
    expectWindow(*second, titles, held);
    EXPECT_EQ(editEntries(gui), (EditEntries{"Undo-", "Redo delete curve(s)"}));
    expectWindow(*first, patternTitles("15.0 GHz"), held);
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
}

namespace {

// The titles of the curves a window's clipboard holds ("KAVRO/serialized-curves"), in order.
QStringList clipboardTitles()
{
    QStringList titles;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat("KAVRO/serialized-curves"))
        return {"<no curves>"};
    QDomDocument doc;
    doc.setContent(data->data("KAVRO/serialized-curves"));
    const QDomNodeList curves = doc.elementsByTagName("PlotCurve");
    for (int i = 0; i < curves.size(); ++i)
        titles << curves.at(i).firstChildElement("Legend").attribute("text");
    return titles;
}

}  // namespace

// Steps of both windows of the run's pattern file, done and undone around Recalculate cuts..., which
// takes the 90° plane out of the file: every step whose curves are all gone leaves the history,
// whichever window holds the keyboard focus when the Edit menu is read (its Undo and Redo follow
// the focus), and none of what is offered then is a step that could do nothing. In the first window
// the 90° x1 curve is copied and pasted into both windows, in the second its 90° x2 curve is
// deleted and its 45° x1 curve cut; the pastes are undone.
TEST_F(PlotUndo, StepsOfBothWindowsWhoseCurvesAreGoneLeaveTheHistoryWhereverTheFocusIs)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    const QString file = gui.project()->fileName() + "_data/Analysis_0001/horn1/cut.edi";
    plot::PlotWidget* first = plotFrequency(gui, "15.0 GHz");
    plot::PlotWidget* second = plotFrequency(gui, "16.0 GHz");
    ASSERT_TRUE(first && second);
    tile(gui);
    const QString copied = "90.0 ° @ 15.0 GHz @ x1 [Amplitude]", cut = "45.0 ° @ 16.0 GHz @ x2 [Amplitude]";
    const QString deleted =
        clickableOf(*second, {"90.0 ° @ 16.0 GHz @ x1 [Amplitude]", "90.0 ° @ 16.0 GHz @ x2 [Amplitude]"});
    ASSERT_FALSE(deleted.isEmpty()) << "no 90° curve of the second window lies apart from the others";
    QUndoStack* stack = gui.project()->undoStack();
    const auto entriesIn = [&](plot::PlotWidget* window) {
        window->setFocus();
        settle();
        return editEntries(gui);
    };
    ASSERT_NO_FATAL_FAILURE(clickCurve(*second, deleted));
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_Delete));
    ASSERT_NO_FATAL_FAILURE(clickCurve(*second, cut));
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_X, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(clickCurve(*first, copied));
    ASSERT_NO_FATAL_FAILURE(press(*first, Qt::Key_C, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_V, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(press(*first, Qt::Key_V, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(press(*first, Qt::Key_Z, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_Z, Qt::ControlModifier));
    ASSERT_EQ(stack->count(), 4);
    EXPECT_EQ(entriesIn(first), (EditEntries{"Undo cut curve(s)", "Redo paste curve(s)"}));

    ASSERT_NO_FATAL_FAILURE(recalculate(gui, std::nullopt, 45, 2));
    gui_test::userMessages().clear();
    const PatternFile held(file);
    ASSERT_TRUE(held.read);
    // Both pastes are gone with their curve; the delete, its curve gone too, lies below the cut,
    // which still holds a curve of the file.
    for (plot::PlotWidget* window : {first, second}) {
        SCOPED_TRACE(window == first ? "focus in the first window" : "focus in the second window");
        EXPECT_EQ(entriesIn(window), (EditEntries{"Undo cut curve(s)", "Redo-"}));
    }
    EXPECT_EQ(stack->count(), 2);
    QStringList secondShown;
    for (const QString& t : patternTitles("16.0 GHz"))
        if (held.curve(t) && t != cut)
            secondShown << t;
    expectWindow(*second, secondShown, held);
    // Undo of the cut reaches the delete, whose curve is gone: it leaves before it is offered.
    ASSERT_NO_FATAL_FAILURE(pickEdit(gui, "editUndo"));
    for (plot::PlotWidget* window : {second, first}) {
        SCOPED_TRACE(window == first ? "focus in the first window" : "focus in the second window");
        EXPECT_EQ(entriesIn(window), (EditEntries{"Undo-", "Redo cut curve(s)"}));
    }
    EXPECT_EQ(stack->count(), 1);
    expectWindow(*second, QStringList(secondShown) << cut, held);
    ASSERT_NO_FATAL_FAILURE(pickEdit(gui, "editRedo"));
    EXPECT_EQ(entriesIn(second), (EditEntries{"Undo cut curve(s)", "Redo-"}));
    expectWindow(*second, secondShown, held);
    QStringList firstShown;
    for (const QString& t : patternTitles("15.0 GHz"))
        if (held.curve(t))
            firstShown << t;
    expectWindow(*first, firstShown, held);
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
}

// Two Redo presses that come faster than the windows' walk over the history: the second reaches a
// cut whose curve Recalculate cuts... took out before that walk could take the step off. It does
// nothing: the clipboard keeps the curve copied since, the window its selection, and the step
// leaves the history without having been offered, so that the curve copied is still what Ctrl+V
// pastes.
TEST_F(PlotUndo, ARedoThatReachesAStepWhoseCurvesAreGoneDoesNothing)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    const QString file = gui.project()->fileName() + "_data/Analysis_0001/horn1/cut.edi";
    plot::PlotWidget* first = plotFrequency(gui, "15.0 GHz");
    plot::PlotWidget* second = plotFrequency(gui, "16.0 GHz");
    ASSERT_TRUE(first && second);
    tile(gui);
    const QString gone = "90.0 ° @ 15.0 GHz @ x1 [Amplitude]", other = "45.0 ° @ 16.0 GHz @ x2 [Amplitude]";
    QUndoStack* stack = gui.project()->undoStack();
    // The live step first, the step that dies above it; both undone.
    ASSERT_NO_FATAL_FAILURE(clickCurve(*second, other));
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_Delete));
    ASSERT_NO_FATAL_FAILURE(clickCurve(*first, gone));
    ASSERT_NO_FATAL_FAILURE(press(*first, Qt::Key_X, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(pickEdit(gui, "editUndo"));
    ASSERT_NO_FATAL_FAILURE(pickEdit(gui, "editUndo"));
    ASSERT_NO_FATAL_FAILURE(recalculate(gui, std::nullopt, 45, 2));
    gui_test::userMessages().clear();
    ASSERT_EQ(stack->count(), 2) << "the cut lies above the delete, out of the walk's reach";
    QStringList candidates;
    for (const QString& t : patternTitles("15.0 GHz"))
        if (!t.startsWith("90.0"))
            candidates << t;
    const QString copied = clickableOf(*first, candidates);
    ASSERT_FALSE(copied.isEmpty()) << "no curve of the first window lies apart from the others";
    ASSERT_NO_FATAL_FAILURE(clickCurve(*first, copied));
    ASSERT_NO_FATAL_FAILURE(press(*first, Qt::Key_C, Qt::ControlModifier));
    ASSERT_EQ(joined(clipboardTitles()), copied.toStdString());

    first->setFocus();
    settle();
    QAction* redo = editEntry(gui, "editRedo");
    ASSERT_TRUE(redo && redo->isEnabled());
    redo->trigger();
    redo->trigger();  // before the event loop runs again
    EXPECT_EQ(joined(clipboardTitles()), copied.toStdString());
    ASSERT_EQ(first->selection().size(), 1);
    EXPECT_EQ(first->selection()[0]->title().text(), copied);
    settle();
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(editEntries(gui), (EditEntries{"Undo delete curve(s)", "Redo-"}));
    const PatternFile held(file);
    ASSERT_TRUE(held.read);
    QStringList secondShown;
    for (const QString& t : patternTitles("16.0 GHz"))
        if (held.curve(t) && t != other)
            secondShown << t;
    ASSERT_NO_FATAL_FAILURE(press(*second, Qt::Key_V, Qt::ControlModifier));
    expectWindow(*second, QStringList(secondShown) << copied, held);
    EXPECT_EQ(editEntries(gui), (EditEntries{"Undo paste curve(s)", "Redo-"}));
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
}

// Two pattern windows of the run emptied by Recalculate cuts... (one θ and one φ left: no curve of
// theirs is in the file any more), a third showing the new cut: Results > Delete... of the run names
// all three with the file they showed, Yes closes them with the run, and after File > Save the
// project opened again has no window of it. So also when the emptied windows were saved and opened
// again before the run was deleted; and a window whose only curves the user's Delete took out (the
// step holds them) is the run's too.
TEST_F(PlotUndo, DeleteOfARunNamesAndClosesItsEmptiedWindows)
{
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "saved and opened again before the delete" : "deleted at once");
        ZoralGUI gui(ZORAL_BIN_DIR);
        const QString folder = dir.filePath(reopened ? "reopened" : "at_once");
        ASSERT_TRUE(QDir().mkpath(folder));
        gui.openProject(copyExampleProject(folder));
        ASSERT_TRUE(gui.project() && gui.project()->horn());
        ASSERT_NO_FATAL_FAILURE(analyse(gui));
        const QString project = gui.project()->fileName();
        const QString name = "Analysis_0001/horn1/cut.edi";
        ASSERT_TRUE(plotFrequency(gui, "15.0 GHz"));
        ASSERT_TRUE(plotFrequency(gui, "16.0 GHz"));
        ASSERT_NO_FATAL_FAILURE(recalculate(gui, 1, 0, 1));
        gui_test::userMessages().clear();
        for (plot::PlotWidget* w : plotWindows(gui))
            EXPECT_TRUE(w->curves().isEmpty());
        plot::PlotWidget* third = plotFrequency(gui, "15.0 GHz");
        ASSERT_TRUE(third);
        ASSERT_EQ(third->curves().size(), 2);
        if (reopened) {
            gui.form().action(ActionId::Save)->trigger();
            settle();
            gui.closeProject();
            gui.openProject(project);
            settle();
            ASSERT_EQ(plotWindows(gui).size(), 3);
            gui.tabWidget()->setCurrentIndex(kTabResults);
            settle();
        } else {
            // The third window's curves taken out by the user: the step holds them.
            // Its two curves of one point lie on each other: a click on the point takes one.
            tile(gui);
            for (int left = 2; left > 0; --left) {
                const plot::PlotCurve* c = third->curves().value(0);
                ASSERT_TRUE(c && c->dataSize() == 1);
                const QPointF s = c->sample(0);
                third->setFocus();
                QTest::mouseClick(third->canvas(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(qRound(third->canvasMap(c->xAxis()).transform(s.x())),
                                         qRound(third->canvasMap(c->yAxis()).transform(s.y()))));
                settle();
                ASSERT_EQ(third->selection().size(), 1);
                ASSERT_NO_FATAL_FAILURE(press(*third, Qt::Key_Delete));
                ASSERT_EQ(third->curves().size(), left - 1);
            }
        }
        QStringList titles;
        for (QMdiSubWindow* sub : tree(gui).analysisViewer()->subWindowList())
            titles << sub->windowTitle();
        ASSERT_EQ(titles.size(), 3);
        QString asked;
        ModalAnswers answers;
        answers.once<QMessageBox>([&](QMessageBox& box) {
            asked = box.windowTitle() + ": " + box.text();
            box.button(QMessageBox::Yes)->click();
        });
        analysis::AnalysisManager& results = tree(gui);
        results.expandAll();
        QAction* remove = clickedRowEntry(results, findRow(results.model(), {}, "Analysis"), "Delete...");
        ASSERT_TRUE(remove);
        remove->trigger();
        settle();
        QString question = "ZORAL: The following plots use data from files that will be deleted:\n\n";
        for (const QString& t : titles)
            question += t + ", uses:\n" + name + "\n\n";
        question +=
            "Choose 'No' to cancel the action.\nChoose 'Yes' if you wish to delete both the data files and "
            "plots.\nChoose 'Ignore' if you only wish to delete the data files.\n";
        EXPECT_EQ(asked.toStdString(), question.toStdString());
        EXPECT_TRUE(plotWindows(gui).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(project + "_data/Analysis_0001"));
        gui.form().action(ActionId::Save)->trigger();
        settle();
        gui.closeProject();
        gui.openProject(project);
        settle();
        EXPECT_TRUE(plotWindows(gui).isEmpty());
        EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
        gui_test::userMessages().clear();
    }
}

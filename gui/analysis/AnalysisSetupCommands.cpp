// AnalysisSetupCommands.cpp — adding and removing analyses, changing run comments.
#include "AnalysisSetupCommands.h"

#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisNames.h"
#include "AnalysisProject.h"
#include "AnalysisValues.h"
#include "MirrorFactory.h"
#include "ZoralProxy.h"

#include <cmath>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

namespace zoral::analysis {

// The step is two units of the start's second significant digit: 1.2e10 gives 1.2e10 + 2e9 =
// 1.4e10, while 9.5e9 gives 9.5e9 + 2e8 = 9.7e9. Starts of 1 or less, zero and negative values
// among them, take the plain +2 and never reach the logarithm.
double defaultEndFrequency(double startHz)
{
    if (startHz > 1)
        return startHz + 2 * std::pow(10.0, std::floor(std::log10(startHz)) - 1);
    return startHz + 2;
}

CommandAddRemoveAnalysis::CommandAddRemoveAnalysis(bool adding, const QString& name, const QString& excitation, int row,
                                                   QUndoCommand* parent,
                                                   const std::shared_ptr<AnalysisProject>& project,
                                                   const kavro::Unit& designFrequency)
    : QUndoCommand(parent), m_project(project), m_adding(adding), m_row(row)
{
    // Without a project the command stays empty: m_analysis is null, and insert() and remove()
    // then do nothing.
    if (!project)
        return;
    if (!adding) {
        m_analysis = project->analysisList()->findByName(name);
        // The row looked up replaces the one passed in, so that undoing the deletion puts the
        // analysis back where it was.
        m_row = project->analysisList()->rowOfName(name);
        setText(QObject::tr("delete analysis %1").arg(name));
        return;
    }
    // The objects are made here and not in redo(), which only inserts them. Undoing and redoing
    // thus moves the same analysis out of and into the list, and edits made to it in between are
    // kept.
    create(name, project);
    kavro::Unit start = qvariant_cast<kavro::Unit>(m_frequency->valueByPath("frequency_range:start_frequency"));
    kavro::Unit end = start;
    start.setUnit(designFrequency.unit());
    start.setValue(designFrequency.value());
    end.setUnit(designFrequency.unit());
    end.setValue(defaultEndFrequency(designFrequency.value()));
    m_frequency->setValueByPath("frequency_range:start_frequency", QVariant::fromValue(start));
    m_frequency->setValueByPath("frequency_range:end_frequency", QVariant::fromValue(end));
    setIntegerAt(m_frequency, "frequency_range:number_of_frequencies", 3);
    // -1 means at the end: with four analyses in the list the new one gets row 4.
    if (m_row == -1)
        m_row = project->analysisList()->rowCount();
    // Set for both excitations, so a fundamental-mode analysis already has a tracking mode to use
    // if it is switched later.
    setItemAt(m_analysis, "tracking_mode:mode", "TE21");
    setExcitation(excitation);
    // Comes last, so that what is written carries the range and excitation set above.
    send(project);
}

CommandAddRemoveAnalysis::CommandAddRemoveAnalysis(const QString& name, const QString& excitation, QUndoCommand* parent,
                                                   const std::shared_ptr<AnalysisProject>& project,
                                                   const kavro::Unit& start, const kavro::Unit& end)
    : QUndoCommand(parent), m_project(project), m_adding(true), m_row(-1)
{
    if (!project)
        return;
    create(name, project);
    m_row = project->analysisList()->rowCount();
    setItemAt(m_analysis, "tracking_mode:mode", "TE21");
    setExcitation(excitation);
    m_frequency->setValueByPath("frequency_range:start_frequency", QVariant::fromValue(start));
    m_frequency->setValueByPath("frequency_range:end_frequency", QVariant::fromValue(end));
    setIntegerAt(m_frequency, "frequency_range:number_of_frequencies", 3);
    send(project);
}

// Makes the analysis and its frequency object and links them by reference; the range itself is
// left to the constructors, which differ in where they take it from.
void CommandAddRemoveAnalysis::create(const QString& name, const std::shared_ptr<AnalysisProject>& project)
{
    m_analysis = createMirror("corrugated_horn_mode_matching", name.toStdString(), 0);
    setReferenceAt(m_analysis, "horn", project->hornObject());
    m_frequency = createMirror("frequency_range", frequencyObjectName(name).toStdString(), 0);
    setReferenceAt(m_analysis, "frequency", m_frequency);
    // The Edit menu names the step by the analysis it adds ("Undo add analysis Tx").
    setText(QObject::tr("add analysis %1").arg(m_analysis ? QString::fromStdString(m_analysis->name()) : name));
}

void CommandAddRemoveAnalysis::setExcitation(const QString& excitation)
{
    // The argument is the text shown to the user, compared with the same translated texts, while
    // the values stored are fixed keywords. The exterior analysis is switched on for the
    // fundamental mode and off for the tracking mode; any other text leaves both settings as they
    // were created.
    if (excitation == trFundamentalMode()) {
        setItemAt(m_analysis, "excitation", "fundamental_mode");
        setItemAt(m_analysis, "exterior_analysis", "on");
    } else if (excitation == trackingModeText()) {
        setItemAt(m_analysis, "excitation", "tracking_mode");
        setItemAt(m_analysis, "exterior_analysis", "off");
    }
}

void CommandAddRemoveAnalysis::send(const std::shared_ptr<AnalysisProject>& project)
{
    // Without a proxy nothing is sent, and the command still works on the project's list.
    if (!ZoralProxy::exists())
        return;
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    project->updateAnalysisModule(*proxy);
    // Written by itself because the new analysis joins the project's list only in redo(), so the
    // update of the project's objects before it does not cover it.
    proxy->writeObjects({m_analysis});
}

void CommandAddRemoveAnalysis::insert()
{
    const std::shared_ptr<AnalysisProject> project = m_project.lock();
    if (project && m_analysis)
        project->analysisList()->insertAnalysis(m_row, m_analysis);
}

void CommandAddRemoveAnalysis::remove()
{
    const std::shared_ptr<AnalysisProject> project = m_project.lock();
    // Removed by object and not by m_row, so the right analysis goes whatever row it has by then.
    if (project && m_analysis)
        project->analysisList()->removeAnalysis(m_analysis);
}

// Adding and deleting are mirror images: redoing one does what undoing the other does, and m_row,
// fixed at construction, serves both.
void CommandAddRemoveAnalysis::redo() { m_adding ? insert() : remove(); }

void CommandAddRemoveAnalysis::undo() { m_adding ? remove() : insert(); }

CommandChangeComments::CommandChangeComments(AnalysisManager* target, Comments comments, QUndoCommand* parent)
    : QUndoCommand(parent), m_target(target), m_new(std::move(comments))
{
    setText(QObject::tr("edit comments"));
}

// Touches just the runs listed; the others keep their comments. The target is a plain pointer that
// the command does not own, so it has to outlive the command.
void CommandChangeComments::apply(const Comments& comments)
{
    for (const auto& [run, text] : comments)
        m_target->setup()->setComment(run, text);
}

void CommandChangeComments::redo()
{
    if (!m_target)
        return;
    // redo() runs again after each undo, so the old comments are collected afresh, and before
    // apply() overwrites them. All runs are recorded, not just those in m_new: with runs A and B
    // and a new comment for A, undo() writes both back.
    m_old.clear();
    for (const QString& run : m_target->setup()->analysisAndOptimisationNames())
        m_old.append({run, m_target->setup()->comment(run)});
    apply(m_new);
}

void CommandChangeComments::undo()
{
    if (m_target)
        apply(m_old);
}

}  // namespace zoral::analysis

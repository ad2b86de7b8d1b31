// SplineConversion.cpp — the profile exchange command, its two builders and the point-count dialog.
#include "SplineConversion.h"

#include "ChannelCom.h"
#include "GeometryFactory.h"
#include "ProfileModules.h"
#include "TError.h"
#include "UserMessage.h"
#include "VariableGuard.h"
#include "WholeEntrySpinBoxes.h"
#include "ZoralProxy.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtDebug>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::editing {

// Replaces the profile of a profiled horn section as one undo step, and asks for the number of
// points of a spline. Both builders put the variable removals first and the exchange second under
// one composite, and prepare the new profile up front; the section itself changes only when the
// step is redone. For a spline, the new object is written to the analysis program, fitted there to
// the old profile and read back, while a change of type needs no fit request. Redo and undo run
// the same exchange with the two profiles swapped, and the profile not in use keeps no twin
// meanwhile.
CommandConvertToSpline::CommandConvertToSpline(const EditingProjectPtr& project, HornModulePtr module,
                                               SectionProfilePtr oldProfile, const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent), m_old(std::move(oldProfile)), m_module(std::move(module)), m_project(project)
{
}

// Both objects are given by name. For spline "s1", profile "p1" and n = 6 the text ends in
// "fit_to_profile : ref(p1), number_of_points : 6)", with s1 after "command object".
QString CommandConvertToSpline::reshapeCommand(const QString& spline, const QString& profile, int n)
{
    return QString("command object %1 reshape_spline_profile ( fit_to_profile : ref(%2), number_of_points : %3)")
        .arg(spline, profile)
        .arg(n);
}

QUndoCommand* CommandConvertToSpline::create(int n, const EditingProjectPtr& project, const HornModulePtr& module,
                                             const SectionProfilePtr& oldProfile)
{
    if (!oldProfile || !oldProfile->object() || !ZoralProxy::exists())
        return nullptr;
    // The step the user sees: the variables on the old profile go first, inside the same step.
    std::unique_ptr<QUndoCommand> step(newCompositeCommand(QObject::tr("Convert section profile to spline")));
    // Runs before the exchange command is made: children are redone in the order they were added,
    // so the variables are gone before the profile they refer to is replaced. Undo runs in reverse
    // and restores the profile first.
    if (!guardObject(project.get(), step.get(), oldProfile->object()))
        return nullptr;
    // The composite owns this child, so the plain pointer must not be deleted here; an early
    // return destroys both through step.
    auto* convert =
        new CommandConvertToSpline(project, module, oldProfile, "Convert section profile to spline.", step.get());
    const ClassBasePtr spline = GeometryFactory::convertToSpline(n, QString(), oldProfile->object());
    if (!spline)
        return nullptr;
    // The request below refers to the spline by name in the analysis program, so its twin has to
    // exist and be written before the fit.
    spline->recreateTwin();
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    try {
        if (project)
            project->updateAnalysisModule(*proxy);
        proxy->writeObject(spline);
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, "ZORAL", QObject::tr("Failed for perform operation...\n") + e.message);
        return nullptr;
    }
    try {
        proxy->channel()->request(reshapeCommand(QString::fromStdString(spline->name()),
                                                 QString::fromStdString(oldProfile->object()->name()), n)
                                      .toStdString());
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, "ZORAL", QObject::tr("Failed for perform operation...\n") + e.message);
        return nullptr;  // the spline and its twin go with the last pointer to it
    }
    proxy->readObject({spline});  // the fitted points
    // Made only after the read, so that the profile is created from an object already holding the
    // fitted points. Until here m_new is null, which exchange would treat as nothing to do.
    convert->m_new = GeometryFactory::createProfile(spline);
    spline->deleteTwin();  // made again when the command is done
    // Ownership passes to the caller. The section still has its old profile; the first redo puts
    // the new one in.
    return step.release();
}

// Unlike the spline builder it catches no TError, so an error leaves through the caller while step
// frees the half-built composite. A result of null means no old profile, an unchanged type, a
// refusal by the user or no new object.
QUndoCommand* CommandConvertToSpline::createForSection(const EditingProjectPtr& project, const HornModulePtr& module,
                                                       const SectionProfilePtr& oldProfile, const QString& typeName)
{
    if (!oldProfile || !oldProfile->object())
        return nullptr;
    if (oldProfile->object()->type() == typeName.toStdString())
        return nullptr;  // the same type: nothing to exchange, and nothing to ask
    std::unique_ptr<QUndoCommand> step(newCompositeCommand(QObject::tr("Convert section profile")));
    if (!guardObject(project.get(), step.get(), oldProfile->object()))
        return nullptr;
    auto* convert = new CommandConvertToSpline(project, module, oldProfile, "Convert section profile", step.get());
    const ClassBasePtr object = GeometryFactory::changeProfileType(oldProfile->object(), typeName, QString());
    if (!object || object == oldProfile->object())  // the same type: nothing to exchange
        return nullptr;
    convert->m_new = GeometryFactory::createProfile(object);
    dropTwins(object);  // made again when the command is done
    return step.release();
}

// Redo passes the old profile as out and the new one as in, undo the reverse. A module that is not
// a profiled section, or a null in, leaves everything as it was; a null out only skips the
// dropping of its twins.
void CommandConvertToSpline::exchange(const SectionProfilePtr& out, const SectionProfilePtr& in)
{
    auto* section = dynamic_cast<HornModuleProfiled*>(m_module.get());
    if (!section || !in)
        return;
    // The incoming profile's twin first, so that the section never refers to a missing object;
    // the outgoing one's only after the section has been sent with its new profile.
    bringBackTwins(in->object());
    section->setProfile(in);
    // The command holds the project weakly, so a command left on an undo stack does not keep it
    // alive. With the project gone the section still gets its profile, but nothing is sent or
    // announced.
    const EditingProjectPtr project = m_project.lock();
    if (project) {
        sendProjectToAnalysis(*project);
        project->notifyChanged();
    }
    if (out)
        dropTwins(out->object());
}

// Only collects a number: the caller reads pointCount after the dialog is accepted and builds the
// command itself. Widgets and layouts are owned through their Qt parents, so nothing is deleted by
// hand.
ConvertToSpline::ConvertToSpline(QWidget* parent) : QDialog(parent)
{
    setObjectName("ConvertToSpline");
    resize(400, 300);
    setWindowTitle(tr("Convert to Spline"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("vboxLayout");
    auto* heading = new QHBoxLayout;
    heading->setObjectName("hboxLayout");
    auto* title = new QLabel(tr("Convert section profile to spline"), this);
    title->setObjectName("label_2");
    heading->addWidget(title);
    heading->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(heading);
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName("vboxLayout1");
    auto* row = new QHBoxLayout;
    row->setObjectName("hboxLayout1");
    auto* label = new QLabel(tr("Select number of control points"), frame);
    label->setObjectName("label");
    m_points = new zoral::widgets::WholeEntrySpinBox(frame);
    m_points->setObjectName("spinBox");
    // No maximum is set here; the upper limit of 99 is the default of QSpinBox.
    m_points->setMinimum(4);
    m_points->setValue(4);
    label->setBuddy(m_points);
    row->addWidget(label);
    row->addWidget(m_points);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addLayout(row);
    inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName("hboxLayout2");
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName("cancelButton");
    auto* ok = new QPushButton(tr("C&onvert"), this);
    ok->setObjectName("okButton_2");
    buttons->addWidget(cancel);
    buttons->addItem(new QSpacerItem(111, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(ok);
    outer->addLayout(buttons);
    // The keyboard goes from the number to Convert and then to Cancel, although Cancel stands on
    // the left.
    setTabOrder(m_points, ok);
    setTabOrder(ok, cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int ConvertToSpline::pointCount() const { return m_points->value(); }

}  // namespace zoral::editing

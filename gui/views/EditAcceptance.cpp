// EditAcceptance.cpp — the write of the horn into zoral-analysis after an edit, the outline check,
// and the removal of a refused step.
#include "EditAcceptance.h"

#include "ChannelCom.h"
#include "Horn.h"
#include "MeshCheck.h"
#include "TError.h"
#include "UndoSteps.h"
#include "ValueLimits.h"
#include "ZoralProxy.h"

#include <QRegularExpression>
#include <QUndoCommand>
#include <QUndoStack>

#include <utility>
#include <vector>

using namespace zoral::link;
using namespace zoral::values;

namespace zoral::views {

namespace {

int g_activeChecks = 0;

// The program's first reason in a refusal that joins its report lines ("ERROR: The conductivity
// must be positive  ERROR: Not able to execute message. ..."): the lines after it only say that
// the write failed.
// How the link's refusal of an object's attribute begins.
const QString kRefusalOpening = QStringLiteral("zoral-analysis refuses");

QString firstReason(const QString& message)
{
    static const QRegularExpression marker("\\b(ERROR|FATAL|WARNING)\\s*:");
    // The link puts a line naming the refused attribute and object before the program's reports.
    const QRegularExpressionMatch first = marker.match(message);
    const QString header = first.hasMatch() ? message.left(first.capturedStart()).simplified() : QString();
    for (const QString& part :
         message.mid(first.hasMatch() ? first.capturedStart() : 0).split(marker, Qt::SkipEmptyParts))
        if (const QString reason = part.simplified(); !reason.isEmpty())
            return header.isEmpty() ? reason : header + " " + reason;
    return message.simplified();
}

// A report line as a sentence: ended by a full stop.
QString sentence(const QString& text)
{
    const QString t = text.trimmed();
    return t.endsWith('.') ? t : t + ".";
}

}  // namespace

std::optional<QString> analysisRefusal(const geometry::Horn& horn)
{
    const ClassBasePtr object = horn.object();
    if (!object || !ZoralProxy::exists())
        return std::nullopt;
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    if (!proxy->channel() || !proxy->channel()->isConnected())
        return std::nullopt;
    std::vector<ClassBasePtr> objects{object};
    for (const ClassBasePtr& o : object->allReferences())
        objects.push_back(o);
    try {
        proxy->refreshObjects();
        for (const ClassBasePtr& o : objects) {
            try {
                proxy->writeOneObject(o);
            } catch (const TError& e) {
                if (!proxy->channel()->isConnected())
                    throw;
                // The link names the refused attribute and its object; a refusal of the whole
                // object comes without that line and is named here.
                const QString reason = firstReason(e.message);
                return reason.startsWith(kRefusalOpening)
                           ? reason
                           : QString("%1 %2: %3").arg(kRefusalOpening, QString::fromStdString(o->name()), reason);
            }
        }
        proxy->refreshObjects();
    } catch (const TError&) {
        return std::nullopt;  // the link is gone: the shell reports that, and no edit is to blame
    }
    return std::nullopt;
}

CheckedEdit::CheckedEdit(QUndoStack* stack, std::shared_ptr<geometry::Horn> horn, OutlineFault fault)
    : CheckedEdit(stack, HornNow([horn = std::move(horn)] { return horn; }), fault)
{
}

CheckedEdit::CheckedEdit(QUndoStack* stack, HornNow horn, OutlineFault fault)
    : m_stack(stack),
      m_horn(std::move(horn)),
      m_fault(fault),
      m_index(stack ? stack->index() : 0),
      m_meshSound(true),
      m_nested(g_activeChecks > 0)
{
    if (const std::shared_ptr<geometry::Horn> h = m_horn && !m_nested ? m_horn() : nullptr)
        m_meshSound = !geometry::hornMeshFault(*h);
    ++g_activeChecks;
}

CheckedEdit::~CheckedEdit()
{
    if (!m_finished)
        --g_activeChecks;
}

bool CheckedEdit::active() { return g_activeChecks > 0; }

bool CheckedEdit::finish()
{
    if (m_finished)
        return true;
    struct Done {
        bool& finished;
        ~Done()
        {
            finished = true;
            --g_activeChecks;
        }
    } done{m_finished};
    if (m_nested || !m_stack || !m_horn || m_stack->index() != m_index + 1)
        return true;  // nothing pushed (or merged into an earlier step): nothing to check
    const auto refusalNow = [this]() -> std::optional<QString> {
        const std::shared_ptr<geometry::Horn> horn = m_horn();
        return horn ? analysisRefusal(*horn) : std::nullopt;
    };
    // The program's own refusal first: its reason is the one the user would meet at the Save.
    if (const std::optional<QString> refusal = refusalNow()) {
        m_stack->undo();
        if (refusalNow()) {
            // Refused before the edit as well: the edit is not what the program refuses, and stays.
            m_stack->redo();
            refusalNow();
            return true;
        }
        // Off the history, so that Redo cannot bring back what was refused (nor offer it); the
        // stack keeps its clean state where the step had left it.
        widgets::dropUndoneStep(m_stack);
        tellLater("The change is undone. " + sentence(*refusal));
        return false;
    }
    const std::shared_ptr<geometry::Horn> horn = m_horn();
    const std::optional<QString> outline =
        m_meshSound && horn ? geometry::hornMeshFault(*horn) : std::optional<QString>();
    if (!outline)
        return true;
    if (m_fault == OutlineFault::Told) {
        // The exterior is named only where the horn has one to move.
        const QString mend = horn->exterior() ? " Move the exterior's points, or change the sections, before the horn "
                                                "is analysed."
                                              : " Change the sections before the horn is analysed.";
        tellLater("Every run of the horn will stop until its outline is mended: " + sentence(*outline) + mend);
        return true;
    }
    m_stack->undo();
    widgets::dropUndoneStep(m_stack);
    refusalNow();  // the program's objects as the horn holds them again
    tellLater("The change is undone: every run of the horn would stop. " + sentence(*outline));
    return false;
}

bool pushChecked(QUndoStack* stack, QUndoCommand* command, const std::shared_ptr<geometry::Horn>& horn,
                 OutlineFault fault)
{
    if (!command)
        return true;
    if (!stack) {
        delete command;
        return false;
    }
    CheckedEdit check(stack, horn, fault);
    stack->push(command);
    return check.finish();
}

}  // namespace zoral::views

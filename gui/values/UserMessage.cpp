// UserMessage.cpp — the process-wide message handler.
#include "UserMessage.h"

#include <QtDebug>

namespace zoral::values {

namespace {
// A function-local static is built on first use, so a message shown during another file's static
// initialisation still finds the default handler.
UserMessageHandler& handler()
{
    static UserMessageHandler h = [](MessageKind, const QString& title, const QString& text) {
        qWarning().noquote() << title << ":" << text;
    };
    return h;
}
}  // namespace

// Callers can pass the returned handler back in to restore it.
UserMessageHandler setUserMessageHandler(UserMessageHandler h)
{
    UserMessageHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void showUserMessage(MessageKind kind, const QString& title, const QString& text) { handler()(kind, title, text); }

}  // namespace zoral::values

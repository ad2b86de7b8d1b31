// UserMessage.h — message boxes as the non-widget layers see them: a replaceable handler, so that
// the program shows real boxes while tests and headless runs record or log them.
#pragma once
#include <QString>

#include <functional>

namespace zoral::values {

enum class MessageKind { Information, Warning, Critical };
using UserMessageHandler = std::function<void(MessageKind, const QString& title, const QString& text)>;

// Replaces the handler; returns the previous one. The default writes to qWarning.
UserMessageHandler setUserMessageHandler(UserMessageHandler handler);
void showUserMessage(MessageKind kind, const QString& title, const QString& text);

}  // namespace zoral::values

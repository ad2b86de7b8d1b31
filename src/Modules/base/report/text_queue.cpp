// text_queue.cpp — text queues and the internal command queue.
#include "base/report/text_queue.h"

namespace zoral {

// Keeps lines in first-in first-out order, both in queues the caller owns and in one process-wide
// command queue built on the same operations. The command queue counts as unused until its first
// accepted add, and taking from it or clearing it before then reports status 1. Nothing here
// locks, so calls from several threads need outside ordering.
void TEXT_QUEUE_INIT(TextQueue& queue) { queue.lines.clear(); }

void TEXT_QUEUE_PUSH(TextQueue& queue, const std::optional<std::string>& line) { queue.lines.push_back(line); }

void TEXT_QUEUE_POP(TextQueue& queue, std::optional<std::string>& line)
{
    if (queue.lines.empty())
        return;
    // The entry is removed either way, so a caller that must notice an unallocated head resets its
    // output first.
    if (queue.lines.front())  // an unallocated head leaves the output as it was
        line = queue.lines.front();
    queue.lines.pop_front();
}

bool TEXT_QUEUE_IS_EMPTY(const TextQueue& queue) { return queue.lines.empty(); }

void TEXT_QUEUE_CLEAR(TextQueue& queue) { queue.lines.clear(); }

namespace {
struct InternQueue {
    TextQueue queue;
    bool initialised = false;
};
InternQueue& intern()
{
    static InternQueue q;
    return q;
}
}  // namespace

void INTERN_QUEUE_ADD(const std::optional<std::string>& line, int& status)
{
    status = 1;
    // A refused line does not mark the queue as used.
    if (!line)
        return;
    if (!intern().initialised) {
        TEXT_QUEUE_INIT(intern().queue);
        intern().initialised = true;
    }
    TEXT_QUEUE_PUSH(intern().queue, line);
    status = 0;
}

void INTERN_QUEUE_TAKE(std::optional<std::string>& line, int& status)
{
    status = 1;
    if (!intern().initialised || TEXT_QUEUE_IS_EMPTY(intern().queue))
        return;
    // Guarantees an allocated result, since the pop leaves its output alone for an unallocated
    // head.
    line = std::string();
    TEXT_QUEUE_POP(intern().queue, line);
    status = 0;
}

void INTERN_QUEUE_CLEAR(int& status)
{
    status = 1;
    // Clearing keeps the mark, so clearing an already emptied queue still succeeds.
    if (!intern().initialised)
        return;
    TEXT_QUEUE_CLEAR(intern().queue);
    status = 0;
}

bool INTERN_QUEUE_IS_EMPTY() { return TEXT_QUEUE_IS_EMPTY(intern().queue); }

void intern_queue_reset() { intern() = InternQueue{}; }

}  // namespace zoral

// text_queue.h — first-in first-out queues of text lines, and the internal command queue that a
// compute run takes its command lines from.
#pragma once
#include <deque>
#include <optional>
#include <string>

namespace zoral {

// Lines are copied in and out; an unallocated line may be queued.
struct TextQueue {
    std::deque<std::optional<std::string>> lines;
};
void TEXT_QUEUE_INIT(TextQueue& queue);
void TEXT_QUEUE_PUSH(TextQueue& queue, const std::optional<std::string>& line);
void TEXT_QUEUE_POP(TextQueue& queue, std::optional<std::string>& line);
bool TEXT_QUEUE_IS_EMPTY(const TextQueue& queue);
void TEXT_QUEUE_CLEAR(TextQueue& queue);

// The internal command queue: status 0 success, 1 otherwise.
void INTERN_QUEUE_ADD(const std::optional<std::string>& line, int& status);
void INTERN_QUEUE_TAKE(std::optional<std::string>& line, int& status);
void INTERN_QUEUE_CLEAR(int& status);
bool INTERN_QUEUE_IS_EMPTY();
void intern_queue_reset();  // back to "never used" (tests)

}  // namespace zoral

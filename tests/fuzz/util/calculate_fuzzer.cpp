// Any bytes as the text of a `calculate` command: the evaluator must end with a value and a status
// text, never crash, overflow the stack or run past the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/expr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string status;
    zoral::EXPR_CALCULATE(text, status);
    if (status.empty() || status.size() > 255)
        std::abort();  // every evaluation ends with "OK" or a message of bounded length
    return 0;
}

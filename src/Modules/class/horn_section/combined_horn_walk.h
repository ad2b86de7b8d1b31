// combined_horn_walk.h — what the combined horn's files share: the referenced objects as the walks
// see them, and the guard that turns combined horns listing each other into a report.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

inline constexpr std::string_view kCombinedCycleText =
    "A combined horn section cannot reference itself through other combined horn sections";

// One object named by a combined horn.
struct SectionRef {
    int number = 0;    // object number
    int instance = 0;  // slot in the horn_section table; 0 when the object is no defined horn_section
    int kind = 0;      // kind code of horn_section (1..4), 0 for none
    std::string name;  // for reports
};
SectionRef combined_section(int number);
// Why a section of a horn's list adds nothing to it, in the words the horn refuses it with: an
// object of a class that only gathers the section kinds (horn_section itself, or
// circular_symmetric_horn_section: its mesh is empty, as the class's own is), or a combined horn
// that joins no sections. Nothing for a section that makes modules.
std::optional<std::string> empty_section_refusal(const SectionRef& section);

// The exterior (kind 3) or reflector (kind 4) a horn names, checked to be of that kind; false with
// a FATAL report for the owner under routine otherwise.
bool referenced_part(int number, int kind, std::string_view routine, int owner, SectionRef& part, int& status);

// Marks a combined horn as being walked for as long as the guard lives. A horn met again while it is
// being walked lists itself through others: the walk must stop there instead of recursing.
class CombinedWalk {
public:
    explicit CombinedWalk(int instance);
    ~CombinedWalk();
    CombinedWalk(const CombinedWalk&) = delete;
    CombinedWalk& operator=(const CombinedWalk&) = delete;
    // True (with a FATAL report under routine, status 1) when the horn is already being walked.
    bool refuse(int number, std::string_view routine, int& status) const;

private:
    static std::vector<int>& active();
    bool m_cycle = false;
};

}  // namespace zoral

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
// Why a section of a horn's list adds nothing to it: an object of a class that only gathers the
// section kinds (horn_section itself, or circular_symmetric_horn_section: no kind, length 0 and an
// empty mesh), or a combined horn that joins no sections. Nothing for a section that makes modules.
std::optional<std::string> empty_section_text(const SectionRef& section);
// A section of horn `owner`'s list that adds nothing (empty_section_text): true, after a WARNING on
// behalf of the horn under routine, which names the section; every walk of the horn (its length,
// its mesh, its exports) passes over it so, and the horn is its other sections joined. The warning
// is told once per command for the horn and the section, however many walks meet it.
bool passes_over_empty_section(int owner, const SectionRef& section, std::string_view routine);
// Why horn section `number` cannot be meshed, analysed or exported: it makes no module (an object
// of a gathering class, a combined horn none of whose sections adds one), in one text that names
// it. Nothing for one that makes modules, or that is no horn section of kind 1 or 2 (or none).
std::optional<std::string> no_modules_refusal(int number);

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

// horn_objects.h — object-file text for combined horns and the text searches their tests share,
// in-process and through zoral-analysis alike.
#pragma once
#include <cstddef>
#include <string>
#include "text_checks.h"

namespace zoral::combined_horn_test {

using zoral_test::has;

inline int count_of(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// A copper circular waveguide section; extra holds further attribute lines, each ending ",\n".
inline std::string waveguide(const std::string& name, const std::string& radius, const std::string& length,
                             const std::string& extra = "")
{
    return name + " circular_waveguide_section\n(\n radius : " + radius + ",\n length : " + length + ",\n" + extra +
           " conductivity : 5.8e7 S/m\n)\n";
}
// A combined horn of the sections (a list of refs); extra is appended after the list.
inline std::string combined(const std::string& name, const std::string& sections, const std::string& extra = "")
{
    return name + " combined_horn_section\n(\n horn_sections : sequence(" + sections + ")" + extra + "\n)\n";
}

// A 20 mm waveguide throat, a six-slot corrugated taper over 60 mm and an 80 mm smooth flare:
// radius 10 mm at the throat, 40 mm at the aperture.
inline const std::string kThreeSections =
    waveguide("wg", "10 mm", "20 mm") +
    "p1 linear_profile\n(\n input_radius : 10 mm,\n output_radius : 20 mm,\n length : 60 mm\n)\n"
    "cs single_depth_corrugated_section\n(\n width_to_pitch_ratio : 0.8,\n profile : ref(p1),\n start_depth : 8 mm,\n"
    " end_depth : 4 mm,\n number_of_slots : 6,\n conductivity : 5.8e7 S/m\n)\n"
    "p2 exponential_profile\n(\n input_radius : 20 mm,\n output_radius : 40 mm,\n length : 80 mm\n)\n"
    "fl smooth_walled_section\n(\n profile : ref(p2),\n conductivity : 5.8e7 S/m\n)\n" +
    combined("h", "ref(wg), ref(cs), ref(fl)");

}  // namespace zoral::combined_horn_test

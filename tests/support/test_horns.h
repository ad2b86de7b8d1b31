// test_horns.h — small horns the end-to-end tests analyse with zoral-analysis, written once.
#pragma once
#include <string>

namespace zoral_test {

// The frequency_range set text of a single frequency at 15 GHz.
inline const std::string kOneFrequency15GHz =
    "struct(start_frequency: 15 GHz, end_frequency: 15 GHz, number_of_frequencies: 1)";

// A 20 mm feed of radius 9.5 mm and a smooth conical flare (flare_profile), analysed by horn1 without
// the outside over the frequency range f1 given as its set text.
inline std::string feed_and_flare(const std::string& frequency_range)
{
    return "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : " +
           frequency_range +
           " )\n"
           "command object feed create circular_waveguide_section\n"
           "command object feed set ( radius : 9.5 mm, length : 20 mm, conductivity : 5.8e7 S/m )\n"
           "command object flare_profile create linear_profile\n"
           "command object flare_profile set ( input_radius : 9.5 mm, output_radius : 20 mm, length : 60 mm )\n"
           "command object flare create smooth_walled_section\n"
           "command object flare set ( profile : ref(flare_profile), conductivity : 5.8e7 S/m )\n"
           "command object horn create combined_horn_section\n"
           "command object horn set ( horn_sections : sequence(ref(feed), ref(flare)) )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(horn), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\" )\n";
}

}  // namespace zoral_test

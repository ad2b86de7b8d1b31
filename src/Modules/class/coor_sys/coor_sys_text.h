// coor_sys_text.h — the out-file and message lines of coordinate-system objects, as texts.
#pragma once
#include <array>
#include <string>

#include "class/coor_sys/frame_algebra.h"

namespace zoral {

// " Origin : " and, per component, its value as written (exponent-14), a blank and the first four
// characters of its unit name, blank-padded.
std::string origin_echo_line(const Vec3& values, const std::array<std::string, 3>& units);
// label (" X_axis : ", "New Z_axis : ", ...) and three components in fixed layout: width 12 with
// 6 decimals after a set, width 10 with 5 decimals after a change of base.
std::string axis_echo_line(const std::string& label, const Vec3& v, int width = 12, int decimals = 6);
// " Base name : " and the name blank-padded to 132 characters.
std::string base_name_line(const std::string& name);

// The name of the global coordinate system in reports.
inline const std::string kGlobalCoorSysName = "Global_coor_sys";

// The lines of get_coor_sys for a frame expressed in its base: the out-file lines in object-file
// syntax (origin, x, y, z axes) and the message lines (name line first, then origin and axes).
struct CoorSysReport {
    std::array<std::string, 4> out_lines;
    std::array<std::string, 5> message_lines;
};
CoorSysReport coor_sys_report(const std::string& object_name, const std::string& base_name, const Frame& local);

}  // namespace zoral

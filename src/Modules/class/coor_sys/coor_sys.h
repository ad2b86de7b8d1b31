// coor_sys.h — coordinate-system objects: the record and the routines of the coor_sys class module.
#pragma once
#include <string_view>

#include "class/coor_sys/frame_algebra.h"
#include "framework/attributes/attribute_tree.h"

namespace zoral {

// A coordinate system relative to its base: lengths in metres; after a successful set the axes
// are unit vectors with z = x cross y.
struct COOR_SYS_RECORD {
    Vec3 origin{0.0, 0.0, 0.0};
    Vec3 x_axis{1.0, 0.0, 0.0}, y_axis{0.0, 1.0, 0.0}, z_axis{0.0, 0.0, 1.0};
    int base = 0;              // object number of the base; 0 = the global coordinate system
    bool initialised = false;  // true once create has marked the object complete
    int number = 0;            // the object this record belongs to
    ATTRIBUTE_TREE tree;
};

// Installs with the object manager what the module answers before its handlers run: a base named
// in get_coor_sys or coor_sys_change_base that is no defined object is the handler's own refusal.
void COOR_SYS_INSTALL();
// The router and its handlers. status 0 on success; on failure the routine has reported why.
void COOR_SYS_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      int& status);
void COOR_SYS_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void COOR_SYS_DEL(int number, std::string_view name, std::string_view class_name, int& status);
void COOR_SYS_SET(int number, std::string_view name, std::string_view class_name, int& status);
void COOR_SYS_GET(int number, std::string_view name, std::string_view class_name, int& status);
void COOR_SYS_CHANGE_BASE(int number, std::string_view name, std::string_view class_name, int& status);

// Global origin (metres) and unit axes of a coordinate system (0: the global one). On failure the
// outputs keep what they held; the failure is reported for the object asked for.
void COOR_GLOBAL(int number, Vec3& origin, Vec3& x_axis, Vec3& y_axis, Vec3& z_axis, int& status);
// Called for a record that is not initialised; it never succeeds (records are initialised by
// create and set) and reports why.
void COOR_SYS_INIT(int number, int instance, int& status);

// The module's record of a defined coor_sys object, or nullptr.
COOR_SYS_RECORD* coor_sys_record(int number);
template <class Record>
class CLASS_POINTER_TABLE;
CLASS_POINTER_TABLE<COOR_SYS_RECORD>& coor_sys_table();

}  // namespace zoral

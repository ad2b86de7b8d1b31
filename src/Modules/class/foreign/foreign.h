// foreign.h — objects of classes without a module of their own: their attributes are kept as read
// and written back unchanged.
#pragma once
#include <string_view>

namespace zoral {

struct ATTRIBUTE_TREE;

void FOREIGN_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                     int& status);
void FOREIGN_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void FOREIGN_DEL(int number, int& status);
void FOREIGN_SET(int number, std::string_view name, int& status);
int foreign_slot_count();  // the module's table size (tests)
// The attribute tree of a defined object of this module, or nullptr (tests: what an object holds).
const ATTRIBUTE_TREE* foreign_tree(int number);

// Objects of a defined class that the program keeps for the GUI and never uses (plot windows, beam
// tubes): held, set, written back and deleted as foreign objects are; besides that the GUI's data
// mode ("get_channel", "set_channel") reads and writes their attributes and the object manager reads
// their tree ("get_object_data"), as it does for every object of a defined class. They are complete
// from creation, since no run needs anything of them. Any other word fails as it does for foreign
// objects.
void FOREIGN_KEPT_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                          int& status);

}  // namespace zoral

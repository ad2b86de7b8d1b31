// foreign.h — objects of classes without a module of their own: their attributes are kept as read
// and written back unchanged.
#pragma once
#include <string_view>

namespace zoral {

void FOREIGN_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                     int& status);
void FOREIGN_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void FOREIGN_DEL(int number, int& status);
void FOREIGN_SET(int number, std::string_view name, int& status);
int foreign_slot_count();  // the module's table size (tests)

}  // namespace zoral

// function.h — function instances (held commands): the argument record of each instance, built
// from its class function's definition.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// number: the function-instance number; class_name: the instance's function.
void FUNCTION_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      int& status);
void FUNCTION_CREATE(std::string_view name, std::string_view function, int& number, int& status);
void FUNCTION_DEL(int number, int& status);
// The instance's arguments in object-file syntax, from the first "(" to the end.
void FUNCTION_SET(int number, std::optional<std::string>& text, int& status);

}  // namespace zoral

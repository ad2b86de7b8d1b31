// units.h — the unit table and the small helpers every class module shares: unit factors and names,
// the rounding of default plot sizes, the shared-message filter and the program-wide constants.
#pragma once
#include <string>
#include <string_view>

namespace zoral {

// Factor from the named unit to the SI base unit of its class ("length", "frequency",
// "conductivity", "voltage"): value in base unit = value x factor. Names compare exactly, case
// included, trailing blanks ignored. flag 0 on success; 1 (factor 0.0) for an unknown class or
// unit. Reports nothing: the caller words the failure.
double UNIT_FACTOR(std::string_view unit_class, std::string_view unit_name, int& flag);

// The index-th unit name (from 1) of a unit class; a single blank and flag 1 when there is none.
void UNIT_NAME(std::string_view unit_class, int index, std::string& unit_name, int& flag);

// x rounded to two significant digits with the second one 0 or 5 (10, 15, ..., 95, 100 times a
// power of ten); 1.0 for x <= 0.
double ROUND_NICE_NUMBER(double x);

// "default" for the messages every class shares ("write", "get_channel", "set_channel",
// "set_comment", "get_comment", "get_object_data"), otherwise the message word itself.
void DEFAULT_MESSAGE_FILTER(std::string_view message_word, std::string& dispatch_word);

// Program-wide constants, valid after NUM_CONSTANTS_INIT (called once at start-up).
inline double SQRT_TWO = 0.0;   // square root of 2
inline double TINY_REAL = 0.0;  // the smallest positive normal double
void NUM_CONSTANTS_INIT();
inline void MATH_CONSTANTS_INIT() { NUM_CONSTANTS_INIT(); }  // the name the start-up uses

}  // namespace zoral

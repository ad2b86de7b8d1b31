// edi_flat.h — the flat interface of the EDI library: integer handles, arguments by address.
//
// Conventions shared by every function:
// - Visible arguments are passed by address; the lengths of single texts follow all other
//   arguments (by value, in the order of the texts), then the widths of text lists.
// - Input texts are taken at exactly the given length (trailing blanks count). The int, bool,
//   char, float and double range and box members read the variable name up to its first NUL.
// - Output texts are copied without terminator or blank fill; the full length is returned and
//   the result is 1 when a text was cut or a capacity was too small.
// - Dimension lists are in caller order (first = fastest) and indices count from 1; component
//   positions count from 1 in the flat component list (0 = top level where allowed).
// - Handle = file index * 2^20 + entry number. Results: 0, 1, or a negative error code.
#pragma once
#include <complex>
#include <cstdint>
#include <string>

// Files and headers
int edi_open_file(int* handle, const char* name, const char* status, int name_len, int status_len);
int edi_close_file(const int* handle);
// Closes the file without writing anything of it: the file on disk stays as it was.
int edi_discard_file(const int* handle);
int edi_error_text(const int* handle, const int* code, char* text, int* text_len, int width);
// The same text whole, for callers that keep it in a std::string.
std::string edi_error_string(int handle, int code);
// Why the last edi_open_file that failed failed: for a damaged file the reader's line, column and
// reason, for a file that cannot be opened the system's reason. Empty before any open has failed.
std::string edi_open_error_string();
int edi_set_format(const int* handle, const char* format, int format_len);
int edi_set_tool(const int* handle, const char* tool, const char* version, int tool_len, int version_len);
int edi_set_user(const int* handle, const char* project, const char* user, const char* affiliation, int project_len,
                 int user_len, int affiliation_len);
int edi_set_user_text(const int* handle, const int* count, const char* rows, const int* lengths, const int* flags,
                      int width);
int edi_delete_user_text(const int* handle, const int* first, const int* last);
int edi_get_stamps(const int* handle, char* version, int* version_len, char* format, int* format_len, char* date_time,
                   int* date_time_len, int version_width, int format_width, int date_time_width);
int edi_get_tool(const int* handle, char* tool, int* tool_len, char* version, int* version_len, int tool_width,
                 int version_width);
int edi_get_user(const int* handle, char* project, int* project_len, char* user, int* user_len, char* affiliation,
                 int* affiliation_len, int project_width, int user_width, int affiliation_width);
int edi_get_user_text(const int* handle, int* count, char* rows, int* lengths, int* longest, int width);

// Variable declarations
int edi_create_variable(const int* folder, const char* name, const int* rank, const int* sizes, int name_len);
int edi_create_variable_with_domains(const int* folder, const char* name, const int* rank, const int* sizes,
                                     const int* domain_count, const char* domains, const int* domain_lens, int name_len,
                                     int domain_width);
int edi_list_variables(const int* folder, int* count, char* names, int* lengths, int* longest, int width);
int edi_rename_entry(const int* folder, const char* old_name, const char* new_name, int old_len, int new_len);
int edi_delete_entries(const int* folder, const int* count, const char* names, const int* lengths, int width);
int edi_set_class(const int* folder, const char* var, const char* class_name, int var_len, int class_len);
int edi_get_class(const int* folder, const char* var, char* class_name, int* class_len, int var_len, int buffer_len);
int edi_set_attributes(const int* folder, const char* var, const int* count, const char* names, const int* name_lens,
                       const char* values, const int* value_lens, int var_len, int name_width, int value_width);
int edi_add_attribute(const int* folder, const char* var, const char* attribute, const char* value, int var_len,
                      int attribute_len, int value_len);
int edi_get_attribute(const int* folder, const char* var, const char* attribute, char* value, int* value_len,
                      int var_len, int attribute_len, int buffer_len);
int edi_list_attributes(const int* folder, const char* var, int* count, char* names, int* name_lens, int* longest_name,
                        char* values, int* value_lens, int* longest_value, int var_len, int name_width,
                        int value_width);
int edi_rename_attribute(const int* folder, const char* var, const char* old_name, const char* new_name, int var_len,
                         int old_len, int new_len);
int edi_delete_attributes(const int* folder, const char* var, const int* count, const char* names, const int* name_lens,
                          int var_len, int width);
int edi_set_components(const int* folder, const char* var, const int* count, const char* names, const int* name_lens,
                       const int* types, int var_len, int name_width);
int edi_set_component_declarations(const int* folder, const char* var, const int* parent, const int* count,
                                   const char* names, const int* name_lens, const char* units, const int* unit_lens,
                                   const int* types, const char* associations, const int* association_lens,
                                   const char* structures, const int* structure_lens, int var_len, int name_width,
                                   int unit_width, int association_width, int structure_width);
int edi_get_components(const int* folder, const char* var, int* count, char* names, int* name_lens, int* longest,
                       int* types, int var_len, int name_width);
int edi_get_component_declarations(const int* folder, const char* var, const int* parent, int* count, char* names,
                                   int* name_lens, int* longest_name, char* units, int* unit_lens, int* longest_unit,
                                   int* types, char* associations, int* association_lens, int* longest_association,
                                   char* structures, int* structure_lens, int* longest_structure, int var_len,
                                   int name_width, int unit_width, int association_width, int structure_width);
int edi_get_component_positions(const int* folder, const char* var, const int* parent, int* count, int* positions,
                                int var_len);
int edi_set_component_references(const int* folder, const char* var, const int* count, const char* names,
                                 const int* name_lens, int var_len, int width);
int edi_get_component_references(const int* folder, const char* var, int* count, char* names, int* name_lens,
                                 int* longest, int var_len, int width);
int edi_set_component_sizes(const int* folder, const char* var, const int* component, const int* inner_rank,
                            const int* sizes, int var_len);
int edi_get_component_sizes(const int* folder, const char* var, const int* component, int* rank, int* inner_rank,
                            int* sizes, int var_len);
int edi_get_sizes(const int* folder, const char* var, int* rank, int* sizes, int var_len);

// Values: single values, index ranges and domain boxes of one component.
#define ZORAL_EDI_VALUE_FUNCTIONS(T, CALLER)                                                                       \
    int edi_put_##T##_value(const int* folder, const char* var, const int* component, const CALLER* value,         \
                            int var_len);                                                                          \
    int edi_get_##T##_value(const int* folder, const char* var, const int* component, CALLER* value, int var_len); \
    int edi_put_##T##_array(const int* folder, const char* var, const int* component, const int* rank,             \
                            const int* first, const int* count, const CALLER* values, int var_len);                \
    int edi_get_##T##_array(const int* folder, const char* var, const int* component, const int* rank,             \
                            const int* first, const int* count, CALLER* values, int var_len);                      \
    int edi_put_##T##_domain(const int* folder, const char* var, const int* component, const int* rank,            \
                             const char* domains, const int* domain_lens, const int* first, const int* count,      \
                             const CALLER* values, int var_len, int domain_width);                                 \
    int edi_get_##T##_domain(const int* folder, const char* var, const int* component, const int* rank,            \
                             const char* domains, const int* domain_lens, const int* first, const int* count,      \
                             CALLER* values, int var_len, int domain_width);
ZORAL_EDI_VALUE_FUNCTIONS(int, std::int32_t)
ZORAL_EDI_VALUE_FUNCTIONS(bool, std::int32_t)
ZORAL_EDI_VALUE_FUNCTIONS(char, char)
ZORAL_EDI_VALUE_FUNCTIONS(float, float)
ZORAL_EDI_VALUE_FUNCTIONS(double, double)
ZORAL_EDI_VALUE_FUNCTIONS(complex, std::complex<float>)
ZORAL_EDI_VALUE_FUNCTIONS(dcomplex, std::complex<double>)
#undef ZORAL_EDI_VALUE_FUNCTIONS

int edi_put_string_value(const int* folder, const char* var, const int* component, const char* text, int var_len,
                         int text_len);
int edi_get_string_value(const int* folder, const char* var, const int* component, char* buffer, int* text_len,
                         int var_len, int buffer_len);
int edi_put_string_array(const int* folder, const char* var, const int* component, const int* rank, const int* first,
                         const int* count, const char* texts, const int* text_lens, int var_len, int width);
int edi_get_string_array(const int* folder, const char* var, const int* component, const int* rank, const int* first,
                         const int* count, char* texts, int* text_lens, int* longest, int var_len, int width);
int edi_put_string_domain(const int* folder, const char* var, const int* component, const int* rank,
                          const char* domains, const int* domain_lens, const int* first, const int* count,
                          const char* texts, const int* text_lens, int var_len, int domain_width, int width);
int edi_get_string_domain(const int* folder, const char* var, const int* component, const int* rank,
                          const char* domains, const int* domain_lens, const int* first, const int* count, char* texts,
                          int* text_lens, int* longest, int var_len, int domain_width, int width);

// Domains and reshaping
int edi_get_domains(const int* folder, const char* var, int* rank, int* sizes, int* domain_count, char* names,
                    int* name_lens, int* longest, int var_len, int width);
int edi_check_domains(const int* folder, const char* var, int* rank, int* sizes, int* domain_sizes, int var_len);
int edi_find_domain(const int* folder, const char* var, const char* domain, int var_len, int domain_len);
int edi_rename_domain(const int* folder, const char* var, const char* old_name, const char* new_name, int var_len,
                      int old_len, int new_len);
int edi_insert_dimension(const int* folder, const char* var, const int* position, const char* domain, const int* size,
                         int var_len, int domain_len);
int edi_remove_dimension(const int* folder, const char* var, const char* domain, int var_len, int domain_len);
int edi_insert_slices(const int* folder, const char* var, const int* dimension, const int* position, const int* count,
                      int var_len);
int edi_remove_slices(const int* folder, const char* var, const int* dimension, const int* position, const int* count,
                      int var_len);

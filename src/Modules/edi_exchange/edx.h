// edx.h — EDI field exchange: the EDX class vocabulary and registry, the EDX message list, result
// files and the creators and writers of result variables, and the check and readers of stored fields.
//
// Conventions: statuses are 0 on success; the writers of result-class variables return the negative
// EDI error code of the first flat-interface call that failed; the registry-class writers add one line
// to the EDX message list and return -1. Nothing here reports through the message report: the callers
// take the newest EDX message and report it. Names are handed over without trailing blanks.
#pragma once
#include <array>
#include <complex>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

using edx_cplx = std::complex<double>;

constexpr int EDX_NAME_LENGTH = 132;   // longest variable, domain or reference name handled
constexpr int EDX_CODE_COUNT = 132;    // codes 1..132 of the name table
constexpr int EDX_WORD_LENGTH = 40;    // width of a name-table word
constexpr int EDX_MESSAGE_WIDTH = 80;  // width of a line of the EDX message list

// Class codes the writers and readers use as constants.
namespace edx_code {
constexpr int Frequency = 4, Theta = 12, Phi = 13, ScanRange = 27, ScanRangeThetaPhi = 28, ScanRangeXYZ = 32;
constexpr int BeamPointing = 39, BeamPointingThetaPhi = 41, ProjectionComponents = 49, ProjectionSpherical = 52;
constexpr int Field = 83, FieldNear = 84, FieldFar = 85, FieldComponentsE = 86, FieldComponentsH = 87;
constexpr int FieldComponents = 96, RadiationPattern = 97, EAndH = 132;
}  // namespace edx_code

// ---- Name tables, message list and debug switch -------------------------------------------------

void EDX_INIT_NAMES();
void EDX_INIT_VARIABLE_NAMES();
// The name-table word of a code without trailing blanks; empty for the blank name, for codes that
// carry no name and for codes outside 1..132.
const std::string& edx_name(int code);
bool edx_code_has_name(int code);  // false for the codes that hold no text at all
// The stem from which names of new variables of that class are proposed; empty when blank.
const std::string& edx_variable_name(int code);

// The EDX debug switch: the class listing is written at loading and every message is echoed.
bool& edx_debug();

// The EDX message list: 80-character lines, the newest last; popping takes the newest.
void EDX_PUSH_MESSAGE(std::string_view text);
void EDX_ADD_MESSAGE(std::string_view text);  // the same list, under the writers' name
void EDX_POP_MESSAGE(std::string& out, int width = EDX_MESSAGE_WIDTH);
void EDX_CLEAR_MESSAGES();
int edx_message_count();
std::string edx_message(int line);  // 1-based, 80 characters; blank outside the count
std::string edx_last_message();     // the newest line without trailing blanks; empty when none

// Result class names 1..41 of result files; empty for other numbers.
std::string_view EDX_RESULT_CLASS(int number);

// ---- Class registry ------------------------------------------------------------------------------

struct EdxComponent {
    int name = 1;  // name code; 1 = unnamed
    int type = 0;  // EDI element type index
    int dimension = 0;
    int legal_count = 0;
    bool optional = false;
    std::optional<double> lower, upper;
};

// One registered class.
struct EDX_CLASS {
    int code = 0;
    std::vector<int> sub_classes;                // at most 15, in the order added
    std::vector<std::array<int, 2>> attributes;  // (name code, value code)
    int domains = 0;
    std::vector<EdxComponent> components;
    int legal_width = 0;
    std::vector<int> legal_values;  // components x legal_width, component fastest
    std::vector<int> references;
    std::vector<bool> reference_optional;
    std::vector<int> fixed_values;
};
constexpr std::size_t EDX_MAX_SUB_CLASSES = 15;

// The arguments of a registration; lists hold at least their counts' entries.
struct EdxClassDefinition {
    int code = 0;
    std::vector<std::array<int, 2>> attributes;
    int domains = 0;
    std::vector<EdxComponent> components;
    int legal_width = 0;
    std::optional<std::vector<int>> legal_values;
    std::vector<int> references;
    std::optional<std::vector<bool>> reference_optional;
    std::optional<int> fixed_count;
    std::optional<std::vector<int>> fixed_values;
    bool no_parent = false;
};

void EDX_REGISTER_CLASS(const EdxClassDefinition& definition);
int EDX_ADD_SUB_CLASS(int parent, int child);  // 0 parent registered, -1 not
int EDX_FIND_CLASS(int code, int& index);      // 1-based index and 0; or index 0 and -1
int edx_registry_count();
int edx_registry_room();
const EDX_CLASS& edx_class_at(int index);  // 1-based; index must be valid
void edx_registry_clear();                 // empties registry and tables (tests)

int EDX_LOAD_CLASSES();           // always 0; loads once per run
void EDX_LIST_CLASSES();          // writes EDX_CLASSES.TXT in the working directory
std::string edx_class_listing();  // the text of that file

// ---- Class queries --------------------------------------------------------------------------------

int EDX_CLASS_CODE(std::string_view name);        // first code whose word equals name; 0 none
int EDX_CLASS_INDEX(std::string_view name);       // the same lookup under the writers' name
int EDX_CLASS_NAME(int code, std::string& text);  // 40-character word; -1 and blank outside 0..132
// 0 registered class, -1 unknown to the exchange, 1 class text longer than 132 characters.
int EDX_VARIABLE_CLASS_CODE(int file, std::string_view variable, int& code);
int EDX_FIXED_ATTRIBUTE_VALUE(int class_code, int attribute, int& value);
bool EDX_IS_SUB_CLASS(int class_code, int parent, std::optional<bool> include_self = std::nullopt);
bool EDX_IS_SUBCLASS(int class_code, int parent, bool include_self);
bool EDX_IS_SPACE_AXIS(int class_code);

// ---- File helpers ------------------------------------------------------------------------------------

// The header's user text lines that are not blank and at least 2 characters long; 0 or 1.
int EDX_GET_USER_TEXT(int file, std::vector<std::string>& lines);
int EDX_IS_EDI_FILE(const std::optional<std::string>& file_name, bool& found);
int EDX_FILE_CONTAINS_TEXT(const std::optional<std::string>& file_name, std::string_view text, bool& found);

// ---- Result files --------------------------------------------------------------------------------

// What the header of a result file says about its run; the program sets the project text at start.
struct EdxHeaderIdentity {
    std::string project;      // the project text of the run
    std::string affiliation;  // the user's organisation; blank unless the program knows it
};
EdxHeaderIdentity& edx_header_identity();

// Opens a new result file, repairs the comment to valid UTF-8 in place, writes the header and, when
// the request is present (whatever its value), the TimeDependency variable.
void EDX_CREATE_FILE(int& handle, std::string_view file_name, std::string& comment, int& status,
                     std::optional<bool> time_dependency = std::nullopt);
void EDX_WRITE_HEADER(int handle, int& status);
void EDX_NEW_FIELD_HEADER(int handle, std::string_view name, int class_number,
                          const std::vector<std::string>& references, int n, int& status);

// ---- Names and updates ---------------------------------------------------------------------------

using EdxAttributeList = std::optional<std::vector<std::array<int, 2>>>;  // (name, value)
using EdxComponentList = std::optional<std::vector<std::array<int, 3>>>;  // (name, type, required)

int EDX_PROPOSE_NAME(std::string_view proposal, std::string_view class_name, std::string& name, bool next = false);
int EDX_UNIQUE_NAME(int folder, std::string_view proposal, std::string_view class_name, std::string& name);
int EDX_COMPOSE_NAME(std::string_view proposal, std::string_view word, std::string& name, bool next = false);
void EDX_NEXT_SUFFIX(std::string& name, std::string& counter);
void EDX_CLASS_LAYOUT(int class_code, EdxAttributeList& attributes, EdxComponentList& components);
int EDX_UPDATE_DOUBLE_SLICE(int folder, int n, int first, const double* values, std::string_view name);

// ---- Result-variable creators (result classes 1..41) ---------------------------------------------

void EDX_NEW_VARIABLE(int handle, std::string_view name, int class_number, int rank, const int* sizes, int type,
                      const std::vector<std::string>& domains, int& status);
void EDX_NEW_DCOMPLEX_VECTOR(int handle, std::string_view name, int class_number, const edx_cplx* values, int n,
                             int& status, std::optional<std::string> domain = std::nullopt,
                             std::optional<int> domain_object = std::nullopt);
void EDX_NEW_DCOMPLEX_MATRIX(int handle, std::string_view name, int class_number, const edx_cplx* values, int size1,
                             int size2, std::string_view domain1, std::string_view domain2, int& status);
void EDX_NEW_DCOMPLEX_3D(int handle, std::string_view name, int class_number, const edx_cplx* values,
                         const std::array<int, 3>& sizes, const std::array<std::string, 3>& domains, int& status);
void EDX_NEW_DCOMPLEX_4D(int handle, std::string_view name, int class_number, const edx_cplx* values,
                         const std::array<int, 4>& sizes, const std::array<std::string, 4>& domains, int& status);
void EDX_NEW_DOUBLE_VARIABLE(int handle, std::string_view name, int class_number, const double* values, int n,
                             int& status, std::optional<std::string> domain = std::nullopt,
                             std::optional<int> domain_object = std::nullopt);
void EDX_NEW_DOUBLE_MATRIX(int handle, std::string_view name, int class_number, const double* values, int size1,
                           int size2, std::string_view domain1, std::string_view domain2, int& status);
void EDX_NEW_DOUBLE_3D(int handle, std::string_view name, int class_number, const double* values,
                       const std::array<int, 3>& sizes, const std::array<std::string, 3>& domains, int& status);
void EDX_NEW_INT_VARIABLE(int handle, std::string_view name, int class_number, const int* values, int n, int& status,
                          std::optional<std::string> domain = std::nullopt,
                          std::optional<int> domain_object = std::nullopt);
void EDX_NEW_INT_MATRIX(int handle, std::string_view name, int class_number, const int* values, int size1, int size2,
                        std::string_view domain1, std::string_view domain2, int& status);
void EDX_NEW_STRING_VECTOR(int handle, std::string_view name, int class_number, const std::vector<std::string>& texts,
                           int n, int& status);
void EDX_NEW_INT_VECTOR(int handle, std::string_view name, int class_number, int first, int last, int& status);
// Four components: two doubles, then two ints, named after the result classes given.
void EDX_NEW_PARAMETER_SET(int handle, std::string_view name, int class_number,
                           const std::array<int, 4>& component_classes, double value1, double value2, int value3,
                           int value4, int& status);
void EDX_NEW_DOUBLE_RECORD(int handle, std::string_view name, int class_number, int n, const int* component_classes,
                           const double* values, int& status);

// ---- Registry-class set-up and typed writers ------------------------------------------------------

// Creates a variable of a registry class under a free name derived from the proposal; record
// receives the class's 1-based registry position. 0 or -1 (with one EDX message).
int EDX_SETUP_VARIABLE(int handle, std::string_view proposal, int class_code, int rank, const int* sizes, int& record,
                       std::string& name, std::optional<int> domain_count = std::nullopt,
                       const std::vector<std::string>* domain_names = nullptr);
int EDX_NEW_DOUBLE_SLICE(int handle, std::string_view proposal, int class_code, int n, int count, int first,
                         const double* values, std::string& name);
int EDX_NEW_DCOMPLEX_ARRAY(int handle, std::string_view proposal, int class_code, int rank, const int* sizes,
                           const int* counts, const int* firsts, const edx_cplx* values, std::string& name,
                           std::optional<int> domain_count = std::nullopt,
                           const std::vector<std::string>* domain_names = nullptr);
int EDX_NEW_DCOMPLEX_SLICE(int handle, std::string_view proposal, int class_code, int size, int count, int first,
                           const edx_cplx* values, std::string& name);
int EDX_NEW_DOUBLE_AXIS(int handle, std::string_view proposal, int class_code, int n, double start, double end,
                        std::string& name);
// values: n by ncomp, one column per component (column c starts at values + c*n).
int EDX_NEW_DOUBLE_ARRAY(int handle, std::string_view proposal, int class_code, int ncomp, int n, const double* values,
                         std::string& name);
int EDX_NEW_STRING_LIST(int handle, std::string_view proposal, int class_code, std::string& name,
                        std::optional<int> size = std::nullopt, std::optional<int> count = std::nullopt,
                        std::optional<int> first = std::nullopt, const std::vector<std::string>* strings = nullptr);
int EDX_NEW_REFERENCE_SET(int handle, std::string_view proposal, int class_code,
                          const std::vector<std::string>& references, int n, std::string& name);

// ---- Field variables ------------------------------------------------------------------------------

// The description of a computed field, as the field-storage writer prepares it.
struct field_class_info {
    int frequency_object = 0;
    int scan_range_class = 0;
    int polarisation_class = 0;
    int quantity_class = 0;  // 97, 86, 87 or 132 (E and H)
    std::string class_name;  // label, at most 10 characters
    std::array<int, 3> axis_codes{};
    std::array<double, 3> axis_start{}, axis_end{};
    std::array<int, 3> axis_count{};
    int beam_class = 0;
    int beam_count = 0;
    std::optional<std::vector<double>> beam_directions;  // beams by 2, one column per coordinate
    bool far_field = true;
    bool beam_pointing = false;
    // How the field-storage writer addresses the variable: the coordinate kind of the sampling
    // (1 plane, 2 sphere), the rank, and for each of its writing positions (component, column, row,
    // third axis, beam, frequency) the container dimension that holds it (0: none), and the container
    // dimension of frequency, scan axes 1-3, beam and components (0: none).
    int coordinate_kind = 0;
    int variable_rank = 0;
    std::array<int, 6> dim_codes{};
    std::array<int, 6> dim_order{1, 3, 4, 5, 2, 6};
};
// The description a field_storage object gives of the field it writes to EDI.
using EDI_FIELD_DESCRIPTION = field_class_info;

// How the field container reaches the frequency objects: the number of frequencies and the writer
// of the frequency axis (status 0 on success). The frequency classes install them.
struct EdxFrequencyAxis {
    std::function<int(int object, int& status)> count;
    std::function<void(int object, int handle, const std::string& name, int& status)> put;
};
EdxFrequencyAxis& edx_frequency_axis();

// The domain list the container fills; room is the number of entries the caller can take.
struct EdxDomainList {
    int room = 6;
    int count = 0;
    std::vector<int> sizes;
    std::vector<std::string> names;
    std::vector<int> classes;
};

// status 0 success, 1 failure (the EDX message list then holds the one message).
void EDX_NEW_FIELD_CONTAINER(int handle, const field_class_info& info, EdxDomainList& domains, std::string& e_name,
                             int& status, std::string* h_name = nullptr);

// ---- Check of field variables and access by file ----------------------------------------------------

int EDX_GET_CLASS_VARIABLES(int file, int class_code, int& count, std::vector<std::string>& names,
                            std::string_view name);

// What the check finds out about the field of a file.
struct EdxFieldCheck {
    bool far_field = false;
    std::string field_name;  // in: wanted field variable (blank: the first); out: the one found
    int field_class = 0;
    int scan_range = 0;
    std::string components_name;
    int components_class = 0;
    int component_count = 0;
    int rank = 6;  // in: room; out: rank of the components variable
    std::vector<int> sizes;
    std::vector<std::string> domain_names;
    std::vector<int> domain_classes;
    int polarisation = 0;
    bool beam_pointing = false;
    bool double_complex = false;
};
struct EdxCheckWants {
    bool polarisation = false, beam_pointing = false, double_complex = false;
};
// 0 accepted, -1 refused or a query failed, 1 a name or list longer than the room.
int EDX_CHECK_FIELD_VARIABLE(int file, EdxFieldCheck& field, EdxCheckWants wants = {});

// ---- Field readers ---------------------------------------------------------------------------------

// Field description filled by the readers.
struct FIELD_LIB_INFO {
    int scan_range_class = 0;
    int polarisation_class = 0;
    int components_class = 0;
    std::array<int, 2> axis_class{};
    std::array<int, 2> axis_points{};
    int rank = 0;
    bool far_field = false;
    bool beam_pointing = false;
    std::optional<std::vector<double>> beam_directions;  // 2 x beams, coordinate fastest
};
void FIELD_LIB_INFO_INIT(FIELD_LIB_INFO& info);

// Values of one read, in the caller's order with the first position fastest.
struct EdxFieldValues {
    std::vector<int> extents;
    std::vector<edx_cplx> values;
};

struct EdxReadFieldArgs {
    std::optional<std::string> file_name;  // argument 1
    int action = 0;                        // 0 open, 1 read, 2 close
    std::array<int, 6> axis_codes{};
    int frequency = 0;  // open: count out; read: index in
    std::vector<double> frequencies;
    FIELD_LIB_INFO info;
    std::vector<double> axis1, axis2;
    std::array<int, 4> order{};
    EdxFieldValues values;
    int status = 0;
    std::optional<std::string> file_name_text;      // argument 12
    std::vector<std::string>* user_text = nullptr;  // argument 13
};
void EDX_READ_FIELD(EdxReadFieldArgs& a);

struct EdxReadFieldBeamArgs {
    std::optional<std::string> file_name;
    int action = 0;
    std::array<int, 6> axis_codes{};
    int frequency = 0;
    int beam = 0;
    std::vector<double> frequencies;
    FIELD_LIB_INFO info;
    std::vector<double> axis1, axis2;
    std::optional<std::vector<double>> spare;
    std::array<int, 6> order{};
    EdxFieldValues values;  // rank 4, 5 or 6 by the extents
    int status = 0;
    std::optional<std::string> file_name_text;
    std::vector<std::string>* user_text = nullptr;
};
void EDX_READ_FIELD_BEAM(EdxReadFieldBeamArgs& a);

}  // namespace zoral

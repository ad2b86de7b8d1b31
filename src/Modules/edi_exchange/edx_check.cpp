// edx_check.cpp — the variables of one class in an EDI file, and the check that a file holds a field
// the analysis program can handle, with the description of that field.
#include <algorithm>
#include <cctype>

#include "base/strings/vstr.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"

namespace zoral {
namespace {

// The file identifier right-aligned in four characters; four asterisks when it does not fit.
std::string file_id_text(int file)
{
    const std::string digits = std::to_string(file);
    // The limit counts characters, a minus sign included: file 42 gives two blanks and 42, file
    // 12345 gives four asterisks. Returning early also keeps the unsigned subtraction below from
    // wrapping round.
    if (digits.size() > 4)
        return "****";
    return std::string(4 - digits.size(), ' ') + digits;
}

// Drops the messages left by earlier steps so that only this one remains, and empties both outputs
// so that a failed query never hands back a partial list. The constant -1 lets a caller report and
// return in one statement.
int access_failure(int file, std::vector<std::string>& names, int& count, const std::string& text)
{
    EDX_CLEAR_MESSAGES();
    EDX_PUSH_MESSAGE("EDI FILE_ID " + file_id_text(file) + ": " + text);
    names.clear();
    count = 0;
    return -1;
}

}  // namespace

// Lists the variables of the file, asks each for its class and keeps those whose class text equals
// the registry name of class_code, ignoring case and trailing blanks. A non-blank name_in narrows
// the matches to that one variable, and there case does count. The result is 0 even when nothing
// matches, so callers must look at count; -1 means a failed library query or a name that is too
// long.
int EDX_GET_CLASS_VARIABLES(int file, int class_code, int& count, std::vector<std::string>& names,
                            std::string_view name_in)
{
    names.clear();
    count = 0;
    const std::string wanted = to_lower(edx_name(class_code));
    // The first call offers a single row and mainly serves to learn the total, which comes back in
    // n. With no variable or just one, its result is already complete and the second call is
    // skipped.
    int n = 1, longest = 0;
    std::vector<char> rows(EDX_NAME_LENGTH, ' ');
    std::vector<int> lengths(1, 0);
    if (edi_list_variables(&file, &n, rows.data(), lengths.data(), &longest, EDX_NAME_LENGTH) < 0)
        return access_failure(file, names, count, "Attempt to get var list failed");
    if (n > 1) {
        const int total = n;
        // Each variable gets one fixed-width row, so 7 variables need 7 * EDX_NAME_LENGTH
        // characters and the name of variable i starts at i * EDX_NAME_LENGTH.
        rows.assign(static_cast<std::size_t>(total) * EDX_NAME_LENGTH, ' ');
        lengths.assign(static_cast<std::size_t>(total), 0);
        n = total;
        if (edi_list_variables(&file, &n, rows.data(), lengths.data(), &longest, EDX_NAME_LENGTH) < 0)
            return access_failure(file, names, count, "Attempt to get var list failed");
    }
    // The longest name is taken over the whole list, not over the matches, so a single name that
    // is too long makes the query fail for every class.
    if (longest > EDX_NAME_LENGTH)
        return access_failure(file, names, count, "Var name longer that EDX_NAME_LENGTH");

    // Names are cut out of their rows by reported length, not by a terminator. The clamp keeps
    // each cut inside its own row.
    std::vector<std::string> variables, matching;
    for (int i = 0; i < n; ++i)
        variables.emplace_back(
            rows.data() + static_cast<std::size_t>(i) * EDX_NAME_LENGTH,
            static_cast<std::size_t>(std::clamp(lengths[static_cast<std::size_t>(i)], 0, EDX_NAME_LENGTH)));
    for (const std::string& v : variables) {
        char cls[EDX_NAME_LENGTH];
        int len = 0;
        if (edi_get_class(&file, v.data(), cls, &len, static_cast<int>(v.size()), EDX_NAME_LENGTH) < 0)
            return access_failure(file, names, count, "Attempt to get var class failed");
        // The class text may be longer than cls, in which case len would point past the buffer;
        // clamping limits the copy to what was really stored.
        const std::string text(cls, static_cast<std::size_t>(std::clamp(len, 0, EDX_NAME_LENGTH)));
        if (trim_right(to_lower(text)) == wanted)
            matching.push_back(v);
    }
    const std::string name = trim_right(name_in);
    // Once one variable carries the class, the fallback further down is out of reach. A requested
    // name that is not among the matches therefore ends here with count 0 and return value 0.
    if (!matching.empty()) {
        if (name.empty()) {
            names = matching;
        } else if (std::find(matching.begin(), matching.end(), name) != matching.end()) {
            names = {name};
        }
        count = static_cast<int>(names.size());
        return 0;
    }
    // Fallback for a file in which no variable carries the class: a variable whose own name equals
    // the class name is taken instead, and the first one ends the search. The requested name plays
    // no part here. An empty class name is excluded because it would match a blank variable name.
    for (const std::string& v : variables)
        if (trim_right(to_lower(v)) == wanted && !wanted.empty()) {
            names = {v};
            count = 1;
            return 0;
        }
    return 0;
}

// ---- The field check -------------------------------------------------------------------------------

namespace {

// Replaces the pending messages by text and passes code through. In the field check 1 stands for
// names or arrays that exceed the room, -1 for the other failures.
int check_failure(int code, const std::string& text)
{
    EDX_CLEAR_MESSAGES();
    EDX_PUSH_MESSAGE(text);
    return code;
}

// Compares the attribute stored in the file with the value the registry fixes for field_class,
// using class codes and not the texts. Whenever the result is false the message has already been
// set, so the caller just returns -1.
bool check_attribute(int file, const std::string& field, int field_class, const std::string& attribute)
{
    char value[EDX_NAME_LENGTH];
    int length = 0;
    if (edi_get_attribute(&file, field.data(), attribute.data(), value, &length, static_cast<int>(field.size()),
                          static_cast<int>(attribute.size()), EDX_NAME_LENGTH) < 0) {
        check_failure(-1, "Missing attribute " + attribute + " in EDI varaible " + field + "!");
        return false;
    }
    // A value longer than the buffer names no class of the vocabulary, whose words are short.
    const int value_code = length > EDX_NAME_LENGTH
                               ? 0
                               : EDX_CLASS_CODE(std::string_view(value, static_cast<std::size_t>(std::max(length, 0))));
    // An unknown attribute name gets a message of its own, whereas an unknown value simply carries
    // code 0 into the comparison with fixed.
    const int attribute_code = EDX_CLASS_CODE(attribute);
    if (attribute_code == 0) {
        check_failure(-1, "Attribute " + attribute + " unknown in EDX!");
        return false;
    }
    int fixed = 0;
    if (EDX_FIXED_ATTRIBUTE_VALUE(field_class, attribute_code, fixed) != 0) {
        check_failure(-1, "Attribute " + attribute + " unknown in class " + edx_name(field_class));
        return false;
    }
    if (value_code != fixed) {
        check_failure(-1, "KAVRO fields can't handle value of attribute " + attribute);
        return false;
    }
    return true;
}

// Existence is tested by asking for the sizes and looking only at the return code. The sizes are
// thrown away; rank merely tells the library that there is room for 20 of them.
bool variable_exists(int file, const std::string& name)
{
    int rank = 20;
    int sizes[20];
    return edi_get_sizes(&file, name.data(), &rank, sizes, static_cast<int>(name.size())) >= 0;
}

// The two ranges do not overlap, so a scan range of one kind is refused for the other: code 30
// passes only for a far field, code 34 only for a near field.
bool is_accepted_scan_range(bool far_field, int code)
{
    if (far_field)
        return code >= 28 && code <= 31;
    return code >= 32 && code <= 37;
}

}  // namespace

// Runs the numbered steps in order and stops at the first failure, so f may be partly filled
// unless the result is 0. On entry f.field_name holds the wanted name, or blanks to accept any
// field, and f.rank holds the number of dimensions the caller allows. Both are overwritten with
// what the file contains.
int EDX_CHECK_FIELD_VARIABLE(int file, EdxFieldCheck& f, EdxCheckWants wants)
{
    // 1-2: the field variable, far fields first.
    std::vector<std::string> found;
    int count = 0;
    const std::string wanted_name = trim_right(f.field_name);
    // Without a wanted name, a far field wins over a near field in the same file. Because
    // f.field_class is set before each query, it names the matching class after the break.
    for (int cls : {edx_code::FieldFar, edx_code::FieldNear}) {
        f.field_class = cls;
        if (EDX_GET_CLASS_VARIABLES(file, cls, count, found, wanted_name) != 0) {
            std::string line;
            // The text has to be taken off before check_failure clears the messages, or the reason
            // for the failure would be lost.
            EDX_POP_MESSAGE(line);
            return check_failure(-1, trim_right(line));
        }
        if (count >= 1)
            break;
    }
    if (count < 1)
        return check_failure(-1, "No field found in EDI file");
    f.far_field = f.field_class == edx_code::FieldFar;
    // With several candidates the first one listed is used. The reference field is bound to this
    // member, so f.field_name must stay unchanged during the later steps.
    f.field_name = found.front();
    const std::string& field = f.field_name;

    // 3: the attributes the registry fixes.
    for (const char* attribute : {"SpaceTypeAxis", "TimeDependency", "TimeTypeAxis"})
        if (!check_attribute(file, field, f.field_class, attribute))
            return -1;

    // 4-5: the references of the field variable, each an existing variable.
    constexpr int kMaxReferences = 20;
    int nref = kMaxReferences, longest = 0;
    std::vector<char> rows(static_cast<std::size_t>(kMaxReferences) * EDX_NAME_LENGTH, ' ');
    std::vector<int> lengths(kMaxReferences, 0);
    const int rc = edi_get_component_references(&file, field.data(), &nref, rows.data(), lengths.data(), &longest,
                                                static_cast<int>(field.size()), EDX_NAME_LENGTH);
    if (rc < 0)
        return check_failure(-1, "Error from EDI:  " + edx_edi_error_text(file, rc));
    // Testing before the copy loop keeps that loop inside rows and lengths, since the counts
    // reported by the library can be larger than the room offered.
    if (nref > kMaxReferences || longest > EDX_NAME_LENGTH)
        return check_failure(1, "Array for referenced names too short!");
    std::vector<std::string> refs;
    for (int i = 0; i < nref; ++i)
        refs.emplace_back(rows.data() + static_cast<std::size_t>(i) * EDX_NAME_LENGTH,
                          static_cast<std::size_t>(lengths[static_cast<std::size_t>(i)]));
    for (const std::string& r : refs)
        if (!variable_exists(file, r))
            return check_failure(-1, "Missing EDI var " + r);

    // 6: the components variable.
    bool components_found = false;
    // References are tried in file order and the first fitting class wins: if E components are
    // listed before H components, E is chosen. Name and class are written straight into f, so they
    // are right only because the loop stops at the match. A reference that cannot be classified
    // ends the check if it comes before the match.
    for (const std::string& r : refs) {
        f.components_name = r;
        const int st = EDX_VARIABLE_CLASS_CODE(file, r, f.components_class);
        if (st == 1)
            return check_failure(1, "Name in EDI file longer that EDX_NAME_LENGTH");
        if (st == -1)
            return check_failure(-1, "Field component class not handled by EDX utility!");
        const int c = f.components_class;
        if (f.far_field ? c == edx_code::RadiationPattern
                        : (c == edx_code::FieldComponentsE || c == edx_code::FieldComponentsH)) {
            components_found = true;
            break;
        }
    }
    if (!components_found)
        return check_failure(-1, "Field component class not handled by EDX utility!");
    const std::string& comp = f.components_name;
    const int clen = static_cast<int>(comp.size());

    // 7: component count and element type.
    if (!f.far_field) {
        // The counts, 3 here and 2 for a far field, agree with the number of components that
        // EDX_NEW_FIELD_CONTAINER gives its variables.
        f.component_count = 3;
        if (wants.double_complex)
            f.double_complex = true;
    } else {
        f.component_count = 2;
        if (wants.double_complex) {
            int n = 3, lg = 0;
            std::array<int, 3> types{};
            std::array<int, 3> name_lens{};
            std::vector<char> names(3 * EDX_NAME_LENGTH, ' ');
            const int crc = edi_get_components(&file, comp.data(), &n, names.data(), name_lens.data(), &lg,
                                               types.data(), clen, EDX_NAME_LENGTH);
            // Type 10 is the code the creators use for double complex data. A failed query does
            // not fail the check; it only turns the flag off.
            f.double_complex = crc >= 0 && n >= 1 && types[0] == 10;
        }
    }

    // 8: dimensions of the components variable.
    const int room = std::max(f.rank, 0);
    int rank = room, domain_count = room, dlong = 0;
    f.sizes.assign(static_cast<std::size_t>(room), 0);
    f.domain_names.assign(static_cast<std::size_t>(room), std::string());
    f.domain_classes.assign(static_cast<std::size_t>(room), 0);
    std::vector<char> drows(static_cast<std::size_t>(std::max(room, 1)) * EDX_NAME_LENGTH, ' ');
    std::vector<int> dlens(static_cast<std::size_t>(std::max(room, 1)), 0);
    const int drc = edi_get_domains(&file, comp.data(), &rank, f.sizes.data(), &domain_count, drows.data(),
                                    dlens.data(), &dlong, clen, EDX_NAME_LENGTH);
    f.rank = rank;
    if (drc < 0)
        return check_failure(-1, "Error from EDI:  " + edx_edi_error_text(file, drc));
    // This must come before the copy loop, which would otherwise run past drows and dlens. Since
    // f.rank already holds the rank found, the caller can see how many dimensions are needed.
    if (rank > room || domain_count > room || dlong > EDX_NAME_LENGTH)
        return check_failure(1, "Provided arrays too small for EDI query.");
    for (int i = 0; i < domain_count; ++i)
        f.domain_names[static_cast<std::size_t>(i)] =
            std::string(drows.data() + static_cast<std::size_t>(i) * EDX_NAME_LENGTH,
                        static_cast<std::size_t>(dlens[static_cast<std::size_t>(i)]));
    f.sizes.resize(static_cast<std::size_t>(rank));
    f.domain_names.resize(static_cast<std::size_t>(rank));
    f.domain_classes.resize(static_cast<std::size_t>(rank));

    // 9: the ranks the field storage handles.
    if (f.far_field && rank != 4 && rank != 5)
        return check_failure(-1, "KAVRO's EDI implementation only accepts far field EDI variable of rank 4 or 5");
    // These ranks fit what EDX_NEW_FIELD_CONTAINER writes: frequency, three scan axes and
    // polarisation make 5, and beam pointing adds a sixth. A far field has one scan axis fewer,
    // hence 4 or 5.
    if (!f.far_field && rank != 5 && rank != 6)
        return check_failure(-1, "KAVRO's EDI implementation only accepts  near field EDI variable of rank 5 or 6");

    // 10-11: each domain an existing variable of a registered class.
    for (const std::string& d : f.domain_names)
        if (!variable_exists(file, d))
            return check_failure(-1, "Missing EDI var " + d);
    for (int i = 0; i < rank; ++i) {
        int code = 0;
        const int st = EDX_VARIABLE_CLASS_CODE(file, f.domain_names[static_cast<std::size_t>(i)], code);
        // A successful query with code 0 is refused as well, so after this loop each entry of
        // f.domain_classes is nonzero.
        if (st != 0 || code == 0)
            return check_failure(-1, "Domain class in EDI file. unknown to KAVRO EDX");
        f.domain_classes[static_cast<std::size_t>(i)] = code;
    }

    // 12: the scan range.
    bool scan_found = false;
    for (const std::string& r : refs) {
        if (EDX_VARIABLE_CLASS_CODE(file, r, f.scan_range) != 0)
            return check_failure(-1, "Can't determine scan_range type");
        if (EDX_IS_SUB_CLASS(f.scan_range, edx_code::ScanRange)) {
            scan_found = true;
            break;
        }
    }
    if (!scan_found)
        return check_failure(-1, "Can't determine scan_range type");
    if (!is_accepted_scan_range(f.far_field, f.scan_range)) {
        // Resetting the code keeps a rejected scan range from being taken for a usable one after
        // the failure.
        f.scan_range = 0;
        return check_failure(-1, "Field_storage can't handle selected scan_range");
    }

    // 13: the polarisation kind.
    if (wants.polarisation) {
        bool pol_found = false;
        for (const std::string& r : refs) {
            if (EDX_VARIABLE_CLASS_CODE(file, r, f.polarisation) != 0)
                return check_failure(-1, "Can't determine polarisation type");
            if (EDX_IS_SUB_CLASS(f.polarisation, edx_code::ProjectionComponents)) {
                pol_found = true;
                break;
            }
        }
        if (!pol_found)
            return check_failure(-1, "Can't determine polarisation type");
    }

    // 14: beam pointing, when a BeamPointing reference comes before any unknown class.
    if (wants.beam_pointing) {
        // Beam pointing is optional, so a class that cannot be determined ends the search quietly
        // and the answer stays false, where steps 12 and 13 would fail.
        f.beam_pointing = false;
        for (const std::string& r : refs) {
            int code = 0;
            if (EDX_VARIABLE_CLASS_CODE(file, r, code) != 0)
                break;
            if (EDX_IS_SUB_CLASS(code, edx_code::BeamPointing)) {
                f.beam_pointing = true;
                break;
            }
        }
    }
    return 0;
}

}  // namespace zoral

// edx_field.cpp — a computed field stored as its family of variables: frequency and scan axes, scan
// range, beam pointing, polarisation, field components and the field container referring to them.
#include "base/strings/vstr.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"

namespace zoral {

// One instance shared by the program, built on the first call. Its put and count members have to
// be set through this reference before a field is stored, because EDX_NEW_FIELD_CONTAINER fails
// when either is missing.
EdxFrequencyAxis& edx_frequency_axis()
{
    static EdxFrequencyAxis axis;
    return axis;
}

namespace {

void fail_with(int& status, const std::string& message)
{
    // Failures here are reported as 1, not -1. Messages from the creator that failed are cleared,
    // so the caller sees only the step that went wrong.
    status = 1;
    EDX_CLEAR_MESSAGES();
    EDX_ADD_MESSAGE(message);
}

void fail_step(int& status, const std::string& step)
{
    fail_with(status, step + ": Creation/updating of EDI var. failed!");
}

// Extends the three lists together, so index i describes the same domain in each, and count
// follows their length. A domain without a class is stored as 0.
void add_domain(EdxDomainList& d, const std::string& name, int size, std::optional<int> cls)
{
    d.names.push_back(name);
    d.sizes.push_back(size);
    d.classes.push_back(cls.value_or(0));
    d.count = static_cast<int>(d.names.size());
}

}  // namespace

// Builds the domains in the order frequency, scan axes, beam pointing if wanted, polarisation.
// That is also the dimension order of the component variables, so the steps cannot be swapped
// freely. A failure ends the work at once and leaves the variables written so far in the file.
void EDX_NEW_FIELD_CONTAINER(int handle, const field_class_info& info, EdxDomainList& domains, std::string& e_name,
                             int& status, std::string* h_name)
{
    status = 0;
    // Every domain written must fit: a far field has 4, a near field one more, beam pointing one more.
    const int needed = 4 + (info.far_field ? 0 : 1) + (info.beam_pointing ? 1 : 0);
    // A near field with beam pointing needs 4 + 1 + 1 = 6 places. Testing here means that nothing
    // has been written when the room is too small.
    if (domains.room < needed)
        return fail_with(status, "DOMAIN buffer too small!");
    domains.names.clear();
    domains.sizes.clear();
    domains.classes.clear();
    domains.count = 0;
    const std::string label = trim_right(info.class_name);

    // Frequency axis, written by the frequency object under a fixed name.
    const std::string frequency_name = label + "_Frequency";
    const EdxFrequencyAxis& freq = edx_frequency_axis();
    if (!freq.put || !freq.count)
        return fail_step(status, "Frequency");
    int fs = 0;
    freq.put(info.frequency_object, handle, frequency_name, fs);
    if (fs != 0)
        return fail_step(status, "Frequency");
    const int n_freq = freq.count(info.frequency_object, fs);
    if (fs != 0)
        return fail_with(status, "Can't get no. of frequencies");
    add_domain(domains, frequency_name, n_freq, edx_code::Frequency);

    // Scan axes.
    std::vector<std::string> references{frequency_name};
    std::vector<std::string> scan_names;
    const int axes = info.far_field ? 2 : 3;
    static const std::array<const char*, 3> kScanSteps = {"First scan", "Second scan", "Third scan"};
    for (int a = 0; a < axes; ++a) {
        std::string name;
        const auto i = static_cast<std::size_t>(a);
        if (EDX_NEW_DOUBLE_AXIS(handle, label, info.axis_codes[i], info.axis_count[i], info.axis_start[i],
                                info.axis_end[i], name) != 0)
            return fail_step(status, kScanSteps[i]);
        add_domain(domains, name, info.axis_count[i], info.axis_codes[i]);
        scan_names.push_back(name);
    }
    std::string scan_range;
    // The scan range refers to the scan axes alone; the frequency axis goes directly into the
    // container's references.
    if (EDX_NEW_REFERENCE_SET(handle, label, info.scan_range_class, scan_names, static_cast<int>(scan_names.size()),
                              scan_range) != 0)
        return fail_step(status, "ScanRange");
    references.push_back(scan_range);

    if (info.beam_pointing) {
        const int beams = info.beam_count;
        // Each beam takes two numbers, so 5 beams need at least 10 values.
        if (!info.beam_directions || static_cast<int>(info.beam_directions->size()) < 2 * std::max(beams, 0))
            return fail_with(status, "Missing beam directions");
        std::string name;
        if (EDX_NEW_DOUBLE_ARRAY(handle, label, info.beam_class, 2, beams, info.beam_directions->data(), name) != 0)
            return fail_step(status, "BeamPointing");
        add_domain(domains, name, beams, info.beam_class);
        references.push_back(name);
    }

    // Polarisation is the last domain, with one entry for each field component.
    const int components = info.far_field ? 2 : 3;
    std::string polarisation;
    if (EDX_NEW_STRING_LIST(handle, label, info.polarisation_class, polarisation, components) != 0)
        return fail_step(status, "Polarization");
    add_domain(domains, polarisation, components, std::nullopt);
    references.push_back(polarisation);

    // Field components: one zero written at the first index fixes the layout for the caller's boxes.
    const int rank = domains.count;
    const std::vector<int> ones(static_cast<std::size_t>(rank), 1);
    const edx_cplx zero{0.0, 0.0};
    // Start and count are both all ones, so just one element is written, while domains.sizes gives
    // the variable its full extent. This must run after the last add_domain call, since rank and
    // ones were fixed from the final count.
    auto component_variable = [&](int cls, std::string& name) {
        return EDX_NEW_DCOMPLEX_ARRAY(handle, label, cls, rank, domains.sizes.data(), ones.data(), ones.data(), &zero,
                                      name, rank, &domains.names) == 0;
    };
    switch (info.quantity_class) {
    case edx_code::RadiationPattern:
        if (!info.far_field)
            return fail_step(status, "EDI RadiationPattern only if far field");
        if (!component_variable(edx_code::RadiationPattern, e_name))
            return fail_step(status, "Field components");
        references.push_back(e_name);
        break;
    case edx_code::FieldComponentsE:
    case edx_code::EAndH:
        // Tested before the E variable is created, so a missing h_name does not leave half of an E
        // and H pair behind.
        if (info.quantity_class == edx_code::EAndH && !h_name)
            return fail_with(status, "Missing argument for H-field component name");
        if (!component_variable(edx_code::FieldComponentsE, e_name))
            return fail_step(status, "Field components");
        references.push_back(e_name);
        if (info.quantity_class == edx_code::EAndH) {
            if (!component_variable(edx_code::FieldComponentsH, *h_name))
                return fail_step(status, "Field components");
            references.push_back(*h_name);
        }
        break;
    case edx_code::FieldComponentsH:
        // For H alone the result goes to h_name, and e_name is left as it was.
        if (!h_name)
            return fail_with(status, "Missing argument for H-field component name");
        if (!component_variable(edx_code::FieldComponentsH, *h_name))
            return fail_step(status, "Field components");
        references.push_back(*h_name);
        break;
    // Another quantity class adds no component variable; the container is still written with the
    // references collected so far.
    default:
        break;
    }

    std::string container;
    // Written last because it needs the final names of the others. E comes before H in the
    // references, so EDX_CHECK_FIELD_VARIABLE, which takes the first match, picks E when both
    // exist.
    if (EDX_NEW_REFERENCE_SET(handle, label, info.far_field ? edx_code::FieldFar : edx_code::FieldNear, references,
                              static_cast<int>(references.size()), container) != 0)
        return fail_step(status, "Field container");
    status = 0;
}

}  // namespace zoral

// edx_readers.cpp — reading stored fields back from EDI field files, one frequency (and beam) at a
// time: the far-field reader and its general sibling for beams and near fields.
#include <new>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"

namespace zoral {

void FIELD_LIB_INFO_INIT(FIELD_LIB_INFO& info) { info = FIELD_LIB_INFO{}; }

namespace {

// One position of the caller's order of the field's dimensions.
struct LayoutEntry {
    std::string domain;
    int first = 1;
    int count = 0;
};

struct ReaderState {
    std::optional<int> file;  // the open field file
    EdxFieldCheck field;
    int frequencies = 0;
    int beams = 0;
    std::vector<LayoutEntry> layout;
    int frequency_position = 0;
    int beam_position = 0;

    void forget_layout()
    {
        layout.clear();
        frequency_position = 0;
        beam_position = 0;
    }
    // Closes the file if one is open; the status of the close.
    int close()
    {
        int rc = 0;
        if (file)
            rc = edi_close_file(&*file);
        file.reset();
        forget_layout();
        return rc;
    }
};

ReaderState& far_state()
{
    static ReaderState s;
    return s;
}
ReaderState& beam_state()
{
    static ReaderState s;
    return s;
}

// The file name of an open: argument 1 when set, else the optional text; empty when missing.
std::string field_file_name(const std::optional<std::string>& name, const std::optional<std::string>& text)
{
    if (name)
        return trim_right(*name);
    return text ? trim_right(*text) : std::string();
}

int read_doubles(int file, const std::string& var, int n, std::vector<double>& out, int component = 1)
{
    out.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    const int rank = 1, first = 1;
    return edi_get_double_array(&file, var.c_str(), &component, &rank, &first, &n, out.data(),
                                static_cast<int>(var.size()));
}

// The values of the components variable over the layout, in the caller's order.
int read_layout(int file, const ReaderState& s, EdxFieldValues& values)
{
    std::vector<std::string> domains;
    std::vector<int> first, count;
    values.extents.clear();
    std::size_t total = 1;
    for (const LayoutEntry& e : s.layout) {
        domains.push_back(e.domain);
        first.push_back(e.first);
        count.push_back(e.count);
        values.extents.push_back(e.count);
        total *= static_cast<std::size_t>(std::max(e.count, 0));
    }
    try {
        values.values.assign(total, edx_cplx{});
    } catch (const std::bad_alloc&) {  // a box larger than memory is a failed read, not a crash
        values.values.clear();
        return -1;
    }
    const EdxTextList list(domains, EDX_NAME_LENGTH);
    const int one = 1, rank = static_cast<int>(s.layout.size());
    const std::string& var = s.field.components_name;
    return edi_get_dcomplex_domain(&file, var.c_str(), &one, &rank, list.rows.data(), list.lengths.data(), first.data(),
                                   count.data(), values.values.data(), static_cast<int>(var.size()), list.width);
}

}  // namespace

// ---- Far-field reader --------------------------------------------------------------------------------

void EDX_READ_FIELD(EdxReadFieldArgs& a)
{
    ReaderState& s = far_state();
    a.status = 0;
    auto fail = [&a](const std::string& text) {
        a.status = 1;
        EDX_PUSH_MESSAGE(text);
    };
    if (a.action < 0 || a.action > 2)
        return fail("EDX_READ_FIELD - illegal action");

    if (a.action == 0) {
        if (EDX_LOAD_CLASSES() != 0) {
            lsi().internal_error_pending = true;
            return fail("Can't load EDX classes");
        }
        s.close();  // a file left open by an earlier open would otherwise never be closed
        const std::string name = field_file_name(a.file_name, a.file_name_text);
        if (name.empty())
            return fail("EDX_READ_FIELD - missing file name");
        int handle = 0;
        constexpr std::string_view kOld = "old";
        if (edi_open_file(&handle, name.data(), kOld.data(), static_cast<int>(name.size()),
                          static_cast<int>(kOld.size())) < 0) {
            a.status = -1;
            return;
        }
        s.file = handle;
        s.field = EdxFieldCheck{};
        // A file whose open fails is closed at once: no later call is owed to close it.
        auto fail_closed = [&](const std::string& text) {
            s.close();
            fail(text);
        };
        if (EDX_CHECK_FIELD_VARIABLE(handle, s.field, {true, true, false}) != 0) {
            s.close();
            a.status = 1;
            return;
        }
        if (s.field.beam_pointing)
            return fail_closed("Beampointing not allowed for this field file");
        if (s.field.rank != 4)
            return fail_closed("The field must depend on freq, theta and phi");
        FIELD_LIB_INFO_INIT(a.info);
        a.info.scan_range_class = s.field.scan_range;
        a.info.components_class = s.field.components_class;
        a.info.polarisation_class = s.field.polarisation;
        a.info.far_field = s.field.far_field;
        a.info.beam_pointing = false;
        a.info.rank = 4;
        a.axis_codes.fill(0);
        a.axis1.clear();
        a.axis2.clear();
        a.frequencies.clear();
        int space_axes = 0;
        for (int d = 0; d < s.field.rank; ++d) {
            const auto i = static_cast<std::size_t>(d);
            const int cls = s.field.domain_classes[i], size = s.field.sizes[i];
            const std::string& domain = s.field.domain_names[i];
            int rc = 0;
            if (EDX_IS_SUB_CLASS(cls, edx_code::Frequency, true)) {
                s.frequencies = size;
                a.frequency = size;
                rc = read_doubles(handle, domain, size, a.frequencies);
                a.axis_codes[i] = edx_code::Frequency;
            } else if (EDX_IS_SPACE_AXIS(cls)) {
                a.axis_codes[i] = cls;
                if (space_axes < 2) {
                    a.info.axis_class[static_cast<std::size_t>(space_axes)] = cls;
                    a.info.axis_points[static_cast<std::size_t>(space_axes)] = size;
                    rc = read_doubles(handle, domain, size, space_axes == 0 ? a.axis1 : a.axis2);
                }
                ++space_axes;
            } else if (EDX_IS_SUB_CLASS(cls, edx_code::ProjectionComponents)) {
                a.axis_codes[i] = cls;
            }
            if (rc < 0)
                return fail_closed("Error from EDI:  " + edx_edi_error_text(handle, rc));
        }
        if (a.user_text && EDX_GET_USER_TEXT(handle, *a.user_text) != 0)
            return fail_closed("Can't get users text from field file");
        return;
    }

    if (a.action == 1) {
        if (!s.file)
            return fail("Failed to get field components variable");
        if (a.frequency < 1 || a.frequency > s.frequencies)
            return fail("Requested frequency out of range");
        if (s.layout.empty()) {
            s.layout.assign(static_cast<std::size_t>(s.field.rank), LayoutEntry{});
            for (int p = 0; p < s.field.rank && p < static_cast<int>(a.order.size()); ++p) {
                LayoutEntry& e = s.layout[static_cast<std::size_t>(p)];
                for (int d = 0; d < s.field.rank; ++d) {
                    if ((d < 6 ? a.axis_codes[static_cast<std::size_t>(d)] : 0) != a.order[static_cast<std::size_t>(p)])
                        continue;
                    e.domain = s.field.domain_names[static_cast<std::size_t>(d)];
                    if (a.order[static_cast<std::size_t>(p)] == edx_code::Frequency) {
                        e.count = 1;
                        s.frequency_position = p + 1;
                    } else {
                        e.count = s.field.sizes[static_cast<std::size_t>(d)];
                    }
                    break;
                }
            }
        }
        // The values are three-dimensional: the frequency must be the last position.
        if (s.frequency_position != s.field.rank)
            return fail("Failed to get field components variable");
        s.layout[static_cast<std::size_t>(s.frequency_position - 1)].first = a.frequency;
        if (read_layout(*s.file, s, a.values) < 0)
            return fail("Failed to get field components variable");
        a.values.extents.resize(3);
        return;
    }

    const bool was_open = s.file.has_value();
    const int handle = was_open ? *s.file : 0;
    const int rc = s.close();
    if (was_open && rc < 0)
        fail("Error from EDI:  " + edx_edi_error_text(handle, rc));
}

// ---- Beam field reader ----------------------------------------------------------------------------------

void EDX_READ_FIELD_BEAM(EdxReadFieldBeamArgs& a)
{
    ReaderState& s = beam_state();
    a.status = 0;
    auto fail = [&a](const std::string& text) {
        a.status = 1;
        EDX_PUSH_MESSAGE(text);
    };
    // From the field check on, a failure closes the file before it is reported.
    auto fail_closed = [&](const std::string& text) {
        s.close();
        fail(text);
    };
    auto data_failure = [&](int handle, int rc) {
        return "Failed to get data from field variables. Error from EDI:" + edx_edi_error_text(handle, rc);
    };
    if (a.action < 0 || a.action > 2) {
        fail("EDX_READ_FIELD - illegal action");
        return;
    }

    if (a.action == 0) {
        s.close();  // the open flag is cleared; a file left open is closed rather than lost
        if (EDX_LOAD_CLASSES() != 0) {
            lsi().internal_error_pending = true;
            return fail("Can't load EDX classes");
        }
        const std::string name = field_file_name(a.file_name, a.file_name_text);
        if (name.empty())
            return fail("EDX_READ_FIELD - missing file name");
        int handle = 0;
        constexpr std::string_view kOld = "old";
        if (edi_open_file(&handle, name.data(), kOld.data(), static_cast<int>(name.size()),
                          static_cast<int>(kOld.size())) < 0)
            return fail("Can't open field data (EDI) file!");
        s.file = handle;
        s.field = EdxFieldCheck{};
        if (EDX_CHECK_FIELD_VARIABLE(handle, s.field, {true, true, true}) != 0)
            return fail_closed("Check of field in EDI file failed!");
        if (!s.field.double_complex)
            return fail_closed("Field must be rank 4,5 or 6 of type double complex");
        FIELD_LIB_INFO_INIT(a.info);
        a.info.scan_range_class = s.field.scan_range;
        a.info.components_class = s.field.components_class;
        a.info.polarisation_class = s.field.polarisation;
        a.info.far_field = s.field.far_field;
        a.info.beam_pointing = s.field.beam_pointing;
        a.info.rank = s.field.rank;
        a.axis_codes.fill(0);
        a.beam = 0;
        s.beams = 0;
        a.axis1.clear();
        a.axis2.clear();
        a.spare.reset();
        a.frequencies.clear();
        int space_axes = 0;
        bool all_handled = true;
        for (int d = 0; d < s.field.rank; ++d) {
            const auto i = static_cast<std::size_t>(d);
            const int cls = s.field.domain_classes[i], size = s.field.sizes[i];
            const std::string& domain = s.field.domain_names[i];
            int rc = 0;
            bool handled = false;
            if (EDX_IS_SUB_CLASS(cls, edx_code::Frequency, true)) {
                s.frequencies = size;
                a.frequency = size;
                rc = read_doubles(handle, domain, size, a.frequencies);
                a.axis_codes[i] = edx_code::Frequency;
                handled = true;
            } else if (EDX_IS_SPACE_AXIS(cls)) {
                a.axis_codes[i] = cls;
                if (space_axes < 2) {
                    a.info.axis_class[static_cast<std::size_t>(space_axes)] = cls;
                    a.info.axis_points[static_cast<std::size_t>(space_axes)] = size;
                    rc = read_doubles(handle, domain, size, space_axes == 0 ? a.axis1 : a.axis2);
                    handled = true;
                }
                ++space_axes;
            } else if (EDX_IS_SUB_CLASS(cls, edx_code::ProjectionComponents)) {
                a.axis_codes[i] = cls;
                handled = true;
            } else if (EDX_IS_SUB_CLASS(cls, edx_code::BeamPointing)) {
                s.beams = size;
                a.beam = size;
                a.axis_codes[i] = cls;
                // Two pointing coordinates per beam, one double component each, stored beam by beam.
                std::vector<double> c1, c2;
                rc = read_doubles(handle, domain, size, c1, 1);
                if (rc >= 0)
                    rc = read_doubles(handle, domain, size, c2, 2);
                if (rc >= 0) {
                    std::vector<double> directions(2 * static_cast<std::size_t>(std::max(size, 0)));
                    for (int b = 0; b < size; ++b) {
                        directions[2 * static_cast<std::size_t>(b)] = c1[static_cast<std::size_t>(b)];
                        directions[2 * static_cast<std::size_t>(b) + 1] = c2[static_cast<std::size_t>(b)];
                    }
                    a.info.beam_directions = std::move(directions);
                }
                handled = true;
            }
            if (rc < 0)
                return fail_closed(data_failure(handle, rc));
            all_handled = all_handled && handled;
        }
        if (!all_handled)
            return fail_closed("Illegal domain variable for field");
        if (a.user_text && EDX_GET_USER_TEXT(handle, *a.user_text) != 0)
            return fail_closed("Can't retrive user lines from field file");
        return;
    }

    if (a.action == 1) {
        if (!s.file)
            return fail("Attempt to get data from EDI file that couldn't be opened!");
        if (a.frequency < 1 || a.frequency > s.frequencies)
            return fail_closed("Requested frequency out of range");
        if (s.field.beam_pointing && (a.beam < 1 || a.beam > s.beams))
            return fail_closed("Requested beam index out of range");
        if (s.field.rank < 4 || s.field.rank > 6)
            return fail_closed("Field must be rank 4,5 or 6 of type double complex");
        if (s.layout.empty()) {
            s.layout.assign(static_cast<std::size_t>(s.field.rank), LayoutEntry{});
            for (int p = 0; p < s.field.rank; ++p) {
                const int code = a.order[static_cast<std::size_t>(p)];
                LayoutEntry& e = s.layout[static_cast<std::size_t>(p)];
                for (int d = 0; d < s.field.rank; ++d) {
                    if (a.axis_codes[static_cast<std::size_t>(d)] != code)
                        continue;
                    e.domain = s.field.domain_names[static_cast<std::size_t>(d)];
                    if (code == edx_code::Frequency) {
                        e.count = 1;
                        s.frequency_position = p + 1;
                    } else if (EDX_IS_SUB_CLASS(code, edx_code::BeamPointing)) {
                        e.count = 1;
                        s.beam_position = p + 1;
                    } else {
                        e.count = s.field.sizes[static_cast<std::size_t>(d)];
                    }
                    break;
                }
            }
        }
        const int handle = *s.file;
        // Without the frequency (or, with beams, the beam axis) in the order no index can be set.
        if (s.frequency_position == 0 || (s.field.beam_pointing && s.beam_position == 0))
            return fail_closed(data_failure(handle, -32));
        s.layout[static_cast<std::size_t>(s.frequency_position - 1)].first = a.frequency;
        if (s.field.beam_pointing)
            s.layout[static_cast<std::size_t>(s.beam_position - 1)].first = a.beam;
        const int rc = read_layout(handle, s, a.values);
        if (rc < 0)
            return fail_closed(data_failure(handle, rc));
        return;
    }

    const bool was_open = s.file.has_value();
    if (s.close() < 0 && was_open)
        a.status = 1;
}

}  // namespace zoral

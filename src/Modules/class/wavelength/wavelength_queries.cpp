// wavelength_queries.cpp — how other modules read a frequency object.
#include <algorithm>
#include <limits>

#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"

#include "base/strings/vstr.h"
#include "class/skeleton/class_module.h"
#include "class/wavelength/frequency_values.h"
#include "class/wavelength/wavelength.h"

namespace zoral {
namespace {

// The record of an object of one of the four classes, or nullptr after the report.
FREQUENCY_LIST* checked_record(int number, std::string_view routine, int& status)
{
    // Clears any earlier status, so callers must look at theirs before the next query. The class
    // is tested before the table, which lets an object of another class be reported as a wrong
    // class rather than a wrong number.
    status = 0;
    std::string class_name;
    OM_GET_CLASS(number, class_name, status);
    if (status != 0) {
        fail_object(status, number, routine, "Invalid object no.");
        return nullptr;
    }
    if (!spectrum_kind(std::string(trimmed(class_name)))) {
        fail_object(status, number, routine, "Invalid class name");
        return nullptr;
    }
    FREQUENCY_LIST* rec = frequency_record(number);
    // Reached when the object manager knows the object and its class fits, but the module's table
    // has no record for it.
    if (!rec) {
        fail_object(status, number, routine, "Invalid object no.");
    }
    return rec;
}

double indexed(int number, int i, bool wavenumber, std::string_view routine, int& status)
{
    // Shared by WAVELEN_VAL and WAVENUM_VAL; the caller passes its own routine name so that
    // reports name the query that was called.
    const FREQUENCY_LIST* rec = checked_record(number, routine, status);
    if (!rec)
        return 0.0;
    // With n = 3 the indices 1 to 3 are taken and read elements 0 to 2. The test uses n rather
    // than the vector sizes, so n must match the length of both vectors.
    if (i < 1 || i > rec->n) {
        fail_object(status, number, routine, "Invalid frequency index.");
        return 0.0;
    }
    return wavenumber ? rec->wavenumbers[static_cast<std::size_t>(i) - 1]
                      : rec->wavelengths[static_cast<std::size_t>(i) - 1];
}

}  // namespace

int FREQ_N(int number, int& status)
{
    status = 0;
    // Zero or a negative number counts as having no frequencies, not as an error: status stays 0.
    // For positive numbers only the status tells a failure from an empty set.
    if (number <= 0)
        return 0;
    const FREQUENCY_LIST* rec = checked_record(number, "FREQ_N", status);
    return rec ? rec->n : 0;
}

double WAVELEN_VAL(int number, int i, int& status) { return indexed(number, i, false, "WAVELEN_VAL", status); }

double WAVENUM_VAL(int number, int i, int& status) { return indexed(number, i, true, "WAVENUM_VAL", status); }

double WAVELEN_MIN_VAL(int number, int& status)
{
    const FREQUENCY_LIST* rec = checked_record(number, "WAVELEN_MIN_VAL", status);
    if (!rec)
        return 0.0;
    // Starting from the largest double lets any smaller wavelength replace it. An empty set
    // returns this start value with status 0, so the status alone does not show that there were no
    // wavelengths.
    double v = std::numeric_limits<double>::max();
    for (double w : rec->wavelengths)
        v = std::min(v, w);
    return v;
}

double WAVELEN_MAX_VAL(int number, int& status)
{
    const FREQUENCY_LIST* rec = checked_record(number, "WAVELEN_MAX_VAL", status);
    if (!rec)
        return 0.0;
    // The negated maximum is needed because numeric_limits<double>::min() is the smallest positive
    // normal number, not the most negative one.
    double v = -std::numeric_limits<double>::max();
    for (double w : rec->wavelengths)
        v = std::max(v, w);
    return v;
}

void WAVELENGTH_STRING(int number, std::string& text, int& status)
{
    status = 0;
    // Looks straight into the table without asking for the class, so an object of another class is
    // reported as not existing.
    const FREQUENCY_LIST* rec = frequency_record(number);
    if (!rec) {
        return fail_object(status, number, "WAVELENGTH_STRING", "Object number does not exist", true);
    }
    // An empty text receives the whole description. A text of 10 characters gets the first 10 of
    // it, and one of 200 is filled with blanks up to 200.
    if (text.empty()) {
        text = rec->description;
    } else {
        const std::size_t length = text.size();  // the caller's buffer: blank-padded or cut
        text = rec->description;
        text.resize(length, ' ');
    }
}

// The frequencies of an object as a "Frequency" variable of an EDI result file: hertz = c / wavelength.
void WAVELENGTH_EDI_PUT(int number, int handle, int& status, std::optional<std::string_view> name_in,
                        std::string* name_out)
{
    constexpr std::string_view routine = "WAVELENGTH_EDI_PUT";
    status = 0;
    const FREQUENCY_LIST* rec = frequency_record(number);
    if (!rec) {
        return fail_object(status, number, routine, "Object number does not exist", true);
    }
    // The record stores no frequencies, so they are worked back from the wavelengths and may
    // differ from the user's figures in the last digits.
    std::vector<double> hertz(static_cast<std::size_t>(rec->n));
    for (int i = 0; i < rec->n; ++i)
        hertz[static_cast<std::size_t>(i)] = c0 / rec->wavelengths[static_cast<std::size_t>(i)];
    std::string name;
    // A name that is given is used even if it is blank; the object's own name is looked up only
    // when the argument is absent.
    if (name_in) {
        name = std::string(trimmed(*name_in));
    } else {
        int om_status = 0;
        OM_GET_NAME(number, name, om_status);
        if (om_status != 0) {
            return fail_object(status, number, routine, "Object not found", true);
        }
        name = std::string(trimmed(name));
    }
    int edi_status = 0;
    EDX_NEW_DOUBLE_VARIABLE(handle, name, 2, hertz.data(), rec->n, edi_status);  // class 2: "Frequency"
    // Only negative codes are failures. The separate edi_status keeps a positive code from
    // reaching the caller's status, which stays 0 on success.
    if (edi_status < 0) {
        return fail_object(status, number, routine, edi_error_string(handle, edi_status), true);
    }
    // Written only after the variable has been stored, so on failure the caller's string is
    // unchanged.
    if (name_out)
        *name_out = name;
}

void WAVELENGTH_EDX_INSTALL()
{
    // Both hooks are captureless and just forward to the queries above, so installing them again
    // changes nothing. The put hook always passes a name, so the object's own name is not used on
    // this path.
    edx_frequency_axis().count = [](int object, int& status) { return FREQ_N(object, status); };
    edx_frequency_axis().put = [](int object, int handle, const std::string& name, int& status) {
        WAVELENGTH_EDI_PUT(object, handle, status, name);
    };
}

}  // namespace zoral

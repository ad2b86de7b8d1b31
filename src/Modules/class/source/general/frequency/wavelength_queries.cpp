// wavelength_queries.cpp — how other modules read a frequency object.
#include <limits>

#include "class_module.h"
#include "frequency_values.h"
#include "vstr.h"
#include "wavelength.h"

namespace zoral {
namespace {

// The record of an object of one of the four classes, or nullptr after the report.
FREQUENCY_LIST* checked_record(int number, std::string_view routine, int& status)
{
    status = 0;
    std::string class_name;
    OM_GET_CLASS(number, class_name, status);
    if (status != 0) {
        status = 1;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", "Invalid object no.");
        return nullptr;
    }
    if (!spectrum_kind(std::string(trimmed(class_name)))) {
        status = 1;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", "Invalid class name");
        return nullptr;
    }
    FREQUENCY_LIST* rec = frequency_record(number);
    if (!rec) {
        status = 1;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", "Invalid object no.");
    }
    return rec;
}

double indexed(int number, int i, bool wavenumber, std::string_view routine, int& status)
{
    const FREQUENCY_LIST* rec = checked_record(number, routine, status);
    if (!rec)
        return 0.0;
    if (i < 1 || i > rec->n) {
        status = 1;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", "Invalid frequency index.");
        return 0.0;
    }
    return wavenumber ? rec->wavenumbers[static_cast<std::size_t>(i) - 1]
                      : rec->wavelengths[static_cast<std::size_t>(i) - 1];
}

}  // namespace

int FREQ_N(int number, int& status)
{
    status = 0;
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
    double v = -std::numeric_limits<double>::max();
    for (double w : rec->wavelengths)
        v = std::max(v, w);
    return v;
}

void WAVELENGTH_STRING(int number, std::string& text, int& status)
{
    status = 0;
    const FREQUENCY_LIST* rec = frequency_record(number);
    if (!rec) {
        status = 1;
        lsi().internal_error_pending = true;
        return OM_OBJECT_MESSAGE(number, "WAVELENGTH_STRING", "FATAL", "Object number does not exist");
    }
    if (text.empty()) {
        text = rec->description;
    } else {
        const std::size_t length = text.size();  // the caller's buffer: blank-padded or cut
        text = rec->description;
        text.resize(length, ' ');
    }
}

// WAVELENGTH_EDI_PUT, the frequencies of an object as a "Frequency" variable of an EDI result file,
// belongs beside these queries. It is wired when the EDI field exchange offers its variable writer
// (EDX_NEW_DOUBLE_VARIABLE with class code 2): the frequencies in hertz are c / wavelength.

}  // namespace zoral

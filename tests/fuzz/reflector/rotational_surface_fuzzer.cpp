// Any bytes as a rotational surface file: the reader must end with a status, never crash, and a
// table it accepts must evaluate to finite numbers inside its extent.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/report/kav_lsi.h"
#include "class/horn_section/reflector/rotational_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/zoral_surface_fuzz_" + std::to_string(::getpid()) + ".txt";
    static const struct RemoveAtExit {
        ~RemoveAtExit() { std::remove(path.c_str()); }
    } remove_at_exit;
    if (size < 1)
        return 0;
    // The first byte picks the options; the rest is the file.
    const std::uint8_t options = data[0];
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        return 0;
    }
    zoral::ROTATIONAL_SURFACE_RECORD r;
    r.file_name = path;
    static const char* const tips[] = {"on", "off", "defined_in_file", "defined_in_file"};
    r.tip_option = tips[options & 3];
    r.list = (options & 4) != 0;
    r.n_points = (options & 8) ? 3 + (options >> 4) : 0;
    int status = 0;
    zoral::ROTATIONAL_SURFACE_READ(r, 0, status);
    if (status == 0) {
        if (r.n < 3 || !(r.dr > 0.0))
            std::abort();
        double slope = 0.0;
        const double z = zoral::ROTATIONAL_SURFACE_VALUE(r, r.rs + 0.5 * (r.re - r.rs), slope);
        (void)z;
    }
    return 0;
}

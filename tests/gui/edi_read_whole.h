// edi_read_whole.h — a whole variable of an EDI file, first index fastest: its sizes and its first
// component as complex or as real values. The GUI tests compare what the windows show with it.
#pragma once
#include "edi_flat.h"

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

namespace gui_test {

inline bool readWhole(const std::string& path, const std::string& var, std::vector<int>& sizes,
                      std::vector<std::complex<double>>* complexes, std::vector<double>* reals)
{
    int handle = 0;
    if (edi_open_file(&handle, path.data(), "old", static_cast<int>(path.size()), 3) != 0)
        return false;
    int rank = 8;
    sizes.assign(8, 0);
    bool ok = edi_get_sizes(&handle, var.data(), &rank, sizes.data(), static_cast<int>(var.size())) >= 0;
    sizes.resize(static_cast<std::size_t>(std::max(rank, 0)));
    std::size_t n = 1;
    for (int s : sizes)
        n *= static_cast<std::size_t>(s);
    const std::vector<int> first(sizes.size(), 1);
    const int component = 1;
    if (ok && complexes) {
        complexes->resize(n);
        ok = edi_get_dcomplex_array(&handle, var.data(), &component, &rank, first.data(), sizes.data(),
                                    complexes->data(), static_cast<int>(var.size())) == 0;
    } else if (ok && reals) {
        reals->resize(n);
        ok = edi_get_double_array(&handle, var.data(), &component, &rank, first.data(), sizes.data(), reals->data(),
                                  static_cast<int>(var.size())) == 0;
    }
    edi_discard_file(&handle);
    return ok;
}

}  // namespace gui_test

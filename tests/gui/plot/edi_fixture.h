// edi_fixture.h — small EDI result files for the data-selection tests, written with the EDI
// library's own writer: each variable with its class, sizes (first fastest), domain names and one
// component of values.
#pragma once
#include <complex>
#include <string>
#include <vector>

#include "edi_flat.h"

namespace edi_fixture {

// Turns plain C++ values into EDI files for the tests. A Variable describes one entry, axis()
// shortens the usual domain variable, and write() passes the list to the library; the last two
// functions are ready-made files built on both. type decides which vector write() reads: strings
// for 3, complexes for 9 and 10, reals for the others. That vector must hold as many values as the
// product of sizes, since the library is told the sizes and gets only a pointer to the data.
struct Variable {
    std::string name, cls;
    std::vector<int> sizes;
    std::vector<std::string> domains;  // one per size, or none
    int type = 8;                      // 3 string, 5 int, 7 float, 8 double, 9 complex, 10 dcomplex
    std::vector<double> reals;
    std::vector<std::complex<double>> complexes;
    std::vector<std::string> strings;
};

// A real domain variable of its own name.
inline Variable axis(const std::string& name, const std::string& cls, std::vector<double> values)
{
    // The elements of a braced list are evaluated from left to right, so the size is read before
    // values is moved from.
    return {name, cls, {static_cast<int>(values.size())}, {}, 8, std::move(values), {}};
}

inline bool write(const std::string& path, const std::vector<Variable>& variables)
{
    int h = 0;
    if (edi_open_file(&h, path.data(), "new", static_cast<int>(path.size()), 3) != 0)
        return false;
    bool ok = true;
    // After the first failure ok keeps the remaining library calls from running, but the loop ends
    // normally and the file is still closed.
    for (const Variable& v : variables) {
        const int rank = static_cast<int>(v.sizes.size()), n = static_cast<int>(v.name.size());
        int width = 1;
        for (const std::string& d : v.domains)
            width = std::max(width, static_cast<int>(d.size()));
        std::string rows;
        std::vector<int> lengths;
        for (const std::string& d : v.domains) {
            // The names go over as one block of equal-width rows padded with blanks, with the true
            // lengths beside it: "phi" and "f" become "phif" plus two blanks, with lengths 3 and
            // 1. width starts at 1 so that it is not zero without domains.
            rows += d + std::string(static_cast<std::size_t>(width) - d.size(), ' ');
            lengths.push_back(static_cast<int>(d.size()));
        }
        const int domainCount = static_cast<int>(v.domains.size());
        ok = ok && edi_create_variable_with_domains(&h, v.name.data(), &rank, v.sizes.data(), &domainCount, rows.data(),
                                                    lengths.data(), n, width) == 0;
        ok = ok && edi_set_class(&h, v.name.data(), v.cls.data(), n, static_cast<int>(v.cls.size())) == 0;
        const int one = 1, len = 5;
        ok = ok && edi_set_components(&h, v.name.data(), &one, "value", &len, &v.type, n, 5) == 0;
        // Indices start at 1, so ones as start and v.sizes as counts cover the whole variable.
        const std::vector<int> first(v.sizes.size(), 1);
        if (v.type == 3) {
            int textWidth = 1;
            for (const std::string& t : v.strings)
                textWidth = std::max(textWidth, static_cast<int>(t.size()));
            std::string texts;
            std::vector<int> textLengths;
            for (const std::string& t : v.strings) {
                // In a list of empty strings each becomes one blank with length 0, which tells it
                // from a real blank.
                texts += t + std::string(static_cast<std::size_t>(textWidth) - t.size(), ' ');
                textLengths.push_back(static_cast<int>(t.size()));
            }
            ok = ok && edi_put_string_array(&h, v.name.data(), &one, &rank, first.data(), v.sizes.data(), texts.data(),
                                            textLengths.data(), n, textWidth) == 0;
        } else if (v.type == 10)
            ok = ok && edi_put_dcomplex_array(&h, v.name.data(), &one, &rank, first.data(), v.sizes.data(),
                                              v.complexes.data(), n) == 0;
        else if (v.type == 9) {
            std::vector<std::complex<float>> singles(v.complexes.begin(), v.complexes.end());
            ok = ok && edi_put_complex_array(&h, v.name.data(), &one, &rank, first.data(), v.sizes.data(),
                                             singles.data(), n) == 0;
        } else if (v.type == 7) {
            std::vector<float> singles(v.reals.begin(), v.reals.end());
            ok = ok && edi_put_float_array(&h, v.name.data(), &one, &rank, first.data(), v.sizes.data(), singles.data(),
                                           n) == 0;
        } else if (v.type == 5) {
            std::vector<std::int32_t> ints(v.reals.begin(), v.reals.end());
            ok = ok &&
                 edi_put_int_array(&h, v.name.data(), &one, &rank, first.data(), v.sizes.data(), ints.data(), n) == 0;
        } else
            ok = ok && edi_put_double_array(&h, v.name.data(), &one, &rank, first.data(), v.sizes.data(),
                                            v.reals.data(), n) == 0;
    }
    // The close stands first so that it runs even when ok is false.
    return edi_close_file(&h) == 0 && ok;
}

// A return loss of -20, -25 and -30 dB at 10, 11 and 12 GHz.
inline bool writeReturnLoss(const std::string& path)
{
    return write(path, {axis("freq", "Frequency", {1e10, 1.1e10, 1.2e10}),
                        Variable{"rl", "ReturnLoss", {3}, {"freq"}, 8, {-20, -25, -30}, {}}});
}

// A pattern cut at 14 and 15 GHz: theta 0, 1, 2, phi 0 and 90, the circular components, all 0.5+0.5i.
inline bool writeCircularCut(const std::string& path)
{
    // 24 values for 2 frequencies, 3 thetas, 2 phis and 2 components, in the order of the sizes
    // and domains below; the empty braces before field fill reals, as type 10 reads complexes.
    const std::vector<std::complex<double>> field(2 * 3 * 2 * 2, {0.5, 0.5});
    return write(path,
                 {axis("f", "Frequency", {1.4e10, 1.5e10}), axis("t", "Theta", {0, 1, 2}), axis("p", "Phi", {0, 90}),
                  Variable{"c", "ProjectionComponents:Circular", {2}, {}, 3, {}, {}, {"RHC", "LHC"}},
                  Variable{"field", "Field:RadiationPattern", {2, 3, 2, 2}, {"f", "t", "p", "c"}, 10, {}, field}});
}

}  // namespace edi_fixture

// swe_files.cpp — coefficient file blocks and listings of spherical-wave coefficients, in the fixed
// layouts that reflector programs read.
#include <ctime>

#include "base/strings/vstr.h"
#include "class/field_storage/swe_numerics/swe_files.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Turns one set of spherical-wave coefficients into text: the Q block, the Q listing, or the A/B
// block together with its listing. All three walk c.q with one running index that advances by the
// counts for c.nmax, so q must be packed for exactly that NMAX, in ascending m and n. four_numbers
// formats a pair of complex values for each of them. Relative powers divide by c.total_power,
// which must therefore be non-zero.
std::string ltrim(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// Writes real and imaginary part of a, then of b, each w wide with d decimals. The Q forms pass
// scaled as true, the A/B forms as false.
std::string four_numbers(swe_cplx a, swe_cplx b, int w, int d, bool scaled)
{
    auto f = [&](double v) { return scaled ? fmt::pe_field(v, w, d) : fmt::e_field(v, w, d); };
    return f(a.real()) + f(a.imag()) + f(b.real()) + f(b.imag());
}

}  // namespace

SweClock swe_clock_now()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes
    // 2024 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string swe_q_block(const SWE_COEFFICIENTS& c, const std::string& comment, int n_phi, const SweClock& k)
{
    std::string out;
    auto line = [&out](const std::string& s) { out += s + '\n'; };
    const std::string date =
        ltrim(fmt::i_field(k.year, 4) + "/" + fmt::i_field(k.month, 2) + "/" + fmt::i_field(k.day, 2));
    const std::string time =
        fmt::i_field(k.hour, 2) + ":" + fmt::i_field(k.minute, 2) + ":" + fmt::i_field(k.second, 2);
    // The first line is cut at 80 characters; the comment line below loses only its trailing
    // blanks.
    line(("File created by ORBA2 on " + date + " at " + time).substr(0, 80));
    line(trim_right(comment));
    line(fmt::i_field(c.circle, 6) + fmt::i_field(n_phi, 6) + fmt::i_field(c.nmax, 6) + fmt::i_field(c.mmax, 6));
    const std::string zero = fmt::f_field(0.0, 10, 5);
    line("Rotation angles (Theta, Phi, Chi)=(" + ltrim(zero) + "," + zero + "," + zero + ")");
    // 359.99 as the single-precision number the readers expect.
    const std::string angles =
        trim_right(fmt::gp_field(0.0, 12, 5) + fmt::gp_field(180.0, 12, 5) + fmt::gp_field(0.0, 12, 5) +
                   fmt::gp_field(static_cast<double>(359.99f), 12, 5) + fmt::gp_field(0.0, 13, 6));
    // The repeated angle and name lines bring the header to its 8 lines; dropping a repeat would
    // shift every m block for a reader that counts lines.
    line(angles);
    line(angles);
    line("ORBA_DUMMY_FILE_NAME");
    line("ORBA_DUMMY_FILE_NAME");
    std::size_t j = 0;
    for (int m = 0; m <= c.mmax; ++m) {
        line(fmt::i_field(m, 6) + fmt::gp_field(0.5 * c.power_m[static_cast<std::size_t>(m)], 24, 16));
        // Each line takes two coefficients, hence one line per n for m = 0 and two otherwise. With
        // nmax = 3 and m = 2 that is 4 lines, using the 8 values of the block.
        const int lines = m == 0 ? c.nmax : 2 * (c.nmax - m + 1);
        for (int i = 0; i < lines; ++i, j += 2)
            line(four_numbers(c.q[j], c.q[j + 1], 24, 16, true));
    }
    return out;
}

std::vector<std::string> swe_q_listing(const SWE_COEFFICIENTS& c)
{
    std::vector<std::string> out;
    std::size_t j = 0;
    for (int m = 0; m <= c.mmax; ++m) {
        out.emplace_back("");
        out.emplace_back(m == 0 ? "    M   N   P0WER   REL.POWER          Q1+                   Q2+"
                                : "    M   N   P0WER   REL.POWER          Q1+                   Q2+                "
                                  "   Q1-                    Q2-");
        for (int n = std::max(m, 1); n <= c.nmax; ++n) {
            const swe_cplx* q = c.q.data() + j;
            const int count = m == 0 ? 2 : 4;
            double p = 0.0;
            // The power of one n is the sum of the squared magnitudes, over both signs of m when m
            // > 0.
            for (int i = 0; i < count; ++i)
                p += std::norm(q[i]);
            std::string fields = fmt::i_field(m, 4) + fmt::i_field(n, 4) + " " + fmt::gp_field(p, 9, 3) + " " +
                                 fmt::gp_field(p / c.total_power, 9, 3);
            if (m == 0)
                fields += four_numbers(q[0], q[1], 11, 3, true);
            else
                fields += four_numbers(q[2], q[3], 11, 3, true) + four_numbers(q[0], q[1], 11, 3, true);
            // Stripping and then adding four blanks puts the first digit of m in column 5,
            // whatever its width.
            out.push_back(trim_right("    " + ltrim(fields)));
            j += static_cast<std::size_t>(count);
        }
    }
    return out;
}

std::string swe_ab_block(const SWE_COEFFICIENTS& c, const std::string& comment, std::vector<std::string>& listing)
{
    std::string out;
    auto line = [&out](const std::string& s) { out += s + '\n'; };
    line(fixed_text(comment, 80));
    // Five digits do not fit a field of 4, so larger values are written at their natural length
    // after a blank.
    line(c.mmax > 9999 ? " " + std::to_string(c.mmax) : fmt::i_field(c.mmax, 4));
    int width = 4;
    for (int n : c.nmax_m)
        if (n > 999)
            width = 8;
    std::string counts;
    for (int m = 0; m <= c.mmax; ++m) {
        counts += fmt::i_field(c.nmax_m[static_cast<std::size_t>(m)], width);
        // Ten counts go on a line, and the last m flushes the rest: mmax = 12 gives lines of 10
        // and 3.
        if ((m + 1) % 10 == 0 || m == c.mmax) {
            line(counts);
            counts.clear();
        }
    }
    listing.clear();
    listing.emplace_back("");
    listing.emplace_back(
        "    M   N  R.R.P.M  REL.POWER        A(M,N)                B(M,N)                A(-M,N)  "
        "              B(-M,N)");
    std::size_t j = 0;
    double sign = 1.0;
    for (int m = 0; m <= c.mmax; ++m, sign = -sign) {
        // Starts as this order's share of the total power and loses each n's share before
        // printing, so the column shows what the higher n still hold. A share of 0.30 with 0.20 in
        // the first n prints 0.10.
        double r_m = c.power_m[static_cast<std::size_t>(m)] / c.total_power;
        for (int n = std::max(m, 1); n <= c.nmax; ++n) {
            const double f = 1.0 / SWE_AB_FACTOR(n, m);
            swe_cplx a_minus{}, b_minus{};
            double p = 0.0;
            // The -m pair comes first in q, so it must be read, and j advanced, before the +m
            // pair. The output reverses that order.
            if (m >= 1) {
                a_minus = f * std::conj(c.q[j]);
                b_minus = f * std::conj(c.q[j + 1]);
                p += std::norm(c.q[j]) + std::norm(c.q[j + 1]);
                j += 2;
            }
            // The +m terms carry the (-1)^m of the older convention.
            const swe_cplx a = sign * f * std::conj(c.q[j]), b = sign * f * std::conj(c.q[j + 1]);
            // Power is taken from the normalised coefficients, before the A/B factor, so it agrees
            // with power_m and total_power.
            p += std::norm(c.q[j]) + std::norm(c.q[j + 1]);
            j += 2;
            const double r = p / c.total_power;
            r_m -= r;
            line(four_numbers(a, b, 18, 6, false));
            if (m >= 1)
                line(four_numbers(a_minus, b_minus, 18, 6, false));
            std::string fields = fmt::i_field(m, 4) + fmt::i_field(n, 4) + fmt::f_field(r_m, 9, 6) + " " +
                                 fmt::f_field(r, 9, 6) + four_numbers(a, b, 11, 3, false);
            if (m >= 1)
                fields += four_numbers(a_minus, b_minus, 11, 3, false);
            listing.push_back(trim_right("    " + ltrim(fields)));
        }
    }
    return out;
}

}  // namespace zoral

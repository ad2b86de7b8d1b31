// rotational_surface.cpp — reading, preparing and evaluating a rotational surface file.
#include "class/horn_section/reflector/rotational_surface.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <system_error>

#include "base/platform/file_faults.h"
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "framework/report/data_file_error.h"
#include "util/file_units.h"
#include "util/fortran_format.h"
#include "util/interpolation.h"
#include "util/sorting.h"

namespace zoral {

namespace {

constexpr std::string_view kRead = "ROTATIONAL_SURFACE_READ";
constexpr std::string_view kInit = "ROTATIONAL_SURFACE_INIT";

std::string count_text(long long v) { return trim(fmt::i_field(v, 10)); }
std::string g6(double v) { return trim(fmt::g_field(v, 14, 6)); }
std::string listing(int i, double rho, double z)
{
    return std::string(10, ' ') + fmt::i_field(i, 4) + fmt::g_field(rho, 18, 10) + fmt::g_field(z, 18, 10);
}
void report(int object, std::string_view routine, const std::string& text,
            std::initializer_list<std::string> extra = {})
{
    for (const std::string& line : extra)
        OM_MESSAGE_LINE(line);
    OM_OBJECT_MESSAGE(object, routine, "FATAL", text);
}

// A number as list input reads it: optional sign, digits with an optional point, optional
// exponent (E or D); the whole token must be used.
bool parse_number(std::string token, double& value)
{
    if (token.empty())
        return false;
    const char c = token[0];
    if (!(c == '+' || c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c))))
        return false;
    for (char& ch : token)
        if (ch == 'd' || ch == 'D')
            ch = 'E';
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size())
        return false;
    // strtod accepts "inf" and hex; a leading digit/sign/point above already rules out words, and
    // hexadecimal is not a number in these files.
    return token.find_first_of("xX") == std::string::npos;
}

std::vector<std::string> tokens_of(const std::string& line)
{
    std::vector<std::string> out;
    std::string cur;
    for (char ch : line) {
        if (ch == ' ' || ch == ',' || ch == '\t' || ch == '\r') {
            if (!cur.empty())
                out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty())
        out.push_back(std::move(cur));
    return out;
}

std::string field_text(const std::string& line, int first, int width)
{
    std::string f;
    for (int k = first - 1; k < first - 1 + width && k < static_cast<int>(line.size()); ++k)
        if (line[k] != ' ')
            f += line[k];
    return f;
}

// Cut towards zero into an int; values outside int are refused.
bool to_int(double v, int& out)
{
    if (!std::isfinite(v) || std::fabs(v) > 2.0e9)
        return false;
    out = static_cast<int>(std::trunc(v));
    return true;
}

// The lines of an open file and where reading stands; line numbers are for the messages.
struct SurfaceFile {
    std::vector<std::string> lines;
    std::size_t next = 0;  // index of the next line to read
    bool get(std::string& line)
    {
        if (next >= lines.size())
            return false;
        line = lines[next++];
        return true;
    }
};

}  // namespace

bool surface_free_numbers(const std::string& line, int count, std::vector<double>& values)
{
    const std::vector<std::string> t = tokens_of(line);
    if (static_cast<int>(t.size()) < count)
        return false;
    values.assign(count, 0.0);
    for (int k = 0; k < count; ++k)
        if (!parse_number(t[k], values[k]))
            return false;
    return true;
}

bool surface_fixed_integer(const std::string& line, int first, int width, long long& value)
{
    const std::string f = field_text(line, first, width);
    value = 0;
    if (f.empty())
        return true;
    std::size_t k = (f[0] == '+' || f[0] == '-') ? 1 : 0;
    if (k == f.size() || f.size() > 12)
        return false;
    for (std::size_t j = k; j < f.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(f[j])))
            return false;
    value = std::strtoll(f.c_str(), nullptr, 10);
    return true;
}

bool surface_fixed_real(const std::string& line, int first, int width, double& value)
{
    std::string f = field_text(line, first, width);
    value = 0.0;
    if (f.empty())
        return true;
    std::size_t k = 0;
    std::string mant;
    if (f[k] == '+' || f[k] == '-')
        mant += f[k++];
    bool point = false, digits = false;
    for (; k < f.size(); ++k) {
        const char ch = f[k];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            digits = true;
            mant += ch;
        } else if (ch == '.' && !point) {
            point = true;
            mant += ch;
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    long long exponent = 0;
    if (k < f.size()) {
        const char ch = f[k];
        if (ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd')
            ++k;
        else if (ch != '+' && ch != '-')
            return false;
        std::size_t j = k;
        if (j < f.size() && (f[j] == '+' || f[j] == '-'))
            ++j;
        if (j == f.size() || f.size() - j > 4)
            return false;
        for (std::size_t m = j; m < f.size(); ++m)
            if (!std::isdigit(static_cast<unsigned char>(f[m])))
                return false;
        exponent = std::strtoll(f.c_str() + k, nullptr, 10);
    }
    double v = std::strtod(mant.c_str(), nullptr);
    if (!point)
        v /= 1.0e10;  // the field's implied decimals
    value = v * std::pow(10.0, static_cast<double>(exponent));
    return true;
}

namespace {

// One read of a surface file: the record it fills, the open unit, the file's lines and the line
// the messages point at. A stage returns false when the read ends; it has reported why.
struct SurfaceRead {
    ROTATIONAL_SURFACE_RECORD& r;
    int object = 0;
    int unit = -1;
    SurfaceFile file;
    int line_no = 1;
    std::string line;        // the line read last
    int nr = 0, kspace = 0;  // the file's point count and spacing (1: irregular)
    int n = 0;               // points of the table: the resampling count, else nr

    bool fatal(const std::string& text, std::initializer_list<std::string> extra = {})
    {
        report(object, kRead, text, extra);
        return false;
    }
    // The same after closing the unit: a refusal of values that were read correctly.
    bool closed_fatal(const std::string& text, std::initializer_list<std::string> extra = {})
    {
        close_unit(unit);
        return fatal(text, extra);
    }
    // A free-form line that cannot be had (end of file, empty) ends the read at once.
    bool file_error()
    {
        int st = 0;
        DATA_FILE_ERROR(kRead, r.file_name, unit, line_no, st);
        return fatal("File not read");
    }
    // A fixed-form read that failed too: name the values, then the data-file report.
    bool fixed_error(const std::string& names, bool at_end)
    {
        fatal("The " + names + " values are not found in line :" + count_text(line_no));
        if (at_end)
            fatal("End of file encountered, IOSTAT = -1");
        return file_error();
    }
    // The table is made once the values are in: a count the file cannot hold then ends the read
    // at the file's end instead of asking for storage first.
    bool make_table()
    {
        try {
            r.z.assign(static_cast<std::size_t>(n) + 1, 0.0);
            return true;
        } catch (const std::bad_alloc&) {
            close_unit(unit);
            INTERNAL_ERROR_FLAG() = true;
            return fatal("Not able to allocate array");
        }
    }
    // One point line (RS, RE or RA, ZZ): free form, else two fixed real fields.
    bool read_pair(const std::string& names, double& a, double& b)
    {
        ++line_no;
        if (!file.get(line) || trim(line).empty())
            return file_error();
        std::vector<double> v;
        bool found = surface_free_numbers(line, 2, v);
        if (found)
            a = v[0], b = v[1];
        else
            found = surface_fixed_real(line, 1, 18, a) && surface_fixed_real(line, 19, 18, b);
        if (!found)
            return fixed_error(names, false);
        // A radius that is not a number would be sorted and searched for as one: refuse the line.
        if (!std::isfinite(a) || !std::isfinite(b))
            return file_error();
        return true;
    }
};

// Opens the file: a missing file (its name cut to the report's 80 columns), no free unit or any
// other failure to open ends the read; a file that is not a regular file is refused unread.
bool open_surface_file(SurfaceRead& s)
{
    int error = 0;
    OPEN_FILE_READ(s.r.file_name, "formatted", s.unit, error);
    if (error == 2) {
        std::string text = "The tabulated surface file not found: " + s.r.file_name;
        if (text.size() > 80)
            text.resize(80);
        return s.fatal(text);
    }
    if (error == 4)
        return s.fatal("No file units available");
    if (error == 5 && last_read_fault().error != 0)  // a folder, a fifo, a device: named with its kind
        KAV_LSI_ADD_LINE(file_fault_text("tabulated surface file", s.r.file_name, last_read_fault()));
    if (error != 0)
        return s.fatal("The file can not be opened");
    return true;
}

// Every line of the file into memory; the unit stays open for the data-file reports, which
// echo the lines up to a bad one.
bool load_surface_lines(SurfaceRead& s)
{
    std::string line;
    try {
        while (unit_read_line(s.unit, line))
            s.file.lines.push_back(line);
    } catch (const std::bad_alloc&) {
        close_unit(s.unit);
        INTERNAL_ERROR_FLAG() = true;
        return s.fatal("Not able to allocate input arrays");
    }
    return true;
}

// Line 1: the title of the arc, echoed; an empty file ends the read.
bool read_title(SurfaceRead& s)
{
    if (!s.file.get(s.line))
        return s.fixed_error("TEXT", true);
    const std::string title = s.line.substr(0, 80);
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" The title of the tabulated arc is:");
    KAV_LSI_WRITE_OUT((" " + title).substr(0, 80));
    return true;
}

// Line 2: NR, KSPACE and TIP in free form, else in fixed columns of four; when the file need not
// give the tip, NR and KSPACE alone in either form.
bool read_counts(SurfaceRead& s)
{
    ROTATIONAL_SURFACE_RECORD& r = s.r;
    s.line_no = 2;
    if (!s.file.get(s.line) || trim(s.line).empty())
        return s.file_error();
    const std::string& line = s.line;
    std::vector<double> v;
    long long a = 0, b = 0, c = 0;
    if (surface_free_numbers(line, 3, v) && to_int(v[0], s.nr) && to_int(v[1], s.kspace) && to_int(v[2], r.tip))
        return true;
    if (surface_fixed_integer(line, 1, 4, a) && surface_fixed_integer(line, 5, 4, b) &&
        surface_fixed_integer(line, 9, 4, c)) {
        s.nr = static_cast<int>(a), s.kspace = static_cast<int>(b), r.tip = static_cast<int>(c);
        return true;
    }
    if (r.tip_option == "defined_in_file")
        return s.fixed_error("NR, KSPACE, TIP", false);
    if (surface_free_numbers(line, 2, v) && to_int(v[0], s.nr) && to_int(v[1], s.kspace))
        return true;
    if (surface_fixed_integer(line, 1, 4, a) && surface_fixed_integer(line, 5, 4, b)) {
        s.nr = static_cast<int>(a), s.kspace = static_cast<int>(b);
        return true;
    }
    return s.fixed_error("NR, KSPACE", false);
}

// The point count, echoed with its spacing; an arc needs at least three points.
bool check_point_count(SurfaceRead& s)
{
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT("   The tabulated radial arc are defined by");
    KAV_LSI_WRITE_OUT(
        (s.kspace == 1 ? "     Number of irregular spaced points : " : "     Number of equispaced points : ") +
        count_text(s.nr));
    if (s.nr < 3)
        return s.closed_fatal(
            " No input of tabulated data",
            {"The number of tabulated arc points must be larger than 2", "The illegal values are " + count_text(s.nr),
             "Action :", "Correct the data file with radial points"});
    return true;
}

// The tip: the record's option overrides the file's; anything but 1 means no tip. Echoed.
void settle_tip(SurfaceRead& s)
{
    ROTATIONAL_SURFACE_RECORD& r = s.r;
    if (r.tip_option == "on")
        r.tip = 1;
    else if (r.tip_option == "off")
        r.tip = 0;
    if (r.tip == 1) {
        KAV_LSI_WRITE_OUT("     Derivatives for a tip is generated on rotationally_symmetric axis");
    } else {
        r.tip = 0;
        KAV_LSI_WRITE_OUT("     Derivatives for no tip is generated on rotationally_symmetric axis");
    }
}

// The table's point count: the resampling count when one is asked for, which must be at least
// three (the look-up reads three points), else the file's count; the listing's head when listed.
bool choose_table_size(SurfaceRead& s)
{
    const ROTATIONAL_SURFACE_RECORD& r = s.r;
    if (r.n_points > 0 && r.n_points < 3)
        return s.closed_fatal("Number of radial points must be larger than 2");
    s.n = r.n_points > 0 ? r.n_points : s.nr;
    if (r.list) {
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT("        Input values of tabulated arc");
        KAV_LSI_WRITE_OUT("            i        rho                z");
    }
    return true;
}

// Equally spaced points: RS, RE, then the NR z values as a list over as many lines as needed
// (counted as one line), else four fixed fields per line from the list's first line on;
// resampled by cubic interpolation when another count is asked for.
bool read_equispaced(SurfaceRead& s)
{
    ROTATIONAL_SURFACE_RECORD& r = s.r;
    const int nr = s.nr, n = s.n;
    double rs = 0.0, re = 0.0;
    if (!s.read_pair("RS, RE", rs, re))
        return false;
    ++s.line_no;
    std::vector<double> w;
    const std::size_t list_start = s.file.next;
    bool free_ok = true;
    while (static_cast<int>(w.size()) < nr && free_ok) {
        if (!s.file.get(s.line))
            return s.file_error();
        for (const std::string& t : tokens_of(s.line)) {
            double v = 0.0;
            if (!parse_number(t, v)) {
                free_ok = false;
                break;
            }
            w.push_back(v);
            if (static_cast<int>(w.size()) == nr)
                break;
        }
    }
    if (!free_ok) {
        w.clear();
        s.file.next = list_start;
        while (static_cast<int>(w.size()) < nr) {
            if (!s.file.get(s.line))
                return s.fixed_error("Z", true);
            for (int f = 0; f < 4 && static_cast<int>(w.size()) < nr; ++f) {
                double v = 0.0;
                if (!surface_fixed_real(s.line, 1 + 18 * f, 18, v))
                    return s.fixed_error("Z", false);
                w.push_back(v);
            }
        }
    }
    if (r.list)
        for (int i = 1; i <= nr; ++i)
            KAV_LSI_WRITE_OUT(listing(i, rs + (i - 1) * (re - rs) / (nr - 1), w[i - 1]));
    if (!s.make_table())
        return false;
    if (r.n_points > 0)
        for (int k = 1; k <= n; ++k)
            r.z[k - 1] =
                INTERPOLATE_EQUI_CUBIC(Strided<const double>(w), nr, (k - 1) * static_cast<double>(nr - 1) / (n - 1));
    else
        std::copy(w.begin(), w.end(), r.z.begin());
    r.rs = rs, r.re = re, r.n = n;
    r.dr = (re - rs) / (n - 1);
    return true;
}

// Irregular points: NR lines of RA, ZZ, sorted by radius with repeated radii dropped (each one
// echoed), then resampled on n equal steps by parabolic blending; fewer than three distinct radii
// are refused.
bool read_irregular(SurfaceRead& s)
{
    ROTATIONAL_SURFACE_RECORD& r = s.r;
    const int nr = s.nr, n = s.n;
    std::vector<double> ra, zz;
    for (int i = 0; i < nr; ++i) {
        double a = 0.0, b = 0.0;
        if (!s.read_pair("RA, ZZ", a, b))
            return false;
        ra.push_back(a), zz.push_back(b);
        if (r.list)
            KAV_LSI_WRITE_OUT(listing(i + 1, ra[i], zz[i]));
    }
    std::vector<int> index(nr);
    SORT_INDEX(nr, Strided<const double>(ra), Strided<int>(index));
    std::vector<double> sr, sz;
    for (int i = 0; i < nr; ++i) {
        const double rho = ra[index[i] - 1];
        if (!sr.empty() && rho == sr.back()) {
            KAV_LSI_WRITE_OUT(" ");
            KAV_LSI_WRITE_OUT("  Duplicate rho value at " + trim(fmt::g_field(rho, 10, 4)));
            KAV_LSI_WRITE_OUT("  The point is removed");
            continue;
        }
        sr.push_back(rho);
        sz.push_back(zz[index[i] - 1]);
    }
    const int kept = static_cast<int>(sr.size());
    if (!s.make_table())
        return false;
    r.rs = sr.front(), r.re = sr.back(), r.n = n;
    r.dr = (r.re - r.rs) / (n - 1);
    if (kept >= 3)
        for (int k = 1; k <= n; ++k)
            r.z[k - 1] = INTERPOLATE_PARABOLIC_BLEND(r.rs + (k - 1) * r.dr, Strided<const double>(sz),
                                                     Strided<const double>(sr), kept);
    if (kept < 3)
        return s.closed_fatal("The tabulated arc has fewer than 3 distinct radii",
                              {"Action :", "Correct the data file with radial points"});
    return true;
}

// The finished table (the unit closed): a positive step, the divisor of every look-up, and
// values that are all numbers.
bool check_table(SurfaceRead& s)
{
    const ROTATIONAL_SURFACE_RECORD& r = s.r;
    if (!(std::isfinite(r.dr) && r.dr > 0.0))
        return s.fatal("The radial step of the tabulated arc must be positive",
                       {"The end radius RE must be larger than the start radius RS",
                        "Action :", "Correct the data file with radial points"});
    for (int k = 0; k < r.n; ++k)
        if (!std::isfinite(r.z[k]))
            return s.fatal("The tabulated arc holds a value that is not a number",
                           {"Action :", "Correct the data file with radial points"});
    return true;
}

}  // namespace

void ROTATIONAL_SURFACE_READ(ROTATIONAL_SURFACE_RECORD& r, int object, int& status)
{
    status = 1;
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Read tabulated data from data file named : " + r.file_name);
    SurfaceRead s{r, object};
    if (!open_surface_file(s) || !load_surface_lines(s) || !read_title(s) || !read_counts(s) || !check_point_count(s))
        return;
    settle_tip(s);
    if (!choose_table_size(s))
        return;
    if (!(s.kspace == 1 ? read_irregular(s) : read_equispaced(s)))
        return;
    close_unit(s.unit);
    if (!check_table(s))
        return;
    status = 0;
}

void ROTATIONAL_SURFACE_INIT(ROTATIONAL_SURFACE_RECORD& r, int object, int& status)
{
    status = 1;
    r.initialised = false;
    std::string name, class_name;
    int st = 0;
    OM_GET_NAME(object, name, st);
    if (st == 0)
        OM_GET_CLASS(object, class_name, st);
    if (st != 0) {
        INTERNAL_ERROR_FLAG() = true;
        return report(object, kInit, "Name or class of the reflector object not found");
    }
    OUT_OBJECT_MESSAGE(name, class_name, "Initialisation");
    ROTATIONAL_SURFACE_READ(r, object, st);
    if (st != 0)
        return report(object, kInit, "The rotationally_symmetric data is not read");
    const std::string unit = " " + trim(r.r_unit_name);
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" The rotationally_symmetric data are read ");
    KAV_LSI_WRITE_OUT(" ");
    auto three = [&](const std::string& u) {
        KAV_LSI_WRITE_OUT("     Start point RS : " + g6(r.rs) + u);
        KAV_LSI_WRITE_OUT("     End point   RE : " + g6(r.re) + u);
        KAV_LSI_WRITE_OUT("     Increment   DR : " + g6(r.dr) + u);
    };
    three(unit);
    if (r.tip == 0) {
        if (!(r.rs >= 0.0))
            return report(object, kInit, "no Initialisation",
                          {"If no tip is defined the radial start value must be positive",
                           "The illegal value is " + g6(r.rs), "Action :", "Correct the data file with radial points"});
        // The parabola z = a + b rho^2 through the first two points, one step further in: the arc
        // then meets the axis without a tip (for RS = 0 it mirrors the second point).
        r.z.insert(r.z.begin(), 0.0);
        r.z.resize(r.n + 2);
        r.z[0] = r.z[1] + (2 * r.rs - r.dr) * (r.z[1] - r.z[2]) / (r.dr + 2 * r.rs);
        r.rs -= r.dr;
        ++r.n;
        KAV_LSI_WRITE_OUT(std::string(39, ' '));
        KAV_LSI_WRITE_OUT("   New radial arc with no tip generated");
        KAV_LSI_WRITE_OUT("     Start point RS : " + g6(r.rs) + unit);
        KAV_LSI_WRITE_OUT("     Number of points : " + count_text(r.n));
    }
    if (r.units_changed) {
        const double f = r.r_factor * r.r_unit_factor, fz = r.z_factor * r.z_unit_factor;
        r.rs *= f, r.dr *= f, r.re *= f;
        for (double& v : r.z)
            v *= fz;
        KAV_LSI_WRITE_OUT(std::string(39, ' '));
        KAV_LSI_WRITE_OUT("   Scaled values                       ");
        three(" m");
    }
    if (r.list) {
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT("        Generated values of tabulated arc");
        KAV_LSI_WRITE_OUT("            i        rho                z");
        for (int i = 1; i <= r.n; ++i)
            KAV_LSI_WRITE_OUT(listing(i, r.rs + (i - 1) * r.dr, r.z[i - 1]));
    }
    std::error_code ec;
    r.file_time = std::filesystem::last_write_time(r.file_name, ec);
    r.initialised = true;
    status = 0;
}

bool ROTATIONAL_SURFACE_UP_TO_DATE(const ROTATIONAL_SURFACE_RECORD& r, int /*object*/)
{
    if (!r.initialised)
        return false;
    if (!GUI_MODE_FLAG())
        return true;
    std::error_code ec;
    const auto now = std::filesystem::last_write_time(r.file_name, ec);
    return !ec && now == r.file_time;
}

double ROTATIONAL_SURFACE_VALUE(const ROTATIONAL_SURFACE_RECORD& r, double rho, double& slope)
{
    const double x = std::fabs(rho);
    const std::vector<double>& y = r.z;
    const int n = r.n;
    const double c = (x - r.rs) / r.dr + 1.0;
    const double dc = std::trunc(c);
    double z = 0.0, dz = 0.0;                 // dz: derivative in f
    auto parabola = [&](int mid, double f) {  // through y(mid-1), y(mid), y(mid+1); mid 1-based
        const double a = y[mid - 2], b = y[mid - 1], e = y[mid];
        z = (2 * b + f * ((e - a) + f * (a + e - 2 * b))) / 2;
        dz = ((e - a) + 2 * f * (a + e - 2 * b)) / 2;
    };
    if (dc <= 1.0) {
        parabola(2, c - 2.0);
    } else if (dc >= n - 1) {
        parabola(n - 1, c - (n - 1));
    } else {
        const int d = static_cast<int>(dc);
        const double f = c - d;
        const double p = y[d - 2], q = y[d - 1], s = y[d], t = y[d + 1];
        const double c1 = s - p, c2 = 2 * p - 5 * q + 4 * s - t, c3 = 3 * (q - s) + t - p;
        z = (2 * q + f * (c1 + f * (c2 + f * c3))) / 2;
        dz = (c1 + f * (2 * c2 + 3 * f * c3)) / 2;
    }
    slope = x > std::numeric_limits<double>::min() ? dz / r.dr : 0.0;
    return z;
}

}  // namespace zoral

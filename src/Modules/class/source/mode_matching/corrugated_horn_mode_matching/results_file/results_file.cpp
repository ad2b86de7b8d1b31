// results_file.cpp — COR_HORN_MODE_MATCH_FILE_RW: writer and validating reader of the results
// file. Layout: 136-byte title record, header (80 bytes in version 2, 56 in version 1), aperture
// record, exterior records when the run has exterior currents, frequency record.
#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "base/platform/atomic_file.h"
#include "base/platform/file_faults.h"
#include "base/report/kav_lsi.h"
#include "framework/object_manager/object_manager.h"
#include "util/file_units.h"

namespace zoral {

namespace {

static_assert(std::endian::native == std::endian::little, "the file is little-endian");

constexpr const char* kRoutine = "COR_HORN_MODE_MATCH_FILE_RW";
constexpr int kTitleLength = 132;
constexpr const char* kTitle = "ZORAL BINARY DATA VERSION";

std::string title_text()
{
    std::string t(kTitle);
    t.resize(kTitleLength, ' ');
    return t;
}

// The text whole: a long file name must not push the system's reason out of it.
void report(int object, int& status, const std::string& text) { fail_object(status, object, kRoutine, text); }

// ---- writing -------------------------------------------------------------------------------

struct Writer {
    std::vector<unsigned char> bytes;
    template <class T>
    void put(const T& v)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    template <class T>
    void put(const T* v, std::size_t n)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(v);
        bytes.insert(bytes.end(), p, p + n * sizeof(T));
    }
};

// The writer's invariant: every array has the shape its header count gives.
bool shapes_match(const COR_HORN_MM_RUN& r)
{
    const int nr = r.n_modes_max, nf = r.n_freq_results, nc = r.exterior_size;
    if (nr < 0 || nf < 0)
        return false;
    for (const Array2<cplx>* a : {&r.aperture_te_z, &r.aperture_tm_z, &r.aperture_te_beta, &r.aperture_tm_beta,
                                  &r.aperture_te_fwd, &r.aperture_tm_fwd, &r.aperture_te_bwd, &r.aperture_tm_bwd})
        if (a->rows != nr || a->cols != nf)
            return false;
    for (const Array2<double>* a : {&r.aperture_te_kc, &r.aperture_tm_kc})
        if (a->rows != nr || a->cols != nf)
            return false;
    for (const std::vector<double>* v :
         {&r.mode_te_jm, &r.mode_tm_djm, &r.mode_te_roots, &r.mode_tm_roots, &r.mode_te_norm, &r.mode_tm_norm})
        if (static_cast<int>(v->size()) != nr)
            return false;
    if (static_cast<int>(r.radiated_power.size()) != nf || static_cast<int>(r.refl_coef.size()) != nf)
        return false;
    if (nc > 0) {
        const std::size_t np = static_cast<std::size_t>(r.ext_n_type0_pts < 0 ? 0 : r.ext_n_type0_pts);
        const std::size_t nq = static_cast<std::size_t>(r.ext_n_type2_pts < 0 ? 0 : r.ext_n_type2_pts);
        if (r.ext_current_a.rows != nc || r.ext_current_a.cols != nf || r.ext_current_b.rows != nc ||
            r.ext_current_b.cols != nf || r.ext_n_nodes < 0 ||
            static_cast<int>(r.ext_node_rho.size()) != r.ext_n_nodes ||
            static_cast<int>(r.ext_node_z.size()) != r.ext_n_nodes || r.ext_type0_pts.size() != 2 * np ||
            r.ext_type0_val.size() != 2 * np * nf || r.ext_type2_pts.size() != 2 * nq ||
            r.ext_type2_val.size() != 2 * nq * nf)
            return false;
    }
    return true;
}

// What the reader would refuse in a file of these bytes (reading, below); empty when it reads back.
std::string written_fault(const std::vector<unsigned char>& bytes, const std::string& name);

void write_file(int object, const std::string& name, const COR_HORN_MM_RUN& r, int& status)
{
    if (!shapes_match(r))
        return report(object, status, "Inconsistent results, binary file " + name + " not written");
    Writer w;
    const std::string title = title_text();
    w.put(title.data(), title.size());
    w.put<std::int32_t>(2);
    for (int v : {r.n_modes_max, r.exterior_size, r.n_freq_results, r.n_modes, r.run_mode_m, r.run_mode_type,
                  r.run_polarisation})
        w.put<std::int32_t>(v);
    w.put(r.run_polarisation_ratio);
    for (int v : {r.ext_n_basis, r.ext_n_nodes, r.ext_n_pieces})
        w.put<std::int32_t>(v);
    for (double v : {r.aperture_radius, r.aperture_wall, r.run_mode_rotation})
        w.put(v);
    for (const Array2<cplx>* a : {&r.aperture_te_z, &r.aperture_tm_z, &r.aperture_te_beta, &r.aperture_tm_beta,
                                  &r.aperture_te_fwd, &r.aperture_tm_fwd, &r.aperture_te_bwd, &r.aperture_tm_bwd})
        w.put(a->data.data(), a->data.size());
    for (const std::vector<double>* v :
         {&r.mode_te_jm, &r.mode_tm_djm, &r.mode_te_roots, &r.mode_tm_roots, &r.mode_te_norm, &r.mode_tm_norm})
        w.put(v->data(), v->size());
    w.put(r.aperture_te_kc.data.data(), r.aperture_te_kc.data.size());
    w.put(r.aperture_tm_kc.data.data(), r.aperture_tm_kc.data.size());
    if (r.exterior_size > 0) {
        w.put(r.ext_current_a.data.data(), r.ext_current_a.data.size());
        w.put(r.ext_current_b.data.data(), r.ext_current_b.data.size());
        w.put(r.ext_node_rho.data(), r.ext_node_rho.size());
        w.put(r.ext_node_z.data(), r.ext_node_z.size());
        w.put<std::int32_t>(r.ext_n_type0_pts);
        w.put<std::int32_t>(r.ext_n_type2_pts);
        w.put(r.ext_type0_pts.data(), r.ext_type0_pts.size());
        w.put(r.ext_type0_val.data(), r.ext_type0_val.size());
        w.put(r.ext_type2_pts.data(), r.ext_type2_pts.size());
        w.put(r.ext_type2_val.data(), r.ext_type2_val.size());
    }
    w.put(r.radiated_power.data(), r.radiated_power.size());
    w.put(r.refl_coef.data(), r.refl_coef.size());
    // What the reader would refuse (a value that is not a number) is not written: the file read
    // back gives the fields of the run, or there is none.
    if (const std::string fault = written_fault(w.bytes, name); !fault.empty())
        return report(object, status, fault + "; the file is not written");

    // A file that cannot be opened is reported in the analysis's own words with the system's reason
    // (or the kind of what stands there) in the same text; a failed write (a full disk) in the
    // writer's, which names file and reason.
    AtomicFile file;
    std::string error;
    if (file.open(name, error) != 0) {
        std::string reason = error;
        for (const std::string& prefix : {"Cannot open file " + name + ": ", "Cannot write file " + name + ": "})
            if (reason.starts_with(prefix))
                reason.erase(0, prefix.size());
        return report(object, status, "Could not open binary file " + name + " for writing: " + reason);
    }
    file.write(std::string_view(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size()));
    if (file.commit(error) != 0)
        report(object, status, error);
}

// ---- reading ---------------------------------------------------------------------------------

// Where each array of the file starts, found before anything in the record is touched.
struct Parsed {
    int version = 0;
    std::int32_t nr = 0, nc = 0, nf = 0, n_modes = 0, order = 0, kind = 0, polarisation = 0;
    std::int32_t n_basis = 0, n_nodes = 0, n_pieces = 0, np = 0, nq = 0;
    cplx ratio{};
    double radius = 0, wall = 0, rotation = 0;
    const unsigned char *aperture_c = nullptr, *aperture_r = nullptr, *aperture_kc = nullptr;
    const unsigned char *currents = nullptr, *nodes = nullptr, *type0 = nullptr, *type2 = nullptr;
    const unsigned char* frequency = nullptr;
};

// Byte counts of records whose counts come from the file: two counts below 2^31 and a record of a
// few hundred bytes per cell can pass 2^64, so they are summed in 128 bits.
using Length = unsigned __int128;

std::string length_text(Length n)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
        n /= 10;
    } while (n != 0);
    return digits;
}

template <class T>
T take_at(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// A byte as a report shows it: its code, and the character when it is a printable one.
std::string byte_text(unsigned char b)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = std::string("0x") + digits[b >> 4] + digits[b & 15];
    if (b == ' ')
        return text + " (a blank)";
    if (b > ' ' && b < 127)
        return text + " (" + static_cast<char>(b) + ")";
    return text;
}

// Checks the whole file against what its counts say, before a single value is used: the title and
// version, every count against its bound, each record within the file and the file ending with its
// frequency record. Empty on success, with f filled; else what disagrees, naming the file and the
// record. format_error: the file is no results file at all (another title, another version); the
// text then holds the lines that say what was found, each ending in a line end but the last.
std::string parse(const std::vector<unsigned char>& bytes, const std::string& name, Parsed& f, bool& format_error)
{
    format_error = false;
    const std::size_t size = bytes.size();
    const std::string title = title_text();
    const std::string file = "Binary file " + name;
    const auto truncated = [&](const char* record, Length end) {
        return file + " is truncated in its " + record + ": it holds " + std::to_string(size) +
               " bytes, the record ends at byte " + length_text(end);
    };
    // A title cut short is still recognised as ours; anything else is another kind of file, and
    // the lines below the report say what was found there and what a results file holds.
    // (An empty file is a title cut short to nothing; memcmp may not be given its null data.)
    const std::size_t compared = std::min<std::size_t>(size, kTitleLength);
    if (size > 0 && std::memcmp(bytes.data(), title.data(), compared) != 0) {
        format_error = true;
        std::size_t at = 0;
        while (bytes[at] == static_cast<unsigned char>(title[at]))
            ++at;
        return "Byte " + std::to_string(at + 1) + " of its title is " + byte_text(bytes[at]) +
               " where a results file has " + byte_text(static_cast<unsigned char>(title[at])) + "\n" +
               "A results file starts with \"" + kTitle + "\" and blanks to byte " + std::to_string(kTitleLength);
    }
    if (size < kTitleLength + 4)
        return truncated("title record", kTitleLength + 4);
    const std::int32_t version = take_at<std::int32_t>(bytes, kTitleLength);
    if (version != 1 && version != 2) {
        format_error = true;
        return "Its version is " + std::to_string(version) + " where this program reads versions 1 and 2";
    }
    f.version = version;
    const std::size_t header_end = version == 2 ? 216 : 192;
    if (size < header_end)
        return truncated("header record", header_end);
    std::size_t at = 136;
    const auto next_int = [&] {
        const auto v = take_at<std::int32_t>(bytes, at);
        at += 4;
        return v;
    };
    const auto next_double = [&] {
        const auto v = take_at<double>(bytes, at);
        at += 8;
        return v;
    };
    f.nr = next_int();
    f.nc = next_int();
    f.nf = next_int();
    f.n_modes = next_int();
    f.order = next_int();
    f.kind = next_int();
    f.polarisation = next_int();
    if (version == 2) {
        const double re = next_double(), im = next_double();
        f.ratio = cplx{re, im};
    }
    f.n_basis = next_int();
    f.n_nodes = next_int();
    f.n_pieces = next_int();
    f.radius = next_double();
    f.wall = version == 2 ? next_double() : 3.3e7;  // the copper-like default of files without a wall value
    f.rotation = next_double();

    // The counts against their bounds. A run has at least one aperture row, one mode and one
    // frequency; its exterior solution, when it has one, has two current rows per basis function,
    // three nodes more than current rows and two pieces per row.
    const std::string header = file + ", header record: ";
    const auto count = [](std::int32_t n, const char* what) { return std::to_string(n) + " " + what; };
    if (f.nr < 1)
        return header + count(f.nr, "aperture rows") + " (at least 1)";
    if (f.nf < 1)
        return header + count(f.nf, "frequencies") + " (at least 1)";
    if (f.n_modes < 1 || f.n_modes > f.nr)
        return header + count(f.n_modes, "aperture modes") + " (1 to its " + count(f.nr, "aperture rows") + ")";
    if (f.nc < 0)
        return header + count(f.nc, "exterior current rows") + " (0 or more)";
    if (f.nc > 0) {
        const std::string rows = " where its " + count(f.nc, "exterior current rows") + " give ";
        if (f.nc % 2 != 0)
            return header + count(f.nc, "exterior current rows") +
                   ", an odd number: each exterior basis function has two";
        if (f.n_basis != f.nc / 2)
            return header + count(f.n_basis, "exterior basis functions") + rows + std::to_string(f.nc / 2);
        if (static_cast<std::int64_t>(f.n_nodes) != static_cast<std::int64_t>(f.nc) + 3)
            return header + count(f.n_nodes, "exterior nodes") + rows +
                   std::to_string(static_cast<std::int64_t>(f.nc) + 3);
        if (static_cast<std::int64_t>(f.n_pieces) != 2 * static_cast<std::int64_t>(f.nc))
            return header + count(f.n_pieces, "exterior pieces") + rows +
                   std::to_string(2 * static_cast<std::int64_t>(f.nc));
    }

    // Each record where the counts put it, within the file; the records of reals are noted for the
    // look at their values below.
    const Length nr = static_cast<Length>(f.nr), nf = static_cast<Length>(f.nf), nc = static_cast<Length>(f.nc);
    Length end = header_end;
    struct Reals {
        const char* record;
        std::size_t begin, end;
    };
    std::vector<Reals> reals;
    const auto record = [&](const char* what, Length length, bool of_reals = true) -> std::string {
        const Length begin = end;
        end += length;
        if (end > size)
            return truncated(what, end);
        if (of_reals)
            reals.push_back({what, static_cast<std::size_t>(begin), static_cast<std::size_t>(end)});
        return {};
    };
    const std::size_t aperture = static_cast<std::size_t>(end);
    if (std::string fault = record("aperture record", 144 * nr * nf + 48 * nr); !fault.empty())
        return fault;
    f.aperture_c = bytes.data() + aperture;
    f.aperture_r = f.aperture_c + 128 * static_cast<std::size_t>(nr * nf);
    f.aperture_kc = f.aperture_r + 48 * static_cast<std::size_t>(nr);
    if (f.nc > 0) {
        const std::size_t currents = static_cast<std::size_t>(end);
        const Length nn = static_cast<Length>(f.n_nodes);
        if (std::string fault = record("exterior current record", 32 * nc * nf + 16 * nn); !fault.empty())
            return fault;
        f.currents = bytes.data() + currents;
        f.nodes = f.currents + 32 * static_cast<std::size_t>(nc * nf);
        const std::size_t counts = static_cast<std::size_t>(end);
        if (std::string fault = record("exterior counts record", 8, false); !fault.empty())
            return fault;
        f.np = take_at<std::int32_t>(bytes, counts);
        f.nq = take_at<std::int32_t>(bytes, counts + 4);
        // Every basis centre is one of the basis functions' (a junction's may be both kinds). The
        // record stands where the header's counts put it: a wrong header count reads other bytes as
        // this record, and the report names the counts that placed it.
        const std::string counted = file + ", exterior counts record: ";
        for (const auto& [n, what] : {std::pair{f.np, "type-0 basis centres"}, std::pair{f.nq, "type-2 basis centres"}})
            if (n < 0 || n > f.n_basis)
                return counted + count(n, what) + " (0 to its " + count(f.n_basis, "exterior basis functions") +
                       ") at byte " + std::to_string(counts) + ", where the header's " + count(f.nr, "aperture rows") +
                       ", " + count(f.nf, "frequencies") + ", " + count(f.nc, "exterior current rows") + " and " +
                       count(f.n_nodes, "exterior nodes") + " put the record";
        const std::size_t type0 = static_cast<std::size_t>(end);
        const Length np = static_cast<Length>(f.np), nq = static_cast<Length>(f.nq);
        if (std::string fault = record("type-0 record", 16 * np + 32 * np * nf); !fault.empty())
            return fault;
        const std::size_t type2 = static_cast<std::size_t>(end);
        if (std::string fault = record("type-2 record", 16 * nq + 32 * nq * nf); !fault.empty())
            return fault;
        f.type0 = bytes.data() + type0;
        f.type2 = bytes.data() + type2;
    }
    const std::size_t frequency = static_cast<std::size_t>(end);
    if (std::string fault = record("frequency record", 24 * nf); !fault.empty())
        return fault;
    f.frequency = bytes.data() + frequency;
    if (end != size)
        return file + " holds " + std::to_string(size) + " bytes where its counts give " + length_text(end) + ": " +
               length_text(size - end) + " bytes follow its frequency record";

    // Every real a number: a value that is none (a damaged file, or bytes from elsewhere) would run
    // through every field and pattern made from the file without a word.
    const auto not_finite = [&](const char* what, const std::string& where) {
        return file + ", " + what + ": " + where + " is not a finite number (nan or an infinity)";
    };
    for (const auto& [value, what] :
         {std::pair{f.ratio.real(), "its polarisation ratio (real part)"},
          std::pair{f.ratio.imag(), "its polarisation ratio (imaginary part)"},
          std::pair{f.radius, "its aperture radius"}, std::pair{f.wall, "its wall conductivity"},
          std::pair{f.rotation, "its mode rotation"}})
        if (!std::isfinite(value))
            return not_finite("header record", what);
    for (const Reals& r : reals)
        for (std::size_t at = r.begin; at + 8 <= r.end; at += 8)
            if (!std::isfinite(take_at<double>(bytes, at)))
                return not_finite(r.record, "the value at byte " + std::to_string(at));
    return {};
}

std::string written_fault(const std::vector<unsigned char>& bytes, const std::string& name)
{
    Parsed f;
    bool format_error = false;
    return parse(bytes, name, f, format_error);
}

template <class T>
const unsigned char* read_into(const unsigned char* src, T* dst, std::size_t n)
{
    if (n != 0)  // an empty block may have no storage at all: memcpy must not see a null pointer
        std::memcpy(dst, src, n * sizeof(T));
    return src + n * sizeof(T);
}

// Copies an nr x nf block of the file into the leading rows and columns of a larger array.
template <class T>
const unsigned char* read_block(const unsigned char* src, Array2<T>& a, int nr, int nf)
{
    for (int j = 0; j < nf; ++j)
        src = read_into(src, a.column(j), static_cast<std::size_t>(nr));
    return src;
}

void apply(const Parsed& f, COR_HORN_MM_RUN& r)
{
    const int nr = f.nr, nf = f.nf;
    r.n_modes = f.n_modes;
    r.run_mode_m = f.order;
    r.run_mode_type = f.kind;
    r.run_polarisation = f.polarisation;
    r.run_polarisation_ratio = f.ratio;
    r.ext_n_basis = f.n_basis;
    r.ext_n_nodes = f.n_nodes;
    r.ext_n_pieces = f.n_pieces;
    r.aperture_radius = f.radius;
    r.aperture_wall = f.wall;
    r.run_mode_rotation = f.rotation;

    // Aperture arrays grow only; each array is checked against its own extents, not only the
    // record's counts, so a file never writes past an array sized for an earlier one.
    Array2<cplx>* complex_arrays[] = {&r.aperture_te_z,   &r.aperture_tm_z,   &r.aperture_te_beta, &r.aperture_tm_beta,
                                      &r.aperture_te_fwd, &r.aperture_tm_fwd, &r.aperture_te_bwd,  &r.aperture_tm_bwd};
    std::vector<double>* lists[] = {&r.mode_te_jm,    &r.mode_tm_djm,  &r.mode_te_roots,
                                    &r.mode_tm_roots, &r.mode_te_norm, &r.mode_tm_norm};
    bool fits = nr <= r.n_modes_max && nf <= r.n_freq_results && static_cast<int>(r.refl_coef.size()) >= nf &&
                static_cast<int>(r.radiated_power.size()) >= nf;
    for (Array2<cplx>* a : complex_arrays)
        fits = fits && a->rows >= nr && a->cols >= nf;
    for (Array2<double>* a : {&r.aperture_te_kc, &r.aperture_tm_kc})
        fits = fits && a->rows >= nr && a->cols >= nf;
    for (std::vector<double>* v : lists)
        fits = fits && static_cast<int>(v->size()) >= nr;
    if (!fits) {
        r.n_modes_max = r.n_freq_results = 0;  // consistent should an allocation fail below
        for (Array2<cplx>* a : complex_arrays)
            a->assign(nr, nf);
        r.aperture_te_kc.assign(nr, nf);
        r.aperture_tm_kc.assign(nr, nf);
        for (std::vector<double>* v : lists)
            v->assign(static_cast<std::size_t>(nr), 0.0);
        r.refl_coef.assign(static_cast<std::size_t>(nf), cplx{});
        r.radiated_power.assign(static_cast<std::size_t>(nf), 0.0);
        r.n_modes_max = nr;
        r.n_freq_results = nf;
    }
    const bool grown = !fits;

    const int nc = f.nc > 0 ? f.nc : 0;
    const int nn = f.nc > 0 && f.n_nodes > 0 ? f.n_nodes : 0;
    if (nc != r.exterior_size || grown || r.ext_current_a.rows != nc || r.ext_current_a.cols < nf ||
        static_cast<int>(r.ext_node_rho.size()) < nn) {
        r.exterior_size = 0;
        r.ext_current_a.assign(nc, nc > 0 ? nf : 0);
        r.ext_current_b.assign(nc, nc > 0 ? nf : 0);
        r.ext_node_rho.assign(static_cast<std::size_t>(nn), 0.0);
        r.ext_node_z.assign(static_cast<std::size_t>(nn), 0.0);
        r.exterior_size = nc;
    }

    const unsigned char* src = f.aperture_c;
    for (Array2<cplx>* a : complex_arrays)
        src = read_block(src, *a, nr, nf);
    for (std::vector<double>* v : lists)
        src = read_into(src, v->data(), static_cast<std::size_t>(nr));
    src = read_block(src, r.aperture_te_kc, nr, nf);
    src = read_block(src, r.aperture_tm_kc, nr, nf);

    if (nc > 0) {
        src = read_block(f.currents, r.ext_current_a, nc, nf);
        src = read_block(src, r.ext_current_b, nc, nf);
        src = read_into(src, r.ext_node_rho.data(), static_cast<std::size_t>(nn));
        read_into(src, r.ext_node_z.data(), static_cast<std::size_t>(nn));
        struct Kind {
            int count;
            int& held;
            std::vector<double>& pts;
            std::vector<cplx>& val;
            const unsigned char* src;
        };
        for (Kind k : {Kind{f.np, r.ext_n_type0_pts, r.ext_type0_pts, r.ext_type0_val, f.type0},
                       Kind{f.nq, r.ext_n_type2_pts, r.ext_type2_pts, r.ext_type2_val, f.type2}}) {
            const std::size_t n = static_cast<std::size_t>(k.count);
            // Values are (2, points, frequencies): the point count fixes the layout, so the
            // arrays are replaced whenever it changes or a column would not fit.
            if (k.pts.size() != 2 * n || k.val.size() < 2 * n * static_cast<std::size_t>(nf) || grown) {
                k.held = 0;
                k.pts.assign(2 * n, 0.0);
                k.val.assign(2 * n * static_cast<std::size_t>(nf), cplx{});
            }
            k.held = k.count;
            const unsigned char* s = read_into(k.src, k.pts.data(), 2 * n);
            read_into(s, k.val.data(), 2 * n * static_cast<std::size_t>(nf));
        }
    }
    src = read_into(f.frequency, r.radiated_power.data(), static_cast<std::size_t>(nf));
    read_into(src, r.refl_coef.data(), static_cast<std::size_t>(nf));
}

void read_file(int object, const std::string& name, COR_HORN_MM_RUN& r, int& status)
{
    int unit = -1, err = 0;
    OPEN_FILE_READ(name, "UNFORMATTED", unit, err);
    if (err != 0) {
        // A folder, a fifo or a device is refused unread, named with its kind on the line below.
        if (err == 5 && last_read_fault().error != 0)
            KAV_LSI_ADD_LINE(file_fault_text("binary results file", name, last_read_fault()));
        return report(object, status, "Could not open binary file " + name + " for reading");
    }
    std::vector<unsigned char> bytes;
    bool read_ok = true;
    try {
        std::FILE* fp = unit_stream(unit);
        unsigned char chunk[65536];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        read_ok = std::ferror(fp) == 0;
    } catch (const std::bad_alloc&) {
        close_unit(unit);
        return report(object, status, "Could not allocate memory");
    }
    close_unit(unit);
    if (!read_ok)
        return report(object, status, "Could not read binary file " + name);
    bool format_error = false;
    Parsed parsed;
    const std::string fault = parse(bytes, name, parsed, format_error);
    if (format_error) {
        OM_MESSAGE_LINE(name);  // the line below names the file the text ends with
        for (std::size_t from = 0; from <= fault.size();) {
            const std::size_t end = std::min(fault.find('\n', from), fault.size());
            OM_MESSAGE_LINE(std::string_view(fault).substr(from, end - from));
            from = end + 1;
        }
        return report(object, status, "Unexpected format of file");
    }
    if (!fault.empty())
        return report(object, status, fault);
    try {
        apply(parsed, r);
    } catch (const std::bad_alloc&) {
        // Counts were zeroed before each reallocation, so the next set-up starts afresh.
        return report(object, status, "Could not allocate memory");
    }
}

}  // namespace

void COR_HORN_MODE_MATCH_FILE_RW(int object_number, const std::string& file_name, int mode, COR_HORN_MM_RUN& results,
                                 int& status)
{
    status = 0;
    if (mode == 1)
        write_file(object_number, file_name, results, status);
    else
        read_file(object_number, file_name, results, status);
}

}  // namespace zoral

// results_file.cpp — COR_HORN_MODE_MATCH_FILE_RW: writer and validating reader of the results
// file. Layout: 136-byte title record, header (80 bytes in version 2, 56 in version 1), aperture
// record, exterior records when the run has exterior currents, frequency record.
#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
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

    // A file that cannot be opened is reported in the analysis's own words, with the system's
    // reason below; a failed write (a full disk) in the writer's, which names file and reason.
    AtomicFile file;
    std::string error;
    if (file.open(name, error) != 0) {
        const std::string prefix = "Cannot open file " + name + ": ";
        OM_MESSAGE_LINE(error.starts_with(prefix) ? error.substr(prefix.size()) : error);
        return report(object, status, "Could not open binary file " + name + " for writing");
    }
    file.write(std::string_view(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size()));
    if (file.commit(error) != 0)
        report(object, status, error);
}

// ---- reading ---------------------------------------------------------------------------------

// A bounded view of the file's bytes: every take checks what is left, so no count read from
// the file can make the reader run past its end.
struct Cursor {
    const unsigned char* p;
    std::size_t left;

    template <class T>
    bool take(T& v)
    {
        if (left < sizeof(T))
            return false;
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        left -= sizeof(T);
        return true;
    }
    // Marks the next count * size bytes and returns where they start; nullptr when the file is
    // shorter (the product is checked before it is formed).
    const unsigned char* span(std::uint64_t count, std::uint64_t size)
    {
        if (size != 0 && count > left / size)
            return nullptr;
        const unsigned char* at = p;
        p += count * size;
        left -= static_cast<std::size_t>(count * size);
        return at;
    }
};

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

std::optional<Parsed> parse(const std::vector<unsigned char>& bytes, bool& format_error)
{
    Parsed f;
    Cursor c{bytes.data(), bytes.size()};
    format_error = false;
    const unsigned char* title = c.span(kTitleLength, 1);
    std::int32_t version = 0;
    if (title == nullptr || !c.take(version))
        return std::nullopt;
    if (std::memcmp(title, title_text().data(), kTitleLength) != 0 || (version != 1 && version != 2)) {
        format_error = true;
        return std::nullopt;
    }
    f.version = version;
    if (!c.take(f.nr) || !c.take(f.nc) || !c.take(f.nf) || !c.take(f.n_modes) || !c.take(f.order) || !c.take(f.kind) ||
        !c.take(f.polarisation))
        return std::nullopt;
    if (version == 2 && !c.take(f.ratio))
        return std::nullopt;
    if (!c.take(f.n_basis) || !c.take(f.n_nodes) || !c.take(f.n_pieces) || !c.take(f.radius))
        return std::nullopt;
    if (version == 2 && !c.take(f.wall))
        return std::nullopt;
    if (!c.take(f.rotation))
        return std::nullopt;
    if (version == 1) {
        f.wall = 3.3e7;  // the copper-like default of files without a wall value
        f.ratio = cplx{};
    }
    // A negative count sizes nothing.
    f.nr = f.nr < 0 ? 0 : f.nr;
    f.nf = f.nf < 0 ? 0 : f.nf;
    const std::uint64_t nr = static_cast<std::uint64_t>(f.nr), nf = static_cast<std::uint64_t>(f.nf);
    const std::uint64_t cells = nr * nf;  // both below 2^31: no overflow
    if ((f.aperture_c = c.span(cells, 8 * sizeof(cplx))) == nullptr ||
        (f.aperture_r = c.span(nr, 6 * sizeof(double))) == nullptr ||
        (f.aperture_kc = c.span(cells, 2 * sizeof(double))) == nullptr)
        return std::nullopt;
    if (f.nc > 0) {
        const std::uint64_t nc = static_cast<std::uint64_t>(f.nc);
        const std::uint64_t nn = static_cast<std::uint64_t>(f.n_nodes < 0 ? 0 : f.n_nodes);
        if ((f.currents = c.span(nc * nf, 2 * sizeof(cplx))) == nullptr ||
            (f.nodes = c.span(nn, 2 * sizeof(double))) == nullptr || !c.take(f.np) || !c.take(f.nq))
            return std::nullopt;
        f.np = f.np < 0 ? 0 : f.np;
        f.nq = f.nq < 0 ? 0 : f.nq;
        const std::uint64_t np = static_cast<std::uint64_t>(f.np), nq = static_cast<std::uint64_t>(f.nq);
        if ((f.type0 = c.span(np, 2 * sizeof(double))) == nullptr || c.span(np * nf, 2 * sizeof(cplx)) == nullptr ||
            (f.type2 = c.span(nq, 2 * sizeof(double))) == nullptr || c.span(nq * nf, 2 * sizeof(cplx)) == nullptr)
            return std::nullopt;
    }
    if ((f.frequency = c.span(nf, sizeof(double) + sizeof(cplx))) == nullptr)
        return std::nullopt;
    return f;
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
    const std::optional<Parsed> parsed = parse(bytes, format_error);
    if (format_error) {
        OM_MESSAGE_LINE(name);  // the line below names the file the text ends with
        return report(object, status, "Unexpected format of file");
    }
    if (!parsed)
        return report(object, status, "Binary file " + name + " is truncated");
    // Counts the file's own lengths do not bound: a negative one is refused before it reaches the
    // record, where it would stand beside arrays of another length.
    if (parsed->nc > 0 && (parsed->n_nodes < 0 || parsed->n_basis < 0 || parsed->n_pieces < 0))
        return report(object, status, "Inconsistent results in binary file " + name);
    try {
        apply(*parsed, r);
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

// legacy_grid_file.cpp — writing and adding to the text file of field grids.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/platform/memory_bound.h"
#include "base/strings/control_characters.h"
#include "base/strings/vstr.h"
#include "class/field_storage/cut_kinds/legacy_cut_file.h"
#include "class/field_storage/cut_kinds/legacy_grid_file.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Writes a text file of field grids and, in add mode, reads the existing file in step, checks that
// its layout fits and sums its values into the caller's table. open copies or checks the head and
// writes the new one; write then takes the partitions in file order, since both files are only
// walked forwards; close decides whether the new file takes the old one's place. The record copied
// in open steers every later write. Failures come back as texts after the files have been closed
// as incomplete, so the old file stays as it was.
std::string ints(std::initializer_list<long long> values)
{
    std::string s;
    for (long long v : values)
        s += fmt::i_field(v, 12);
    return s;
}

}  // namespace

// Entries are joined with '$' as separator, and LegacyGridFile::open later cuts the text at that
// sign, so a '$' or tab inside a name or comment also starts a new line in the file. In add mode
// the text begins with '$' and has no version entry, because the old head, copied first, is kept.
std::string grid_text_header(bool add, const std::string& comment, const std::optional<std::string>& source,
                             const std::string& frequency_name, const std::string& frequency_text,
                             const std::optional<std::string>& polarisation_coor_sys)
{
    std::string h;
    if (!add)
        h = "VERSION: KAVRO-EM-FIELD-V0.1$" + std::string(trimmed(comment));
    h += source ? "$SOURCE_FIELD_NAME: " + std::string(trimmed(*source)) : std::string("$SOURCE FIELD NAME IS UNKNOWN");
    // The test is case-sensitive and looks anywhere in the text: "10 GHz" gives the two FREQUENCY
    // entries, "3 cm" the two WAVELENGTH entries.
    const bool hertz = frequency_text.find("Hz") != std::string::npos;
    h += std::string(hertz ? "$FREQUENCY_NAME: " : "$WAVELENGTH_NAME: ") + std::string(trimmed(frequency_name)) +
         (hertz ? "$FREQUENCY: " : "$WAVELENGTH: ") + std::string(trimmed(frequency_text));
    if (polarisation_coor_sys)
        h += "$POLARIZATION_COOR_SYS_NAME: " + std::string(trimmed(*polarisation_coor_sys));
    return h;
}

// Destruction counts as an abandoned run: without an earlier close(true) the new file is dropped.
LegacyGridFile::~LegacyGridFile() { close(false); }

// After this the file pair is closed, so a run that got a failure text has to begin again with
// open.
std::string LegacyGridFile::fail(const std::string& text)
{
    close(false);
    return text;  // whole: the file's name and the reason come last, and the report wraps long lines
}

// The next count numbers, from one line that must hold them.
std::string LegacyGridFile::read_numbers(std::size_t count, std::vector<double>& v, const char* end_text)
{
    std::string line;
    bool eof = false;
    // v is shared between calls and must be emptied here, or numbers of the previous line would
    // count towards this one.
    v.clear();
    if (!files_.next_line(line, eof))
        return eof && end_text ? end_text + rec_.file_name : "Error while reading file: " + rec_.file_name;
    // Only too few numbers are an error; further numbers on the line are accepted and not looked
    // at.
    if (!free_form_numbers(line, v) || v.size() < count)
        return "Wrong format of grid file: " + rec_.file_name;
    return {};
}

// One point: its numbers start on a new line and may run on over further lines.
std::string LegacyGridFile::read_point(std::complex<double>* slot)
{
    std::vector<double> v;
    std::string line;
    // The loop counts on free_form_numbers appending to v. A near-field point needs 6 numbers, so
    // a line of 4 followed by a line of 2 completes it. Numbers beyond the 6 are dropped, as the
    // next point starts on a new line.
    while (static_cast<int>(v.size()) < 2 * components_) {
        bool eof = false;
        if (!files_.next_line(line, eof))
            return eof ? "Unexpected end of grid file: " + rec_.file_name
                       : "Wrong format of grid file: " + rec_.file_name;
        if (!free_form_numbers(line, v))
            return "Wrong format of grid file: " + rec_.file_name;
    }
    for (int c = 0; c < components_; ++c)
        slot[c] = {v[2 * static_cast<std::size_t>(c)], v[2 * static_cast<std::size_t>(c) + 1]};
    return {};
}

std::string LegacyGridFile::open(const GRID_FILE_RECORD& record, bool far)
{
    rec_ = record;
    const std::string& name = rec_.file_name;
    if (const std::string failure = files_.open(name, rec_.add, "grid file"); !failure.empty())
        return fail(failure);
    // components_ sets how many values are read and written per point, while rec_.components is
    // the number stated in the file's head. The caller has to give both the same meaning.
    components_ = far ? 2 : 3;
    if (rec_.add) {
        // The old head is kept line by line up to "++++"; the new entries follow it.
        std::string line;
        bool eof = false;
        for (;;) {
            if (!files_.next_line(line, eof))
                return fail("Unexpected end of grid file: " + name);
            line = trim(line);
            if (line.rfind("++++", 0) == 0)
                break;
            // Head lines go out before the checks below have passed. That does no harm to the old
            // file, which is replaced only by a complete close.
            files_.out() << line << '\n';
        }
        std::vector<double> v;
        std::string failure = read_numbers(1, v, "Unexpected end of grid file: ");
        // Numbers are read as doubles and compared after rounding, here and in the checks below.
        // The value required is the " 1" that this method itself writes after "++++".
        if (!failure.empty() || std::lround(v[0]) != 1)
            return fail(failure.empty() ? "Wrong format of grid file: " + name : failure);
        failure = read_numbers(4, v, "Unexpected end of grid file: ");
        if (!failure.empty())
            return fail(failure);
        // The first difference found is kept and ends the checks, so that all of them leave
        // through the one exit below. With 2 frequencies and 3 beams the file must state 6 beams.
        const char* mismatch = nullptr;
        if (std::lround(v[1]) != rec_.polarisation_code)
            mismatch = "Inconsistent polarisation";
        else if (std::lround(v[2]) != rec_.components)
            mismatch = "Inconsistent near/far field information";
        else if (std::lround(v[3]) != rec_.grid_type)
            mismatch = "Inconsistent grid types";
        else if (std::lround(v[0]) != static_cast<long>(rec_.frequencies) * rec_.beams)
            mismatch = "Inconsistent number of beams";
        // The beam centres stand in the file once per frequency, although the record holds them
        // per beam only: 2 frequencies and 3 beams give 6 lines, of which the last 3 repeat the
        // first 3.
        for (int f = 0; f < rec_.frequencies && !mismatch; ++f)
            for (int b = 0; b < rec_.beams && !mismatch; ++b) {
                failure = read_numbers(2, v, "Unexpected end of grid file: ");
                if (!failure.empty())
                    return fail(failure);
                if (std::lround(v[0]) != rec_.beam_x_steps[static_cast<std::size_t>(b)] ||
                    std::lround(v[1]) != rec_.beam_y_steps[static_cast<std::size_t>(b)])
                    mismatch = "Inconsistent beam centers";
            }
        if (mismatch) {  // the file first, so that the report's first line names it
            close(false);
            return shown_with_escapes(name) + ": Cannot add/subtract grid : " + mismatch;
        }
    }
    // Every '$' and tab starts a line of its own; empty pieces give none.
    std::string piece;
    // The '$' appended here flushes the last entry, which would otherwise stay behind in piece.
    for (char ch : rec_.text_header + "$") {
        if (ch == '$' || ch == '\t') {
            if (!piece.empty())
                files_.out() << piece << '\n';
            piece.clear();
        } else {
            piece += ch;
        }
    }
    files_.out() << "++++\n 1\n"
                 << ints({static_cast<long long>(rec_.frequencies) * rec_.beams, rec_.polarisation_code,
                          rec_.components, rec_.grid_type})
                 << '\n';
    for (int f = 0; f < rec_.frequencies; ++f)
        for (int b = 0; b < rec_.beams; ++b)
            files_.out() << ints({rec_.beam_x_steps[static_cast<std::size_t>(b)],
                                  rec_.beam_y_steps[static_cast<std::size_t>(b)]})
                         << '\n';
    // One test after all the output is enough, because a stream keeps its error state once a write
    // has failed.
    if (!files_.out())
        return fail(files_.write_failure());
    return {};
}

// Partitions are numbered from 1 to partition_count. The first also handles the block's limits and
// counts, the last the empty rows at the end, so each block must be passed from its first
// partition to its last.
std::string LegacyGridFile::write(int g, const FIELD_PARTITION_STATE& s, FIELD_BLOCK& block, bool electric)
{
    const std::string& name = rec_.file_name;
    std::complex<double>* table = electric ? block.e.data() : block.h.data();
    const auto gi = static_cast<std::size_t>(g);
    // Both ends are inclusive: points 11 to 20 give 10.
    const int total = s.last_point[gi] - s.first_point[gi] + 1;
    const bool elliptical = rec_.truncation == 1;
    auto first_col = [&](int u) { return s.row_first_column[static_cast<std::size_t>(u)]; };
    auto last_col = [&](int u) { return s.row_last_column[static_cast<std::size_t>(u)]; };
    const char* end_text = "Unexpected end of grid file: ";
    if (rec_.add) {
        // Three slots per point, as in the table, whatever the number of components. The far field
        // fills only the first two.
        old_.assign(3 * static_cast<std::size_t>(std::max(total, 0)), {});
        std::vector<double> v;
        std::string failure;
        // The file first, so that the report's first line names it; not cut to a record's 80
        // characters, so that the name is whole.
        auto mismatch = [&](const char* what, const std::string& counts = "") {
            close(false);
            return shown_with_escapes(rec_.file_name) + ": Cannot add/subtract grid : " + what + counts;
        };
        auto counts = [](double in_file, int in_grid) {
            return " (" + count_text(std::round(in_file)) + " in the file, " + std::to_string(in_grid) +
                   " in the grid)";
        };
        if (g == 1) {
            if (!(failure = read_numbers(4, v, end_text)).empty())
                return fail(failure);
            const double given[4] = {rec_.x_start, rec_.y_start, rec_.x_end, rec_.y_end};
            const char* texts[4] = {"Inconsistent start value for x", "Inconsistent start value for y",
                                    "Inconsistent end value for x", "Inconsistent end value for y"};
            // The old limits have been through a decimal text, so an exact comparison would be too
            // strict. The tolerance is absolute, not relative to the size of the limit.
            for (int i = 0; i < 4; ++i)
                if (std::abs(v[static_cast<std::size_t>(i)] - given[i]) > 1e-7)
                    return mismatch(texts[i]);
            if (!(failure = read_numbers(3, v, end_text)).empty())
                return fail(failure);
            if (std::lround(v[0]) != s.column_count)
                return mismatch("Inconsistent number of points along first coordinate", counts(v[0], s.column_count));
            if (std::lround(v[1]) != s.row_count)
                return mismatch("Inconsistent number of points along second coordinate", counts(v[1], s.row_count));
            if (std::lround(v[2]) != rec_.truncation)
                return mismatch("Inconsistent truncation type");
        }
        int slot = 0;
        if (!elliptical) {
            // Rectangular grids have no row lines, so a partition may begin or end in the middle
            // of a row without any bookkeeping.
            for (; slot < total; ++slot)
                if (!(failure = read_point(old_.data() + 3 * slot)).empty())
                    return fail(failure);
        } else {
            // Rows before the first one with points belong to no partition's points; their "0 0"
            // lines are taken along by the first partition.
            if (g == 1)
                for (int u = 1; u < s.start_row[1]; ++u) {
                    if (!(failure = read_numbers(2, v, end_text)).empty())
                        return fail(failure);
                    if (std::lround(v[0] + v[1]) != 0)
                        return mismatch("Inconsistent truncation type");
                }
            // u is the row, c the column to go on from, r the points still due. With 3 points from
            // column 6 of a row covering 3 to 7, the walk takes 2 points there, then 1 from the
            // next row.
            int u = s.start_row[gi], c = s.start_column[gi], r = total;
            for (; u <= s.row_count; ++u) {
                // A row line is due only at the row's first column; a partition starting further
                // in continues a row whose line was already read. An empty row (first 0, last -1)
                // matches with c = 0 and expects "0 0".
                if (c == first_col(u)) {
                    if (!(failure = read_numbers(2, v, end_text)).empty())
                        return fail(failure);
                    if (std::lround(v[0]) != c || std::lround(v[1]) != last_col(u) - first_col(u) + 1)
                        return mismatch("Inconsistent truncation data");
                }
                const int n = std::min(r, last_col(u) - c + 1);
                for (int i = 0; i < n; ++i, ++slot)
                    if (!(failure = read_point(old_.data() + 3 * slot)).empty())
                        return fail(failure);
                r -= std::max(n, 0);
                // Leaving before u moves on keeps it at the row just served, which the tail loop
                // below relies on when it starts with ++u.
                if (r == 0)
                    break;
                c = u < s.row_count ? first_col(u + 1) : 0;
            }
            if (g == s.partition_count)
                for (++u; u <= s.row_count; ++u) {
                    if (!(failure = read_numbers(2, v, end_text)).empty())
                        return fail(failure);
                    if (std::lround(v[0] + v[1]) != 0)
                        return mismatch("Inconsistent truncation data");
                }
        }
        // The table is changed only here, after the whole partition was read and matched, so a
        // failed read leaves it untouched. The finite-number check follows, so a sum that
        // overflowed is refused too.
        for (int i = 0; i < slot; ++i)
            for (int comp = 0; comp < components_; ++comp)
                table[3 * i + comp] += old_[static_cast<std::size_t>(3 * i + comp)];
    }
    // Nothing of a file that could not be read back: the earlier file stays as it was.
    if (const std::string fault = non_finite_point(table, total, components_, s.first_point[gi], name); !fault.empty())
        return fail(fault);
    // Writing, with the same walk.
    if (g == 1) {
        files_.out() << fmt::e_field(rec_.x_start, 18, 10) << fmt::e_field(rec_.y_start, 18, 10)
                     << fmt::e_field(rec_.x_end, 18, 10) << fmt::e_field(rec_.y_end, 18, 10) << '\n'
                     << ints({s.column_count, s.row_count, rec_.truncation}) << '\n';
    }
    int slot = 0;
    if (!elliptical) {
        for (; slot < total; ++slot)
            files_.out() << cut_point_line(table + 3 * slot, components_) << '\n';
    } else {
        if (g == 1)
            for (int u = 1; u < s.start_row[1]; ++u)
                files_.out() << ints({0, 0}) << '\n';
        // This walk must put out lines in exactly the order in which the add branch reads them.
        // Change both together, or files written here can no longer be added to.
        int u = s.start_row[gi], c = s.start_column[gi], r = total;
        for (; u <= s.row_count; ++u) {
            // The line gives the first column and the number of points: columns 3 to 7 become "3
            // 5".
            if (c == first_col(u))
                files_.out() << ints({first_col(u), last_col(u) - first_col(u) + 1}) << '\n';
            const int n = std::min(r, last_col(u) - c + 1);
            for (int i = 0; i < n; ++i, ++slot)
                files_.out() << cut_point_line(table + 3 * slot, components_) << '\n';
            r -= std::max(n, 0);
            if (r == 0)
                break;
            c = u < s.row_count ? first_col(u + 1) : 0;
        }
        // Fills up the block so that rows without points after the last one also have their line.
        if (g == s.partition_count)
            for (++u; u <= s.row_count; ++u)
                files_.out() << ints({0, 0}) << '\n';
    }
    if (!files_.out())
        return fail(files_.write_failure());
    return {};
}

std::string LegacyGridFile::close(bool complete) { return files_.close(complete); }

}  // namespace zoral

// legacy_cut_file.cpp — writing and adding to the text file of field cuts.
#include <cmath>
#include <cstdio>

#include "base/platform/file_faults.h"
#include "base/platform/memory_bound.h"
#include "base/report/kav_lsi.h"
#include "base/strings/control_characters.h"
#include "base/strings/vstr.h"
#include "class/field_storage/cut_kinds/legacy_cut_file.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Writes field cuts as text, a text line and a header before each cut and one line per point, and
// in add mode first sums the values of the existing file into the new ones. LegacyCutFile holds
// the format: open compares the old file's first header with the run, write handles one partition,
// and close ends the job. LegacyFilePair below it holds the old file for reading and the new one
// for output, which is committed only by close(true). Both files are passed through forwards, so
// partitions must be written in ascending order from the first. A failure in open or write returns
// a non-empty text and closes both files without a commit.
constexpr int kRecord = 132;  // record length of the text line and of header lines read back

std::string record_text(std::string s)
{
    // Pads a short text and cuts a long one, so the record has exactly 132 characters.
    s.resize(kRecord, ' ');
    return s;
}

}  // namespace

std::string cut_header_line(double start, double increment, int points, double angle, int polarisation, int cut_type,
                            int components)
{
    // The count needs the wider field from 10000 on: five digits would fill a width of 5 and run
    // into the increment before it, and the header could no longer be split at blanks when read
    // back.
    return fmt::e_field(start, 18, 10) + fmt::e_field(increment, 18, 10) +
           fmt::i_field(points, points > 9999 ? 12 : 5) + fmt::e_field(angle, 18, 10) + fmt::i_field(polarisation, 5) +
           fmt::i_field(cut_type, 5) + fmt::i_field(components, 5);
}

// Real part before imaginary part, the order in which write reads the numbers back.
std::string cut_point_line(const std::complex<double>* v, int components)
{
    std::string line;
    for (int c = 0; c < components; ++c)
        line += fmt::e_field(v[c].real(), 18, 10) + fmt::e_field(v[c].imag(), 18, 10);
    return line;
}

std::string non_finite_point(const std::complex<double>* table, int points, int components, int first_point,
                             const std::string& name)
{
    for (int i = 0; i < points; ++i)
        for (int c = 0; c < components; ++c) {
            // The table has three slots per point even when only two components are used, so
            // component 1 of point 2 is at index 7.
            const std::complex<double> v = table[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(c)];
            if (!std::isfinite(v.real()) || !std::isfinite(v.imag()))
                return "cannot write " + shown_with_escapes(name) + ": its point " + std::to_string(first_point + i) +
                       " has a field component that is not a finite number (nan or an infinity)";
        }
    return {};
}

// Appends to values without clearing it, which lets a caller gather one point from several lines.
// A blank line succeeds and adds nothing; after a failure the numbers read before the bad token
// remain in values.
bool free_form_numbers(const std::string& text, std::vector<double>& values)
{
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t'))
            ++i;
        if (i >= text.size())
            break;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '\t')
            ++j;
        std::string token = text.substr(i, j - i);
        // A three-digit exponent is written without its letter: "0.1234567890-100".
        const std::size_t sign = token.find_last_of("+-");
        // Only a sign directly after a digit gets the letter: "0.1234567890-100" becomes
        // "0.1234567890E-100", while "-2.0" and "1.5E-07" stay as they are.
        if (sign != std::string::npos && sign > 0 && std::isdigit(static_cast<unsigned char>(token[sign - 1])))
            token.insert(sign, "E");
        double v = 0.0;
        int st = 0;
        STR_TO_REAL_TEXT(token, v, st);
        if (st != 0)
            return false;
        values.push_back(v);
        i = j;
    }
    return true;
}

// A writer destroyed without close(true) drops its output instead of committing a partial file.
LegacyCutFile::~LegacyCutFile() { close(false); }

std::string LegacyCutFile::fail(const std::string& text)
{
    // The text was built by the caller before this close, so line numbers and write errors in it
    // describe the files while they were open.
    close(false);
    return text;
}

// Where in the old file reading failed: the record that could not be read, or the last one read
// when the file ended before the record due.
std::string LegacyCutFile::wrong_format() const
{
    return "Wrong format of cut file: " + rec_.file_name + ", line " + std::to_string(files_.lines_read());
}

std::string LegacyCutFile::ended() const
{
    return "Unexpected end of cut file: " + rec_.file_name + " after line " + std::to_string(files_.lines_read());
}

std::string LegacyFilePair::open(const std::string& name, bool add, std::string_view what)
{
    close(false);
    name_ = name;
    lines_ = 0;
    if (add) {
        // The old file is dealt with before the output is opened, so a missing or unreadable one
        // ends the call with no output begun.
        if (std::string missing = missing_file_text(name); !missing.empty())
            return missing;
        if (const FileFault fault = in_.open(name); fault.error != 0) {
            KAV_LSI_ADD_LINE(file_fault_text(what, name, fault));  // the line below the failure
            return "Could not open file: " + name;
        }
    }
    std::string error;
    if (out_.open(name, error) != 0)
        return error;
    return {};
}

bool LegacyFilePair::next_line(std::string& line, bool& eof)
{
    eof = false;
    if (!std::getline(in_, line)) {
        eof = in_.eof() && in_.read_error() == 0;  // a read that failed is no end of the file
        return false;
    }
    // Counts only lines that were really read, which is what the error texts report.
    ++lines_;
    // A carriage return is no separator for free_form_numbers and would stick to the last number
    // of the line.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void LegacyFilePair::rewind()
{
    in_.rewind();
    lines_ = 0;
}

std::string LegacyFilePair::close(bool complete)
{
    // The input is closed before the commit because both files go by the same name.
    if (in_.is_open())
        in_.close();
    std::string error;
    if (complete && out_.is_open())
        out_.commit(error);
    // Runs after a commit as well, so the pair ends up closed on every path; only a commit can
    // yield an error text.
    out_.abandon();
    return error;
}

std::string LegacyCutFile::open(const CUT_FILE_RECORD& record, const FIELD_PARTITION_STATE& state, bool far)
{
    rec_ = record;
    const std::string& name = rec_.file_name;
    if (const std::string failure = files_.open(name, rec_.add, "cut file"); !failure.empty())
        return fail(failure);
    components_ = far ? 2 : 3;
    if (!rec_.add)
        return {};

    // Only the first cut block of the old file is compared with the new computation.
    std::string text, header;
    bool eof = false;
    if (!files_.next_line(text, eof) || !files_.next_line(header, eof))
        return fail(eof ? ended() : wrong_format());
    std::vector<double> v;
    // The indices follow cut_header_line: 0 start, 1 increment, 2 points, 3 angle, 4 polarisation,
    // 5 cut type, 6 components. Anything beyond the 132-character record is ignored.
    if (!free_form_numbers(header.substr(0, std::min<std::size_t>(header.size(), kRecord)), v) || v.size() < 7)
        return fail(wrong_format());
    // write reads the old file from its first line again, including the block just examined.
    files_.rewind();
    const char* mismatch = nullptr;
    std::string counts;  // for a count: the file's and the run's
    if (std::lround(v[4]) != rec_.polarisation_code)
        mismatch = "Inconsistent polarisation";
    else if (std::lround(v[6]) != components_)
        mismatch = "Inconsistent near/far field information";
    else if (std::lround(v[5]) != rec_.cut_type)
        mismatch = "Inconsistent cut types";
    else if (v[0] != rec_.start)  // the start is compared exactly, as files have always been
        mismatch = "Inconsistent start values";
    else if (std::lround(v[2]) != state.column_count) {
        mismatch = "Inconsistent number of points";
        counts = " (" + count_text(std::round(v[2])) + " in the file, " + std::to_string(state.column_count) +
                 " in the cut)";
    } else if (std::abs(v[1] - rec_.increment) > 1e-7)
        mismatch = "Inconsistent increment in cut";
    else if (rec_.cut_angles.empty() || std::abs(v[3] - rec_.cut_angles[0]) > 1e-7)
        mismatch = "Inconsistent cut angles";
    if (mismatch)  // the file first, so that the report's first line names it
        return fail(shown_with_escapes(name) + ": Cannot add/subtract cut : " + mismatch + counts);
    return {};
}

// Works in a fixed order: read the old values of the partition, add them to the block in place,
// check the sums, then write. In add mode the caller's block therefore holds the sums afterwards.
std::string LegacyCutFile::write(int p, const FIELD_PARTITION_STATE& s, FIELD_BLOCK& block, bool electric)
{
    const std::string& name = rec_.file_name;
    std::complex<double>* table = electric ? block.e.data() : block.h.data();
    const auto pi = static_cast<std::size_t>(p);
    const int total = s.last_point[pi] - s.first_point[pi] + 1;
    if (rec_.add) {
        old_.assign(3 * static_cast<std::size_t>(std::max(total, 0)), {});
        // c is the row, k the column, r the points still due and slot the position in the
        // partition.
        int c = s.start_row[pi], k = s.start_column[pi], r = total, slot = 0;
        while (r > 0 && c <= s.row_count) {
            std::string line;
            bool eof = false;
            // A header is due only where a row begins. With 10 columns and partitions of 6,
            // partition 2 starts at column 7, reads 4 points without a header, then the header of
            // row 2 and 2 more points.
            if (k == 1) {
                std::string header;
                if (!files_.next_line(line, eof) || !files_.next_line(header, eof))
                    return fail("Error while reading file: " + name + " after line " +
                                std::to_string(files_.lines_read()));
                std::vector<double> v;
                if (!free_form_numbers(header.substr(0, std::min<std::size_t>(header.size(), kRecord)), v) ||
                    v.size() < 7)
                    return fail(wrong_format());
                // Checked for every cut, because the count decides how many points are read before
                // the next header; with a different one, headers would be taken for points.
                if (std::lround(v[2]) != s.column_count)
                    return fail(shown_with_escapes(name) + ": Cannot add/subtract cut : Wrong number of points (" +
                                count_text(std::round(v[2])) + " in the file, " + std::to_string(s.column_count) +
                                " in the cut)");
            }
            const int n = std::min(s.column_count - k + 1, r);
            for (int i = 0; i < n; ++i, ++slot) {
                // Each point starts on a new line and may run on over further lines.
                std::vector<double> v;
                // A point needs 4 numbers in a far field and 6 in a near field. Surplus numbers on
                // its last line are dropped, as v starts empty for the next point.
                while (static_cast<int>(v.size()) < 2 * components_) {
                    if (!files_.next_line(line, eof))
                        return fail(eof ? ended() : wrong_format());
                    if (!free_form_numbers(line, v))
                        return fail(wrong_format());
                }
                for (int comp = 0; comp < components_; ++comp)
                    old_[3 * static_cast<std::size_t>(slot) + static_cast<std::size_t>(comp)] = {
                        v[2 * static_cast<std::size_t>(comp)], v[2 * static_cast<std::size_t>(comp) + 1]};
            }
            r -= n, ++c, k = 1;
        }
        // Adding waits until the whole partition has been read, so a read failure leaves the new
        // values untouched.
        for (int i = 0; i < slot; ++i)
            for (int comp = 0; comp < components_; ++comp)
                table[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(comp)] +=
                    old_[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(comp)];
    }
    // Nothing of a file that could not be read back: the earlier file stays as it was.
    if (const std::string fault = non_finite_point(table, total, components_, s.first_point[pi], name); !fault.empty())
        return fail(fault);
    // The same walk as for reading, so both files place headers at the same points. cut_angles
    // must have an entry for every row reached here.
    int c = s.start_row[pi], k = s.start_column[pi], r = total, slot = 0;
    while (r > 0 && c <= s.row_count) {
        if (k == 1) {
            files_.out() << record_text(rec_.text_line) << '\n'
                         << cut_header_line(rec_.start, rec_.increment, s.column_count,
                                            rec_.cut_angles[static_cast<std::size_t>(c) - 1], rec_.polarisation_code,
                                            rec_.cut_type, components_)
                         << '\n';
        }
        const int n = std::min(s.column_count - k + 1, r);
        for (int i = 0; i < n; ++i, ++slot)
            files_.out() << cut_point_line(table + 3 * static_cast<std::size_t>(slot), components_) << '\n';
        r -= n, ++c, k = 1;
    }
    // One test after the loop is enough, since a stream that has failed stays failed.
    if (!files_.out())
        return fail(files_.write_failure());
    return {};
}

// To be called with true only after the last partition; a non-empty result means that the commit
// failed.
std::string LegacyCutFile::close(bool complete) { return files_.close(complete); }

}  // namespace zoral

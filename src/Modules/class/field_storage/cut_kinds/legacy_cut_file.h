// legacy_cut_file.h — the text file of field cuts ("kavro" format): per frequency, beam and cut a
// text line, a header line and one line of complex components per point. Written anew, or added to
// an existing file of the same layout, one partition at a time. Failures come back as texts; the
// caller reports them.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "base/platform/atomic_file.h"
#include "base/platform/text_input.h"
#include "class/field_storage/cut_kinds/cut_record.h"

namespace zoral {

// What one run writes (the object's description and the cut set-up).
struct CUT_FILE_RECORD {
    bool add = false;       // add the new values to those of the existing file
    std::string text_line;  // the cut text line, written as 132 characters
    int polarisation_code = 3;
    int cut_type = 1;
    std::vector<double> cut_angles;   // per cut: its constant coordinate
    double start = 0, increment = 0;  // the running coordinate along a cut
    std::string file_name;
};

// The header line of one cut block ("(2E18.10,I5,E18.10,3I5)", I12 in place of I5 from 10000 points).
std::string cut_header_line(double start, double increment, int points, double angle, int polarisation, int cut_type,
                            int components);
// The point line of one point: 2 (far) or 3 (near) complex components as E18.10 pairs.
std::string cut_point_line(const std::complex<double>* v, int components);
// A legacy file holds numbers only: the first of `points` points (numbered from first_point) with a
// component that is not a finite number, as the refusal of the whole file ("cannot write NAME: its
// point 5 has a field component that is not a finite number (nan or an infinity)"); empty when
// every value is a number. Each point has 3 slots in the table, of which `components` are written.
std::string non_finite_point(const std::complex<double>* table, int points, int components, int first_point,
                             const std::string& name);
// Numbers read in free form from text (blanks or commas between them, any width, also the
// exponent form without a letter, "0.12-100"); false at the first token that is not a number.
bool free_form_numbers(const std::string& text, std::vector<double>& values);

// The files of one legacy run: the new file, written beside the old one and put in its place only
// when the run is complete, and in add mode the old one, read in step.
class LegacyFilePair {
public:
    ~LegacyFilePair() { close(false); }
    // The failure text, or empty. add: the file must exist; it is read back, and only when it is a
    // regular file: a folder, a fifo or a device is refused unread, named with its kind as `what`
    // ("cut file") on the report's line below the failure.
    std::string open(const std::string& name, bool add, std::string_view what);
    // The old file's next record without its line end; false at its end (eof) or on an error.
    bool next_line(std::string& line, bool& eof);
    void rewind();                             // the old file read again from its start
    int lines_read() const { return lines_; }  // records next_line gave since the open or rewind
    std::ostream& out() { return out_.stream(); }
    // Why the new file could not be written: its name and the system's reason.
    std::string write_failure() const
    {
        const std::string text = out_.write_error_text();
        return text.empty() ? "Error while writing to file: " + name_ : text;
    }
    // complete: the new file takes the old one's place; the failure text, or empty. Otherwise the
    // new file is dropped and the old one stays as it was.
    std::string close(bool complete);

private:
    std::string name_;
    TextInputFile in_;
    int lines_ = 0;
    AtomicFile out_;
};

// One open cut file at a time. open, write every partition of every beam of every frequency, close.
class LegacyCutFile {
public:
    ~LegacyCutFile();
    // The failure text, or empty. far: two components per point, else three.
    std::string open(const CUT_FILE_RECORD& record, const FIELD_PARTITION_STATE& state, bool far);
    // Writes partition p of the block (its E or H table, as `electric` says); in add mode the old values
    // are added first, and the table holds the sums afterwards.
    std::string write(int p, const FIELD_PARTITION_STATE& state, FIELD_BLOCK& block, bool electric);
    // complete: the run wrote everything, so the new file replaces the old one; the failure text, or
    // empty. Otherwise (an abandoned or failed run) the old file stays unchanged.
    std::string close(bool complete);

private:
    std::string fail(const std::string& text);  // cleans up, returns text
    std::string wrong_format() const;           // the old file's record just read is not a cut's
    std::string ended() const;                  // the old file ended before the record due

    CUT_FILE_RECORD rec_;
    int components_ = 2;
    LegacyFilePair files_;
    std::vector<std::complex<double>> old_;
};

}  // namespace zoral

// legacy_cut_file.h — the text file of field cuts ("kavro" format): per frequency, beam and cut a
// text line, a header line and one line of complex components per point. Written anew, or added to
// an existing file of the same layout, one partition at a time. Failures come back as texts; the
// caller reports them.
#pragma once
#include <fstream>
#include <string>
#include <vector>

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
// Numbers read in free form from text (blanks or commas between them, any width, also the
// exponent form without a letter, "0.12-100"); false at the first token that is not a number.
bool free_form_numbers(const std::string& text, std::vector<double>& values);

// A name beside the target that no other file has, created exclusively (empty when none is free):
// an add run moves the old file there while the new one is written, within one file system.
std::string legacy_temp_beside(const std::string& target);

// The files of one legacy run: the new file being written and, in add mode, the old one moved
// aside beside it and read in step.
class LegacyFilePair {
public:
    ~LegacyFilePair() { close(false); }
    // The failure text, or empty. add: the file must exist; it moves aside and is read back.
    std::string open(const std::string& name, bool add);
    // The old file's next record without its line end; false at its end (eof) or on an error.
    bool next_line(std::string& line, bool& eof);
    void rewind();  // the old file read again from its start
    std::ofstream& out() { return out_; }
    // complete: an add run's old file goes; otherwise it is put back in place of the new one.
    void close(bool complete);

private:
    std::string name_, moved_aside_;
    std::ifstream in_;
    std::ofstream out_;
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
    // complete: the run wrote everything, so an add run's old file goes. Otherwise (an abandoned or
    // failed run) an add run puts the old file back unchanged.
    void close(bool complete);

private:
    std::string fail(const std::string& text);  // cleans up, returns text

    CUT_FILE_RECORD rec_;
    int components_ = 2;
    LegacyFilePair files_;
    std::vector<std::complex<double>> old_;
};

}  // namespace zoral

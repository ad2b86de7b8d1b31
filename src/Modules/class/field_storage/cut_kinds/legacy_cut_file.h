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
    bool is_open() const { return out_.is_open(); }

private:
    std::string fail(const std::string& text);  // cleans up, returns text
    std::string read_record(std::string& line, bool& eof);

    CUT_FILE_RECORD rec_;
    int components_ = 2;
    bool wide_ = false;
    std::ifstream in_;
    std::ofstream out_;
    std::string moved_aside_;  // the old file's temporary name in add mode; empty when none
    std::vector<std::complex<double>> old_;
};

}  // namespace zoral

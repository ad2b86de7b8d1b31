// legacy_grid_file.h — the text file of field grids ("kavro" format): a text header naming the
// source, the frequencies and the polarisation frame, the beam centres, then per frequency and beam
// a grid block (limits, counts, and the points row by row, elliptically truncated rows with a row
// line each). Written anew or added to, one partition at a time; failures come back as texts.
#pragma once
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "class/field_storage/cut_kinds/cut_record.h"
#include "class/field_storage/cut_kinds/legacy_cut_file.h"

namespace zoral {

// What one run writes.
struct GRID_FILE_RECORD {
    bool add = false;
    double x_start = 0, y_start = 0, x_end = 0, y_end = 0;  // the limits as given
    int nx = 0, ny = 0;
    int polarisation_code = 3;
    int frequencies = 0, beams = 0;
    int grid_type = 1;
    int components = 2;                           // 2 far field, 3 near field
    int truncation = 0;                           // 0 rectangular, 1 elliptical
    std::vector<int> beam_x_steps, beam_y_steps;  // per beam: the centre in whole grid steps
    std::string file_name;
    std::string text_header;  // entries introduced by '$' (the first one not)
};

// The text header of a run. The version and comment entries open a new file only; every run adds
// its source, its frequencies (or wavelengths, for a text without "Hz") and the polarisation frame.
// Entries are kept whole, however long the names and texts.
std::string grid_text_header(bool add, const std::string& comment, const std::optional<std::string>& source,
                             const std::string& frequency_name, const std::string& frequency_text,
                             const std::optional<std::string>& polarisation_coor_sys);

// One open grid file at a time: open, write every partition of every beam of every frequency, close.
// The partition state describes the rows (rows without points have first column 0, last -1).
class LegacyGridFile {
public:
    ~LegacyGridFile();
    std::string open(const GRID_FILE_RECORD& record, bool far);
    std::string write(int g, const FIELD_PARTITION_STATE& state, FIELD_BLOCK& block, bool electric);
    // complete: the new file replaces the old one; the failure text, or empty. complete false (an
    // abandoned or failed run): the old file stays unchanged.
    std::string close(bool complete);

private:
    std::string fail(const std::string& text);
    std::string read_numbers(std::size_t count, std::vector<double>& v, const char* end_text);
    std::string read_point(std::complex<double>* slot);

    GRID_FILE_RECORD rec_;
    int components_ = 2;
    LegacyFilePair files_;
    std::vector<std::complex<double>> old_;
};

}  // namespace zoral

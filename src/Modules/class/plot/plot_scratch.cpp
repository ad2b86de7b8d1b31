// plot_scratch.cpp — the scratch store of plot data lines (two files the system creates and removes
// at exit: one written by the running plot, one holding the previous plot's lines) and the replay
// of one object's block from it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "class/plot/plot_output.h"
#include "class/plot/plot_shapes.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

constexpr std::size_t kScratchRecordLength = 256;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using ScratchFile = std::unique_ptr<std::FILE, FileCloser>;

struct ScratchStore {
    ScratchFile write, read;
};
ScratchStore& store()
{
    static ScratchStore s;
    return s;
}

// Reads the next 256-character record; none at the end of the data.
std::optional<std::string> next_record(std::FILE* f)
{
    std::string r(kScratchRecordLength, ' ');
    if (std::fread(r.data(), 1, kScratchRecordLength, f) != kScratchRecordLength)
        return std::nullopt;
    return r;
}

// A number of the fixed-column line: the whole field must read.
std::optional<double> field(const std::string& line, std::size_t at, std::size_t width)
{
    const std::string text(trimmed(std::string_view(line).substr(at, width)));
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return v;
}

// The record of a stored plot data line: x, y, z, r, g, b (14 columns each), code, flag (4 each).
std::optional<PlotRecord> parse_line(const std::string& line)
{
    double v[8];
    for (std::size_t k = 0; k < 8; ++k) {
        const std::optional<double> f = k < 6 ? field(line, 14 * k, 14) : field(line, 84 + 4 * (k - 6), 4);
        if (!f)
            return std::nullopt;
        v[k] = *f;
    }
    PlotRecord r;
    r.x = static_cast<float>(v[0]), r.y = static_cast<float>(v[1]), r.z = static_cast<float>(v[2]);
    r.red = static_cast<float>(v[3]), r.green = static_cast<float>(v[4]), r.blue = static_cast<float>(v[5]);
    r.code = static_cast<std::int32_t>(v[6]);
    r.flag = static_cast<std::int32_t>(v[7]);
    return r;
}

void to_data_file(const std::string& line)
{
    PLOT_OUTPUT_STATE& s = plot_output_state();
    if (s.file && !s.dxf_mode)
        *s.file += trim_right(line) + "\n";
}

// Empties a scratch file and puts it at its start.
void empty(std::FILE* f)
{
    std::rewind(f);
    if (::ftruncate(::fileno(f), 0) != 0)
        std::rewind(f);
}

}  // namespace

std::string plot_scratch_open()
{
    ScratchStore& s = store();
    // tmpfile: a name the system chooses, unlinked at once, so no other process can take its place.
    if (!s.write && !(s.write = ScratchFile(std::tmpfile())))
        return "The write scratch file cannot be opened";
    if (!s.read && !(s.read = ScratchFile(std::tmpfile())))
        return "The read scratch file cannot be opened";
    empty(s.write.get());  // lines of a plot that failed before its swap are not kept
    plot_output_state().scratch_written = false;
    return {};
}

void plot_scratch_store(std::string_view line)
{
    ScratchStore& s = store();
    if (!s.write)
        return;
    const std::string record = fixed_text(line, kScratchRecordLength);
    if (std::fwrite(record.data(), 1, kScratchRecordLength, s.write.get()) == kScratchRecordLength)
        plot_output_state().scratch_written = true;
}

void plot_scratch_swap()
{
    ScratchStore& s = store();
    PLOT_OUTPUT_STATE& st = plot_output_state();
    if (!st.scratch_written || !s.write || !s.read)
        return;
    std::swap(s.write, s.read);
    std::fflush(s.read.get());
    std::rewind(s.read.get());
    empty(s.write.get());  // so the next read never meets lines of an older plot
    st.scratch_written = false;
}

int REUSE_OF_PLOT_DATA(int object, int& status)
{
    constexpr std::string_view routine = "REUSE_OF_PLOT_DATA";
    status = 0;
    std::FILE* in = store().read.get();
    std::string name;
    int st = 0;
    OM_GET_NAME(object, name, st);
    if (st != 0 || OM_IS_GHOST(object)) {
        status = 1;
        OM_OBJECT_MESSAGE(0, routine, "FATAL", "Illegal object");
        return 0;
    }
    if (!in)
        return 0;
    std::rewind(in);
    const std::string wanted = trim_right(name.substr(0, std::min<std::size_t>(name.size(), 132)));
    bool found = false;
    while (std::optional<std::string> line = next_record(in)) {
        std::optional<PlotRecord> r = parse_line(*line);
        if (!r)
            return 0;
        std::string current = *line;
        if (r->flag == -1) {
            if (found)
                break;  // the next object's block begins
            std::optional<std::string> label = next_record(in);
            if (!label)
                return 0;
            if (trim_right(label->substr(0, 132)) != wanted)
                continue;
            found = true;
            to_data_file(*line);
            current = *label;
        }
        if (!found)
            continue;
        to_data_file(current);
        if (GUI_MODE_FLAG()) {
            const auto bytes = plot_record_bytes(*r);
            CHAN_BUF_WRITE(bytes.data(), bytes.size(), st);
            if (st != 0) {
                status = 1;
                OM_OBJECT_MESSAGE(0, routine, "FATAL", "Channel write error");
                return 0;
            }
        }
    }
    return found ? -1 : 0;
}

}  // namespace zoral

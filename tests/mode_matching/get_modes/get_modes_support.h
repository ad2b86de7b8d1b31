// get_modes_support.h — zoral-analysis run on a command file in a scratch directory, and the
// variables of the EDI result file it wrote, for the end-to-end tests of get_modes.
#pragma once
#include <gtest/gtest.h>

#include <complex>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "edi/edi_flat.h"
#include "text_checks.h"

namespace get_modes_test {

struct Run {
    int exit_status = -1;
    std::string screen, out, log;
};

// Writes t.kmd (the commands, then quit) into dir and runs "zoral-analysis t.kmd t.out t.log" there,
// on `threads` threads (OMP_NUM_THREADS) when it is positive, else on the machine's.
inline Run run_commands(const zoral_test::ScratchDir& dir, const std::string& commands, int threads = 0)
{
    dir.write("t.kmd", commands + "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;  // an empty console: the run never waits for input
    // Idle OpenMP threads sleep instead of spinning: beside the other tests of a parallel CTest run
    // spinning threads slow the core down many times over. The results do not depend on it.
    options.env = {"OMP_WAIT_POLICY=passive"};
    if (threads > 0)
        options.env.push_back("OMP_NUM_THREADS=" + std::to_string(threads));
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_TRUE(r.started);
    return {r.exit_status, r.out, dir.read("t.out"), dir.read("t.log")};
}

using zoral_test::has;

// The frequency object f1, a frequency_range from start to end GHz with n frequencies.
inline std::string frequencies(double start_ghz, double end_ghz, int n)
{
    return "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : struct(start_frequency: " +
           std::to_string(start_ghz) + " GHz, end_frequency: " + std::to_string(end_ghz) +
           " GHz, number_of_frequencies: " + std::to_string(n) + ") )\n";
}

// The variables of an EDI file in the order they were created (the file lists them by name and
// numbers them as they come).
inline std::vector<std::string> variables_in_written_order(const std::string& file_text)
{
    static const std::regex variable("<Variable Name=\"([^\"]*)\"[^>]* ID=\"([0-9]+)\"");
    std::map<int, std::string> by_id;
    for (std::sregex_iterator it(file_text.begin(), file_text.end(), variable), end; it != end; ++it)
        by_id[std::stoi((*it)[2].str())] = (*it)[1].str();
    std::vector<std::string> names;
    for (const auto& [id, name] : by_id)
        names.push_back(name);
    return names;
}

// A read-only view of an EDI result file; the file is closed without being written again.
class EdiReader {
public:
    explicit EdiReader(const std::string& path)
    {
        const std::string st = "old";
        m_ok = edi_open_file(&m_handle, path.data(), st.data(), static_cast<int>(path.size()), 3) == 0;
    }
    ~EdiReader()
    {
        if (m_ok)
            edi_close_file(&m_handle);
    }
    EdiReader(const EdiReader&) = delete;
    EdiReader& operator=(const EdiReader&) = delete;
    bool ok() const { return m_ok; }

    std::vector<std::string> variables() const
    {
        int count = 200, longest = 0;
        std::vector<char> rows(200 * 132);
        std::vector<int> lengths(200);
        edi_list_variables(&m_handle, &count, rows.data(), lengths.data(), &longest, 132);
        std::vector<std::string> names;
        for (int i = 0; i < count && i < 200; ++i)
            names.emplace_back(rows.data() + i * 132, static_cast<std::size_t>(lengths[static_cast<std::size_t>(i)]));
        return names;
    }
    std::vector<int> sizes(const std::string& var) const
    {
        int rank = 8;
        std::vector<int> s(8, 0);
        if (edi_get_sizes(&m_handle, var.data(), &rank, s.data(), static_cast<int>(var.size())) < 0)
            return {};
        s.resize(static_cast<std::size_t>(rank));
        return s;
    }
    std::string class_of(const std::string& var) const
    {
        char buf[200];
        int len = 0;
        if (edi_get_class(&m_handle, var.data(), buf, &len, static_cast<int>(var.size()), 200) < 0)
            return "?";
        return std::string(buf, static_cast<std::size_t>(len));
    }
    // All values of a variable, first index fastest.
    std::vector<double> doubles(const std::string& var) const { return values<double>(var, edi_get_double_array); }
    std::vector<std::complex<double>> complexes(const std::string& var) const
    {
        return values<std::complex<double>>(var, edi_get_dcomplex_array);
    }
    std::vector<std::int32_t> ints(const std::string& var) const
    {
        return values<std::int32_t>(var, edi_get_int_array);
    }
    std::vector<std::string> strings(const std::string& var) const
    {
        const std::vector<int> s = sizes(var);
        int n = s.size() == 1 ? s[0] : 0, longest = 0;
        std::vector<char> rows(static_cast<std::size_t>(n) * 40);
        std::vector<int> lengths(static_cast<std::size_t>(n));
        const int one = 1;
        edi_get_string_array(&m_handle, var.c_str(), &one, &one, &one, &n, rows.data(), lengths.data(), &longest,
                             static_cast<int>(var.size()), 40);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.emplace_back(rows.data() + i * 40, static_cast<std::size_t>(lengths[static_cast<std::size_t>(i)]));
        return out;
    }

private:
    template <class T, class F>
    std::vector<T> values(const std::string& var, F get) const
    {
        std::vector<int> s = sizes(var);
        std::size_t n = 1;
        for (int v : s)
            n *= static_cast<std::size_t>(v);
        if (s.empty())
            return {};
        std::vector<T> out(n);
        const int rank = static_cast<int>(s.size()), component = 1;
        const std::vector<int> first(s.size(), 1);
        EXPECT_EQ(get(&m_handle, var.c_str(), &component, &rank, first.data(), s.data(), out.data(),
                      static_cast<int>(var.size())),
                  0)
            << var;
        return out;
    }
    int m_handle = 0;
    bool m_ok = false;
};

}  // namespace get_modes_test

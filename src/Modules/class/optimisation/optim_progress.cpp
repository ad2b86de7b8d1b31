// optim_progress.cpp — progress of a run and the user's requests: a line per evaluation at the
// console, binary progress records and texts for the GUI; Ctrl+C at the console and "break",
// "stop" and "save_best_solution" from the GUI, read once per evaluation.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>

#include "base/platform/platform.h"
#include "base/report/kav_progress.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "class/optimisation/optim_manager.h"
#include "class/optimisation/optim_variables.h"
#include "class/skeleton/class_module.h"
#include "framework/name_aliases.h"
#include "optim/genetic_algorithm.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

std::string left_adjusted(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(trimmed(text.substr(first)));
}

std::string cut80(std::string text) { return text.size() > 80 ? text.substr(0, 80) : text; }

void ga_counters(int& generation, int& chromosome)
{
    GA_GENERATION_COUNTER("get", generation);
    GA_CHROMOSOME_COUNTER("get", chromosome);
}

// Sends what the reply holds, so that the next record is a message of its own.
void flush_channel(int& status) { status = reply_pending() > 0 ? reply_send() : 0; }

void send_names(const char* keyword, const std::vector<std::string>& names, int& status)
{
    flush_channel(status);
    if (status == 0)
        status = reply_write_record(keyword);
    if (status == 0)
        status = reply_write_double(static_cast<double>(names.size()));
    for (std::size_t i = 0; i < names.size() && status == 0; ++i)
        status = reply_write_record(names[i].substr(0, 132));
    if (status != 0)
        return KAV_LSI_MESSAGE("OPT_MAN_MONIT_GUI", "FATAL", "Channel error: Can't write to channel");
    status = reply_send();
    if (status != 0)
        KAV_LSI_MESSAGE("OPT_MAN_MONIT_GUI", "FATAL", "Channel error: Can't send");
}

void send_values(const char* keyword, int iteration, const std::vector<double>& values, int count, int& status)
{
    flush_channel(status);
    if (status == 0)
        status = reply_write_record(keyword);
    if (status == 0)
        status = reply_write_double(iteration);
    if (status == 0)
        status = reply_write_double(count);
    for (int i = 0; i < count && status == 0; ++i)
        status = reply_write_double(i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)] : 0.0);
    if (status != 0)
        return KAV_LSI_MESSAGE("OPT_MAN_MONIT_GUI", "FATAL", "Channel error: Can't write to channel");
    status = reply_send();
    if (status != 0)
        KAV_LSI_MESSAGE("OPT_MAN_MONIT_GUI", "FATAL", "Channel error: Can't send");
}

// Writes the best point into the model and every object to file; the GUI form also keeps the
// independent part as the variables' new start values. False when the file could not be written
// (reported with the file and the reason).
bool save_best(const std::string& file, bool update_self)
{
    OPTIM_RUN_STATE& run = optim_run();
    std::vector<double> best = run.best_x;
    int st = 0;
    OPTIM_VARIABLES_SET_PARAMS(run.manager->variables, run.n, best, false, st);
    if (update_self)
        OPTIM_VARIABLES_UPDATE_SELF(run.manager->variables, run.n, best, st);
    return file.empty() || OM_WRITEALL(file, false, std::nullopt, true);  // keeps the current object file's name
}

// A save the GUI asked for: a failure is that request's answer, an error reply at once, not a warning
// kept for the end of the run; the run itself goes on as before.
bool save_best_answered(const std::string& file)
{
    LsiState& st = lsi();
    const bool demote = st.demote_errors, seen = st.error_seen, dropped = st.fatal_state;
    const int threshold = st.display_threshold;
    st.demote_errors = false;
    st.fatal_state = false;
    st.display_threshold = std::min(threshold, KAV_LSI_LEVEL(KAV_LSI_SEVERITY_CODE("FATAL")));
    const bool saved = save_best(file, true);
    st.demote_errors = demote;
    st.error_seen = seen;
    st.fatal_state = dropped;
    st.display_threshold = threshold;
    return saved;
}

// The file name of a save request: the whole rest of the request, or the text between double quotes
// when it starts with one; a name may hold blanks.
std::string save_request_file(std::string_view rest)
{
    const std::string text = left_adjusted(rest);
    if (!text.empty() && text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        return text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return text;
}

std::string default_save_name(int iteration, bool set_default)
{
    return opt_manager_object_stem(set_default) + "_@iter_" + std::to_string(iteration) + ".kob";
}

}  // namespace

std::string opt_manager_console_progress(int iteration, double best)
{
    const std::string b(trimmed(fmt::e_field(best, 16, 7)));
    if (optim_run().genetic) {
        int g = 0, c = 0;
        ga_counters(g, c);
        const std::string head = g != 0 ? "===> Generation # " + fmt::i_field(g, 5) : "===> Initialisation";
        return cut80(head + ", New chrom. # " + fmt::i_field(c, 5) + ", Best Func. value: " + b);
    }
    return cut80("===> Iteration no. " + fmt::i_field(iteration, 5) + ", Best Obj.Func. value:" + b);
}

std::string opt_manager_gui_progress(int iteration, double best)
{
    const std::string b = left_adjusted(fmt::e_field(best, 16, 7));
    if (optim_run().genetic) {
        int g = 0, c = 0;
        ga_counters(g, c);
        const std::string head =
            g != 0 ? "===> Generation # " + left_adjusted(fmt::i_field(g, 5)) : "===> Initialisation";
        return cut80(head + ", New chrom. # " + left_adjusted(fmt::i_field(c, 5)) + ", Best Func. value: " + b);
    }
    std::string i = left_adjusted(fmt::i_field(iteration, 5));
    i.resize(std::max<std::size_t>(i.size(), 5), ' ');
    return cut80("===> Iteration no. " + i + ", Best Obj.Func. value: " + b);
}

void OPT_MAN_MONIT_CONSOLE(int iteration, double best)
{
    if (iteration == -1) {
        KAV_LSI_PROGRESS_LINE("Optimisation initiated");
        KAV_LSI_WRITE_OUT("Optimisation initiated");
        return;
    }
    const std::string text = opt_manager_console_progress(iteration, best);
    KAV_LSI_PROGRESS(text);
    KAV_LSI_WRITE_OUT(text);
}

void OPT_MAN_MONIT_GUI(int iteration, int n, int m, double best, int& status)
{
    OPTIM_RUN_STATE& run = optim_run();
    status = 0;
    auto failed = [&] {
        lsi().internal_error_pending = true;
        status = 1;
    };
    if (iteration == -1) {
        KAV_LSI_PROGRESS("Optimisation initiated");
        std::vector<std::string> names;
        int count = 0, st = 0;
        OPTIM_VARIABLES_GET_NAMES(run.manager->variables, count, names, st);
        if (st != 0) {
            KAV_LSI_MESSAGE("OPT_MAN_MONIT_GUI", "FATAL", "Can't get Optim.Variables/Residual names");
            return failed();
        }
        send_names("PROGRESS_NAMES_VARIABLES", names, status);
        if (status != 0)
            return failed();
        std::vector<std::string> residuals;
        for (int i = 0; i < m; ++i)
            residuals.push_back("#" + std::to_string(i + 1) + "_" +
                                std::string(trimmed(run.goal_texts[static_cast<std::size_t>(i)])));
        send_names("PROGRESS_NAMES_RESIDUALS", residuals, status);
        if (status != 0)
            return failed();
        return;
    }
    send_values("PROGRESS_VARIABLES", iteration, run.best_x, n, status);
    if (status == 0)
        send_values("PROGRESS_RESIDUALS", iteration, run.best_r, m, status);
    if (status != 0)
        return failed();
    KAV_LSI_MESSAGE("OPT_MAN_MONIT_GUI", "PROGRESS2", "\n" + opt_manager_gui_progress(iteration, best));
    CHAN_SYNC();
}

int OPT_MANAGER_KEY_INTERACT(int iteration, bool& stop)
{
    OPTIM_RUN_STATE& run = optim_run();
    if (!user_interrupt().load())
        return 0;
    std::cout << " \n Optimisation interrupted by user....\n Press \"S\" to terminate iteration!\n"
                 " Press any other key to get kob-file with\n currently best solution and suspend...\n"
              << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        answer.clear();  // no console: as an empty answer
    answer = left_adjusted(answer.substr(0, 79));
    if (!answer.empty() && (answer[0] == 'S' || answer[0] == 's')) {
        stop = true;
        run.user_stop = true;
        user_interrupt().store(false);
        return 0;
    }
    const std::string file = default_save_name(iteration, false);
    if (save_best(file, false))  // a failure has been reported with the file and the reason
        std::cout << "Solution saved in " << file << "\n";
    OPTIM_MANAGER_SUMMARY(false);
    std::cout << " Press any key to continue optimisation...\n" << std::flush;
    stop = false;
    user_interrupt().store(false);
    std::string ignored;
    std::getline(std::cin, ignored);
    return 0;
}

bool opt_manager_stop_requested()
{
    if (!lsi().gui_mode)
        return false;
    // The channel hands a "break" over once; a request read here is kept for the run that it ends.
    if (!lsi().break_requested && reply_poll_break())
        lsi().break_requested = true;
    return lsi().break_requested;
}

int OPTIM_MANAGER_GUI_INTERACT(int iteration, bool& stop)
{
    constexpr std::string_view routine = "OPTIM_MANAGER_GUI_INTERACT";
    OPTIM_RUN_STATE& run = optim_run();
    stop = false;
    int result = 0;
    auto channel_failed = [&](int code) {
        lsi().internal_error_pending = true;
        KAV_LSI_MESSAGE(routine, "FATAL", "Channel IO failed");
        return code;
    };
    while (true) {
        std::string text;
        if (lsi().break_requested) {
            // The channel took the "break" itself when it last polled.
            lsi().break_requested = false;
            text = "break";
        } else {
            const std::optional<std::string> request = reply_take_request();
            if (!request)
                return result;
            if (request->empty())
                return -3;
            text = *request;
        }
        text = left_adjusted(text);
        const std::string lower_text = to_lower(text);
        if (lower_text == "break" || lower_text == "stop") {
            (lower_text == "break" ? run.user_break : run.user_stop) = true;
            stop = true;
            result = 1;
            continue;
        }
        // A save request. Only the keyword is compared without regard to case: the file name keeps
        // its case, as the file system does.
        constexpr std::string_view keyword = "save_best_solution";
        const std::size_t at = lower_text.find(keyword);
        std::string file;
        if (at != std::string::npos) {
            file = save_request_file(std::string_view(text).substr(at + keyword.size()));
            if (file.empty())
                file = default_save_name(iteration, true);
        }
        int st = 0;
        flush_channel(st);  // what the reply holds goes first: the answer is a message of its own
        if (st != 0)
            return channel_failed(-4);
        KAV_LSI_NEW_REPLY();
        const bool saved = save_best_answered(file);
        flush_channel(st);  // a failed save's error reply
        if (st != 0)
            return channel_failed(-4);
        KAV_LSI_NEW_REPLY();
        OPTIM_MANAGER_SUMMARY(false);
        flush_channel(st);
        if (saved) {
            if (st == 0)
                st = reply_write("ok_save_best_solution ");
            if (st != 0)
                return channel_failed(-3);
            if (reply_send() != 0)
                return channel_failed(-4);
        } else if (st != 0) {
            return channel_failed(-4);
        }
        // The replies above are whole messages: the next report starts a reply of its own, with its
        // kind record.
        KAV_LSI_NEW_REPLY();
    }
}

}  // namespace zoral

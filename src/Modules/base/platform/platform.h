// platform.h — what the analysis program needs from the operating system: arguments, user name,
// path search, shell commands, file times, console keys, sleeping and signal handling.
#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// Keeps the process's arguments for ARG_COUNT and GET_ARG (called once by the main program).
void platform_set_args(int argc, char** argv);
int ARG_COUNT();                                           // arguments plus one
void GET_ARG(int index, std::optional<std::string>& arg);  // left-adjusted and trimmed
void GET_KEY(char& key);                                   // one key, no echo, no Enter
void GET_USER_NAME(std::string& name, int& status);
// Full path of file along the system's executable search order, as the shell finds a program to
// run: a regular file the user may execute; its length, 0 when not found.
int SEARCH_PATH(std::string_view file, std::string_view variable, std::optional<std::string>& found);
// Runs the command through /bin/sh and waits; status true when starting or waiting failed.
void RUN_SYSTEM_COMMAND(std::string_view command, bool& status);
void FILE_RENAME(std::string_view old_name, std::string_view new_name, int& status);
long long FILE_MODIFIED_TIME(std::string_view file);  // 0 when there is no such file
void CONSOLE_PUT_TEXT(std::string_view text);
void SLEEP_SECONDS(double seconds);
[[noreturn]] void PRG_EXIT_ERROR();

// Signals, kept for the rest of the process once installed. A request to end the program (SIGTERM,
// SIGHUP, SIGQUIT, or SIGINT while no run listens for it) ends it through the abort routine: the
// files being written and the scratch files removed (the earlier files stay), its notice, exit
// status 1, using only async-signal-safe calls; such a request reaching another thread is handed to
// the thread that installed the handlers, so that the run stops where it writes. An interrupt
// while a run listens for it only sets the user-interrupt flag. A request the parent set to be
// ignored (nohup, a script's "cmd &") stays ignored.
// platform_install_termination_handlers: the requests, from the program's start (called once by
// the main program on its own thread, before the libraries it links start: only async-signal-safe
// calls, no allocation). INSTALL_SIGNAL_HANDLERS, in interrupt mode: also the program's faults
// (SIGILL, SIGFPE, SIGSEGV, SIGABRT) through the abort routine.
void platform_install_termination_handlers();
// A write to a pipe or FIFO whose reader has gone (SIGPIPE) or past the file-size limit (SIGXFSZ)
// fails as a write (EPIPE, EFBIG), reported by its writer with the file and the reason, instead of
// ending the program by the signal. Set with the termination handlers; the commands the program
// runs (RUN_SYSTEM_COMMAND) start with both signals at their defaults again.
void platform_write_signals_fail_writes();
void INSTALL_SIGNAL_HANDLERS(bool console, bool disable, bool interrupt_mode);
std::atomic<bool>& user_interrupt();
// A run that takes the interrupt (the optimisation at the console) listens from its start to its
// end; either call clears the flag.
void platform_listen_for_interrupt(bool on);
// True once the abort routine has begun: nothing more is reported.
bool platform_aborting();
// The program name shown in the abort notices, and the press-enter flag of the run.
void platform_set_abort_texts(std::string_view program_name, bool press_enter);

}  // namespace zoral

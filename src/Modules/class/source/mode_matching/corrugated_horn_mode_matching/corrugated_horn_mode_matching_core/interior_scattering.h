// interior_scattering.h — SCAT_MATRIX: the scattering matrix of the whole horn interior at one
// frequency, with the excited mode's reflection, the transmitted power and the aperture modes;
// the export of the cascaded matrix and the block copy and phase helpers.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"

namespace zoral {

// The cascade after module `module` (1-based): port 1 = horn input (p rows), port 2 = output of
// that module (r rows); each block column-major with its own row count as leading dimension.
struct GSM_NODE {
    int module = 0;
    int p = 0, r = 0;
    std::vector<cplx> s11, s12, s21, s22;
};

struct MM_CORE_MODULE;

// The threads of a parallel sweep that have run out of frequencies help the frequencies still
// running: a frequency's thread posts its modules, an idle thread makes modules ahead of that
// frequency's cascade on the core it already holds (its copy of the analysis's core, which it no
// longer needs, or one that makes modules only), and the frequency's thread cascades them in
// order. Every module is computed as the serial loop computes it and the cascade keeps its order,
// so the result does not depend on who made a module. A helper holds nothing beyond its core; a
// posted frequency holds the blocks of a few modules.
class ModuleHelp {
public:
    // The modules helpers may have made ahead of a frequency's cascade, whose blocks it keeps.
    static constexpr int kSlots = 2;

    explicit ModuleHelp(int frequencies) : m_running(frequencies) {}
    ModuleHelp(const ModuleHelp&) = delete;
    ModuleHelp& operator=(const ModuleHelp&) = delete;

    // A frequency of the sweep has ended, whatever its outcome; when none runs any more, help returns.
    void frequency_ended();
    // On a thread that has no frequency left: makes modules of the posted frequencies on `core`
    // until every frequency has ended.
    void help(MM_CORE_MODULE& core);
    // The modules helpers have made so far.
    int made_by_helpers()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_made_by_helpers;
    }

    // A frequency's modules as its thread posts them. `make` makes module i (1-based) on the core
    // given into the slot of that module (i - 1) % slots, and keeps its outcome there.
    struct Board {
        std::function<void(int module, MM_CORE_MODULE& core)> make;
        int modules = 0, slots = 0;
        int next = 1;            // the first module nobody has taken
        int cascaded = 0;        // the modules the frequency's thread has cascaded
        int working = 0;         // helpers making a module of this board
        std::vector<int> ready;  // per slot: the module whose blocks it holds, 0 while none
        bool closed = false;
        // The first make that threw: the module it was making, -1 when the memory ran out or -2,
        // and the exception's text (the frequency reads them once wait_made has returned for it).
        int failed_module = 0, failed_status = 0;
        std::string failure;
    };
    // The frequency's thread: posts its board, takes module i when nobody has (true: it makes it
    // itself), waits for a module a helper took, frees a module's slot once cascaded (ok false: the
    // frequency stops there), and withdraws its board when helpers no longer work on it.
    void post(Board& board);
    bool take(Board& board, int module);
    void wait_made(Board& board, int module);
    void cascaded(Board& board, int module, bool ok);
    void withdraw(Board& board);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Board*> m_boards;
    int m_running;
    int m_made_by_helpers = 0;
};

// How much more power than it is fed an analysis may give back (the real power of the reflected
// and transmitted waves of the propagating modes, per unit real power of the excited mode's
// incident wave) before it is taken for no analysis of a passive horn and its frequency is
// refused. A correct analysis balances to about 1e-13: the largest excess over every analysis of
// the mode-matching, get_modes, tolerance and optimisation tests is 1.9e-14, a lossless step fed
// just above cut-off gives 1.1e-13, and the rounding of the shortest guide the mesh leaves between
// two junctions (a millionth of its radius) adds a few 1e-11. 1e-6 stands more than four decades
// above that and below anything a printed figure shows; an analysis lost in the cascade through a
// shorter guide gives back from 1e-3 to 1e24 more than it is fed. With lossy walls the balance
// holds only in real power: just above the feed's cut-off the wave impedance turns by up to 22.5
// degrees, and the sum of |S|^2 of a sound copper horn exceeds 1 by up to a few per cent.
constexpr double kPassiveExcess = 1e-6;
// The report of an analysis refused for it: its text, naming the frequency as the progress lines
// head it when `label` gives one ("The analysis at #2/3 15.000 GHz gives back more power than the
// horn is fed."), and its line with the power given back ("Reflected and transmitted: 2.72E+03
// times the power fed.", or "no finite power.").
std::string passive_refusal_text(const std::string& label);
std::string passive_power_line(const std::string& what, double power);

// The return loss (dB) the run shows of a reflection s: -20 log10 |s|, a vanishing reflection at
// the floor of 400 dB. Below 0 dB where |s| exceeds 1.
double return_loss_db(cplx s);
// Where |S11| of the excited mode exceeds 1 the return loss shown falls below 0 dB: near the feed's
// cut-off |S11|^2 is no ratio of powers, the real power balancing all the same (kPassiveExcess).
// The warning of such a frequency: its headline, naming the frequency as the progress lines head
// it and the least return loss shown ("Return losses below 0 dB at #1/1 9.2482 GHz (down to
// -0.362 dB)."), and the lines that say why (each within 80 characters), which a tolerance study
// repeats for its own.
std::string return_loss_below_zero_text(const std::string& label, double least_db);
const std::vector<std::string>& return_loss_below_zero_lines();
// The unit phasors Z/|Z| of the wave impedances of modes 1..count of each family (TE at 0..count-1,
// then TM) of the run's order in a guide of radius_m with relative permittivity eps and walls of
// conductivity sigma (S/m), at free-space wavenumber k0 (rad/m): the amplitudes are scaled by the
// root of Z, so an outgoing wave b carries the real power |b|^2 Re w, and the excited mode's unit
// incident wave with its reflection b together Re(w (1 + b)(1 - b)*). With lossy walls w leaves 1
// most just above cut-off, where |b|^2 alone is no power.
void guide_impedance_phasors(const COR_HORN_MM_RUN& run, double radius_m, double eps, double sigma, double k0,
                             int count, std::vector<cplx>& phasors);
// The real power the outgoing waves b(te, k) (mode k from 0 of the TE or TM family) of the
// propagating modes (the first prop_te and prop_tm) carry away from a port, with its phasors (count
// per family) as above: the sum of Re w |b|^2. excited: the phasor index (TE k at k, TM k at
// count + k) of the mode a unit incident wave feeds at this port, -1 for none: its outgoing wave
// is the reflection of that wave and counts as Re w |b|^2 + 2 Im w Im b, the power the incident
// wave (Re w) brings in less what the two together carry into the port.
double outgoing_real_power(const std::vector<cplx>& phasors, int count, int prop_te, int prop_tm,
                           const std::function<cplx(bool te, int k)>& b, int excited = -1);

// Called with a module's number on the thread that makes it, before its work: a test makes that
// work throw through it, as a fault of the program would. Empty in the program.
std::function<void(int module)>& scat_module_fault_hook();

// One frequency. ifreq: 1-based column of the run record's per-frequency results. freq_text and
// module_count_text head the progress lines (20 characters each). detail may be null. With nodes
// the cascade after every module but the last is appended to it. quiet: no per-module lines
// (the reflection-coefficient line is written regardless). status 0 on success; on failure 1
// after a FATAL report under "SCAT_MATRIX" (the text is also in MM_MESSAGE). It throws nothing: what
// a module's work throws, on any thread of the module stage, is the frequency's failure. A cascade
// that gives back more power than the excited mode feeds in (kPassiveExcess), after any module,
// fails the frequency before that module's line or any result of it is written. The least return
// loss the module lines showed is left in the core (least_shown_return_loss).
void SCAT_MATRIX(int object_number, COR_HORN_MM_RUN& run, int ifreq, const std::string& freq_text,
                 const std::string& module_count_text, double k0, int n_mod, const HORN_INTERIOR_MESH& mesh,
                 DETAILED_ANALYSIS_DATA* detail, int& status, std::vector<GSM_NODE>* nodes = nullptr,
                 bool quiet = false);

// Copies the rows x cols block of A (leading dimension lda) starting at (ia, ja) into B (ldb)
// at (ib, jb); indices from 1. na and nb (column counts) are not used. status is set to 0.
void COPY_BLOCK(const cplx* a, int lda, int na, int ia, int ja, cplx* b, int ldb, int nb, int ib, int jb, int rows,
                int cols, int& status);

// atan2(Im z, Re z); 0 for z = 0.
double PHASE_ANGLE(cplx z);

// The whole interior's matrix as the last SCAT_MATRIX left it: s11 (n_in × n_in), s22, s21
// (n_out × n_in), s12; each caller array with its own leading dimension. A count below 1 skips
// the blocks that depend on it.
void TOTAL_GSM_EXPORT(int n_in, int n_out, cplx* s11, int ld11, cplx* s22, int ld22, cplx* s12, int ld12, cplx* s21,
                      int ld21);

}  // namespace zoral

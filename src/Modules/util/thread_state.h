// thread_state.h — a process-wide state that one thread may replace by its own copy for a while:
// the workers of a parallel loop each run on a private copy, every other thread keeps the shared one.
#pragma once

namespace zoral {

template <class T>
class ThreadState {
public:
    // The calling thread's instance: the copy a Scope holds on this thread, else `shared`.
    static T& current(T& shared) { return t_current != nullptr ? *t_current : shared; }

    // While it lives, current() on the constructing thread returns `mine` (owned by the caller).
    // Scopes nest; each restores what was current before it.
    class Scope {
    public:
        explicit Scope(T& mine) : m_saved(t_current) { t_current = &mine; }
        ~Scope() { t_current = m_saved; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        T* m_saved;
    };

private:
    static inline thread_local T* t_current = nullptr;
};

}  // namespace zoral

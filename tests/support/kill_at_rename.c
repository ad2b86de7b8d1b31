/* kill_at_rename.c — libzoral_kill_at_rename: preloaded into a program (LD_PRELOAD), it ends the
 * program by SIGKILL at a chosen moment of its work on files, as a kill, a crash or a power cut
 * leaves it:
 *  - ZORAL_KILL_AT_RENAME_TO=<name>: at the moment it would rename a file onto a name whose last
 *    part is that one, or exchange it with that name (a write cut off when its temporary is whole
 *    and not yet in place).
 *  - ZORAL_STEPS_IN=<folder>: each step the program takes on a name in that folder (a rename or an
 *    exchange, a link, a folder made, a name removed, an extended attribute set or removed, by name
 *    or by descriptor) is counted. ZORAL_STEP_LOG=<file> gets one line per step ("rename a -> b",
 *    the names relative to the folder; a file not yet named reads "#<inode> (deleted)"), and
 *    ZORAL_KILL_AT_STEP=<n> ends the program just before its n-th step (the first is 1), the step
 *    not taken. ZORAL_REFUSE=exchange,unnamed,fchmod makes the program meet a file system that
 *    exchanges no two names in one step (renameat2 RENAME_EXCHANGE fails with EINVAL), makes no
 *    unnamed files (open with O_TMPFILE fails with EOPNOTSUPP) or has no room to change a file's
 *    mode (fchmod of a file in the folder, named or not yet, fails with ENOSPC: a step not counted,
 *    as it changes no name). ZORAL_REFUSE_FCHMOD_OF=<prefix> narrows that refusal to the files
 *    whose name (its last part; a file made unnamed, by the name it was given since) begins with
 *    the prefix. ZORAL_STOP_AT_STEP=<n> holds the program still (SIGSTOP) just before its n-th step,
 *    which it takes once it is let go on (SIGCONT); ZORAL_FAIL_AT_STEP=<n> makes the n-th step fail,
 *    not taken, with ZORAL_FAIL_ERRNO (a number, or EIO, ENOSPC, EPERM, EACCES; EIO when unset).
 *  - ZORAL_STOP_AT_OPEN=<name>: the program holds itself still (SIGSTOP) the first time it opens a
 *    file whose last part is that one, before the opening: a reader held between two files.
 *  - ZORAL_FAIL_WRITES_OF=<prefix>: each write, pwrite and fsync of a file whose name (its last
 *    part) begins with the prefix fails with ZORAL_FAIL_ERRNO; ZORAL_KILL_AT_WRITE_OF=<prefix> ends
 *    the program by SIGKILL at the first of them instead.
 *    The programs it starts (the GUI's zoral-analysis) are left alone: the library takes itself out
 *    of the environment they inherit.
 * Every call then goes on to the system's. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

static char g_folder[PATH_MAX];
static char g_log[PATH_MAX];
static long g_kill_at = 0;
static long g_steps = 0;
static int g_counting = 0;
static int g_refuse_exchange = 0, g_refuse_unnamed = 0, g_refuse_fchmod = 0;
static char g_refuse_fchmod_of[NAME_MAX + 1];
static long g_stop_at = 0, g_fail_at = 0;
static int g_fail_errno = EIO;
static char g_stop_at_open[NAME_MAX + 1];
static int g_stopped_at_open = 0;
static char g_fail_writes_of[NAME_MAX + 1], g_kill_at_write_of[NAME_MAX + 1];

static int errno_named(const char* text)
{
    if (text == NULL || text[0] == '\0')
        return EIO;
    if (strcmp(text, "ENOSPC") == 0)
        return ENOSPC;
    if (strcmp(text, "EPERM") == 0)
        return EPERM;
    if (strcmp(text, "EACCES") == 0)
        return EACCES;
    if (strcmp(text, "EIO") == 0)
        return EIO;
    const long n = strtol(text, NULL, 10);
    return n > 0 ? (int)n : EIO;
}

static void copy_setting(const char* name, char* to, size_t size)
{
    const char* value = getenv(name);
    if (value != NULL)
        snprintf(to, size, "%s", value);
    unsetenv(name);
}

__attribute__((constructor)) static void read_settings(void)
{
    g_fail_errno = errno_named(getenv("ZORAL_FAIL_ERRNO"));
    unsetenv("ZORAL_FAIL_ERRNO");
    copy_setting("ZORAL_STOP_AT_OPEN", g_stop_at_open, sizeof g_stop_at_open);
    copy_setting("ZORAL_FAIL_WRITES_OF", g_fail_writes_of, sizeof g_fail_writes_of);
    copy_setting("ZORAL_KILL_AT_WRITE_OF", g_kill_at_write_of, sizeof g_kill_at_write_of);
    if (g_stop_at_open[0] != '\0' || g_fail_writes_of[0] != '\0' || g_kill_at_write_of[0] != '\0')
        unsetenv("LD_PRELOAD");
    const char* folder = getenv("ZORAL_STEPS_IN");
    if (folder == NULL || folder[0] == '\0')
        return;
    if (realpath(folder, g_folder) == NULL)
        snprintf(g_folder, sizeof g_folder, "%s", folder);
    const char* log = getenv("ZORAL_STEP_LOG");
    if (log != NULL)
        snprintf(g_log, sizeof g_log, "%s", log);
    const char* at = getenv("ZORAL_KILL_AT_STEP");
    g_kill_at = at != NULL ? strtol(at, NULL, 10) : 0;
    const char* stop = getenv("ZORAL_STOP_AT_STEP");
    g_stop_at = stop != NULL ? strtol(stop, NULL, 10) : 0;
    const char* fail = getenv("ZORAL_FAIL_AT_STEP");
    g_fail_at = fail != NULL ? strtol(fail, NULL, 10) : 0;
    unsetenv("ZORAL_STOP_AT_STEP");
    unsetenv("ZORAL_FAIL_AT_STEP");
    g_counting = 1;
    const char* refuse = getenv("ZORAL_REFUSE");
    g_refuse_exchange = refuse != NULL && strstr(refuse, "exchange") != NULL;
    g_refuse_unnamed = refuse != NULL && strstr(refuse, "unnamed") != NULL;
    g_refuse_fchmod = refuse != NULL && strstr(refuse, "fchmod") != NULL;
    const char* fchmod_of = getenv("ZORAL_REFUSE_FCHMOD_OF");
    if (fchmod_of != NULL)
        snprintf(g_refuse_fchmod_of, sizeof g_refuse_fchmod_of, "%s", fchmod_of);
    unsetenv("ZORAL_REFUSE");
    unsetenv("ZORAL_REFUSE_FCHMOD_OF");
    unsetenv("ZORAL_STEPS_IN");
    unsetenv("ZORAL_STEP_LOG");
    unsetenv("ZORAL_KILL_AT_STEP");
    unsetenv("LD_PRELOAD");
}

/* The absolute name of what fd is open on ("" when it cannot be told). A file made unnamed
 * (O_TMPFILE) keeps reading "<folder>/#<inode> (deleted)" once it is linked: the name it was given
 * is looked up in the folder by its inode. */
static void name_of_fd(int fd, char* out, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, out, size - 1);
    out[n > 0 ? (size_t)n : 0] = '\0';
    char* slash = strrchr(out, '/');
    const size_t length = strlen(out);
    static const char deleted[] = " (deleted)";
    struct stat st;
    if (slash == NULL || slash[1] != '#' || length < sizeof deleted - 1 ||
        strcmp(out + length - (sizeof deleted - 1), deleted) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0)
        return;
    *slash = '\0';
    DIR* dir = opendir(out);
    *slash = '/';
    if (dir == NULL)
        return;
    for (const struct dirent* entry = readdir(dir); entry != NULL; entry = readdir(dir))
        if (entry->d_ino == st.st_ino && strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
            snprintf(slash + 1, size - (size_t)(slash + 1 - out), "%s", entry->d_name);
            break;
        }
    closedir(dir);
}

/* The absolute name of path taken from the folder dirfd (AT_FDCWD: the working folder), the
 * folders on its way resolved, its last part as it is. */
static void absolute_name(int dirfd, const char* path, char* out, size_t size)
{
    char joined[PATH_MAX * 2];
    if (path[0] == '/') {
        snprintf(joined, sizeof joined, "%s", path);
    } else {
        char base[PATH_MAX];
        if (dirfd == AT_FDCWD) {
            if (getcwd(base, sizeof base) == NULL)
                base[0] = '\0';
        } else {
            name_of_fd(dirfd, base, sizeof base);
        }
        snprintf(joined, sizeof joined, "%s/%s", base, path);
    }
    char* slash = strrchr(joined, '/');
    char resolved[PATH_MAX];
    if (slash != NULL && slash != joined) {
        *slash = '\0';
        if (realpath(joined, resolved) != NULL) {
            if (snprintf(out, size, "%s/%s", resolved, slash + 1) >= (int)size)
                out[0] = '\0'; /* no name of that length is counted */
            return;
        }
        *slash = '/';
    }
    if (snprintf(out, size, "%s", joined) >= (int)size)
        out[0] = '\0';
}

/* The name relative to the folder, or NULL when it lies outside. */
static const char* in_folder(const char* name)
{
    const size_t n = strlen(g_folder);
    if (n > 0 && strncmp(name, g_folder, n) == 0 && name[n] == '/')
        return name + n + 1;
    return NULL;
}

/* Counts a step on the names a and b (b may be NULL), logs it, and ends the program before the
 * step it was told to stop at, holds it still before the one it was told to hold at, or gives the
 * errno the step it was told to fail must fail with (0: the step is taken). */
static int step(const char* what, const char* a, const char* separator, const char* b)
{
    if (!g_counting)
        return 0;
    const char* ra = a != NULL ? in_folder(a) : NULL;
    const char* rb = b != NULL ? in_folder(b) : NULL;
    if (ra == NULL && rb == NULL)
        return 0;
    const long n = __atomic_add_fetch(&g_steps, 1, __ATOMIC_SEQ_CST);
    if (g_log[0] != '\0') {
        char line[PATH_MAX * 3];
        int length;
        if (b != NULL)
            length =
                snprintf(line, sizeof line, "%s %s %s %s\n", what, ra != NULL ? ra : a, separator, rb != NULL ? rb : b);
        else
            length = snprintf(line, sizeof line, "%s %s\n", what, ra != NULL ? ra : a);
        const int fd = open(g_log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (length > 0 && write(fd, line, (size_t)length) < 0) {
            }
            close(fd);
        }
    }
    if (g_kill_at > 0 && n == g_kill_at)
        kill(getpid(), SIGKILL);
    if (g_stop_at > 0 && n == g_stop_at)
        raise(SIGSTOP);
    return g_fail_at > 0 && n == g_fail_at ? g_fail_errno : 0;
}

#define TAKE_STEP(call)          \
    do {                         \
        const int failed = call; \
        if (failed != 0) {       \
            errno = failed;      \
            return -1;           \
        }                        \
    } while (0)

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

int rename(const char* from, const char* to)
{
    const char* wanted = getenv("ZORAL_KILL_AT_RENAME_TO");
    if (wanted != NULL && wanted[0] != '\0' && to != NULL) {
        const char* slash = strrchr(to, '/');
        if (strcmp(slash != NULL ? slash + 1 : to, wanted) == 0)
            kill(getpid(), SIGKILL);
    }
    if (g_counting) {
        char a[PATH_MAX], b[PATH_MAX];
        absolute_name(AT_FDCWD, from, a, sizeof a);
        absolute_name(AT_FDCWD, to, b, sizeof b);
        TAKE_STEP(step("rename", a, "->", b));
    }
    return REAL("rename", int (*)(const char*, const char*))(from, to);
}

int renameat(int fromfd, const char* from, int tofd, const char* to)
{
    if (g_counting) {
        char a[PATH_MAX], b[PATH_MAX];
        absolute_name(fromfd, from, a, sizeof a);
        absolute_name(tofd, to, b, sizeof b);
        TAKE_STEP(step("rename", a, "->", b));
    }
    return REAL("renameat", int (*)(int, const char*, int, const char*))(fromfd, from, tofd, to);
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags)
{
    const char* wanted = getenv("ZORAL_KILL_AT_RENAME_TO");
    if (wanted != NULL && wanted[0] != '\0' && to != NULL) {
        const char* slash = strrchr(to, '/');
        if (strcmp(slash != NULL ? slash + 1 : to, wanted) == 0)
            kill(getpid(), SIGKILL);
    }
    if (g_counting) {
        char a[PATH_MAX], b[PATH_MAX];
        absolute_name(fromfd, from, a, sizeof a);
        absolute_name(tofd, to, b, sizeof b);
        if (flags & RENAME_EXCHANGE)
            TAKE_STEP(step("exchange", a, "<->", b));
        else
            TAKE_STEP(step("rename", a, "->", b));
        if ((flags & RENAME_EXCHANGE) && g_refuse_exchange && (in_folder(a) != NULL || in_folder(b) != NULL)) {
            errno = EINVAL;
            return -1;
        }
    }
    return REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned int))(fromfd, from, tofd, to, flags);
}

/* open and open64 (one and the same on 64-bit systems): only to refuse unnamed files in the folder. */
/* Holds the program still the first time it opens a file of the name it was told to hold at. */
static void hold_at_open(const char* path)
{
    if (g_stop_at_open[0] == '\0' || g_stopped_at_open || path == NULL)
        return;
    const char* slash = strrchr(path, '/');
    if (strcmp(slash != NULL ? slash + 1 : path, g_stop_at_open) == 0) {
        g_stopped_at_open = 1;
        raise(SIGSTOP);
    }
}

static int open_as(const char* which, const char* path, int flags, va_list rest)
{
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(rest, int) : 0;
    hold_at_open(path);
    if (g_counting && g_refuse_unnamed && (flags & O_TMPFILE) == O_TMPFILE) {
        char a[PATH_MAX];
        absolute_name(AT_FDCWD, path, a, sizeof a);
        if (strcmp(a, g_folder) == 0 || in_folder(a) != NULL) {
            errno = EOPNOTSUPP;
            return -1;
        }
    }
    return REAL(which, int (*)(const char*, int, ...))(path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = open_as("open", path, flags, rest);
    va_end(rest);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = open_as("open64", path, flags, rest);
    va_end(rest);
    return fd;
}

int link(const char* from, const char* to)
{
    if (g_counting) {
        char b[PATH_MAX];
        absolute_name(AT_FDCWD, to, b, sizeof b);
        TAKE_STEP(step("link", b, NULL, NULL));
    }
    return REAL("link", int (*)(const char*, const char*))(from, to);
}

int linkat(int fromfd, const char* from, int tofd, const char* to, int flags)
{
    if (g_counting) {
        char b[PATH_MAX];
        absolute_name(tofd, to, b, sizeof b);
        TAKE_STEP(step("link", b, NULL, NULL));
    }
    return REAL("linkat", int (*)(int, const char*, int, const char*, int))(fromfd, from, tofd, to, flags);
}

int mkdir(const char* path, mode_t mode)
{
    if (g_counting) {
        char a[PATH_MAX];
        absolute_name(AT_FDCWD, path, a, sizeof a);
        TAKE_STEP(step("mkdir", a, NULL, NULL));
    }
    return REAL("mkdir", int (*)(const char*, mode_t))(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    if (g_counting) {
        char a[PATH_MAX];
        absolute_name(dirfd, path, a, sizeof a);
        TAKE_STEP(step("mkdir", a, NULL, NULL));
    }
    return REAL("mkdirat", int (*)(int, const char*, mode_t))(dirfd, path, mode);
}

int unlink(const char* path)
{
    if (g_counting) {
        char a[PATH_MAX];
        absolute_name(AT_FDCWD, path, a, sizeof a);
        TAKE_STEP(step("unlink", a, NULL, NULL));
    }
    return REAL("unlink", int (*)(const char*))(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    if (g_counting) {
        char a[PATH_MAX];
        absolute_name(dirfd, path, a, sizeof a);
        TAKE_STEP(step((flags & AT_REMOVEDIR) ? "rmdir" : "unlink", a, NULL, NULL));
    }
    return REAL("unlinkat", int (*)(int, const char*, int))(dirfd, path, flags);
}

int rmdir(const char* path)
{
    if (g_counting) {
        char a[PATH_MAX];
        absolute_name(AT_FDCWD, path, a, sizeof a);
        TAKE_STEP(step("rmdir", a, NULL, NULL));
    }
    return REAL("rmdir", int (*)(const char*))(path);
}

int setxattr(const char* path, const char* name, const void* value, size_t size, int flags)
{
    if (g_counting) {
        char a[PATH_MAX];
        absolute_name(AT_FDCWD, path, a, sizeof a);
        TAKE_STEP(step("setxattr", a, NULL, NULL));
    }
    return REAL("setxattr", int (*)(const char*, const char*, const void*, size_t, int))(path, name, value, size,
                                                                                         flags);
}

int lsetxattr(const char* path, const char* name, const void* value, size_t size, int flags)
{
    if (g_counting) {
        char a[PATH_MAX];
        absolute_name(AT_FDCWD, path, a, sizeof a);
        TAKE_STEP(step("setxattr", a, NULL, NULL));
    }
    return REAL("lsetxattr", int (*)(const char*, const char*, const void*, size_t, int))(path, name, value, size,
                                                                                          flags);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    if (g_counting) {
        char a[PATH_MAX];
        name_of_fd(fd, a, sizeof a);
        TAKE_STEP(step("setxattr", a, NULL, NULL));
    }
    return REAL("fsetxattr", int (*)(int, const char*, const void*, size_t, int))(fd, name, value, size, flags);
}

int removexattr(const char* path, const char* name)
{
    if (g_counting) {
        char a[PATH_MAX];
        absolute_name(AT_FDCWD, path, a, sizeof a);
        TAKE_STEP(step("removexattr", a, NULL, NULL));
    }
    return REAL("removexattr", int (*)(const char*, const char*))(path, name);
}

int lremovexattr(const char* path, const char* name)
{
    if (g_counting) {
        char a[PATH_MAX];
        absolute_name(AT_FDCWD, path, a, sizeof a);
        TAKE_STEP(step("removexattr", a, NULL, NULL));
    }
    return REAL("lremovexattr", int (*)(const char*, const char*))(path, name);
}

int fremovexattr(int fd, const char* name)
{
    if (g_counting) {
        char a[PATH_MAX];
        name_of_fd(fd, a, sizeof a);
        TAKE_STEP(step("removexattr", a, NULL, NULL));
    }
    return REAL("fremovexattr", int (*)(int, const char*))(fd, name);
}

int fchmod(int fd, mode_t mode)
{
    if (g_counting && g_refuse_fchmod) {
        char a[PATH_MAX];
        name_of_fd(fd, a, sizeof a);
        const char* slash = strrchr(a, '/');
        const char* leaf = slash != NULL ? slash + 1 : a;
        if (in_folder(a) != NULL && strncmp(leaf, g_refuse_fchmod_of, strlen(g_refuse_fchmod_of)) == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    return REAL("fchmod", int (*)(int, mode_t))(fd, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(rest, int) : 0;
    va_end(rest);
    hold_at_open(path);
    return REAL("openat", int (*)(int, const char*, int, ...))(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(rest, int) : 0;
    va_end(rest);
    hold_at_open(path);
    return REAL("openat64", int (*)(int, const char*, int, ...))(dirfd, path, flags, mode);
}

/* 0, or the errno a write or sync of fd must fail with (the program killed where it was told). */
static int write_fault(int fd)
{
    if (g_fail_writes_of[0] == '\0' && g_kill_at_write_of[0] == '\0')
        return 0;
    char a[PATH_MAX];
    name_of_fd(fd, a, sizeof a);
    const char* slash = strrchr(a, '/');
    const char* leaf = slash != NULL ? slash + 1 : a;
    if (g_kill_at_write_of[0] != '\0' && strncmp(leaf, g_kill_at_write_of, strlen(g_kill_at_write_of)) == 0)
        kill(getpid(), SIGKILL);
    if (g_fail_writes_of[0] != '\0' && strncmp(leaf, g_fail_writes_of, strlen(g_fail_writes_of)) == 0)
        return g_fail_errno;
    return 0;
}

ssize_t write(int fd, const void* data, size_t size)
{
    TAKE_STEP(write_fault(fd));
    return REAL("write", ssize_t(*)(int, const void*, size_t))(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    TAKE_STEP(write_fault(fd));
    return REAL("pwrite", ssize_t(*)(int, const void*, size_t, off_t))(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t at)
{
    TAKE_STEP(write_fault(fd));
    return REAL("pwrite64", ssize_t(*)(int, const void*, size_t, off_t))(fd, data, size, at);
}

int fsync(int fd)
{
    TAKE_STEP(write_fault(fd));
    return REAL("fsync", int (*)(int))(fd);
}

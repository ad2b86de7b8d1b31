/* kill_at_rename.c — libzoral_kill_at_rename: preloaded into a program (LD_PRELOAD), it ends the
 * program by SIGKILL at the moment it would rename a file onto a name whose last part is the one
 * ZORAL_KILL_AT_RENAME_TO gives: a write cut off when its temporary is whole and not yet in place,
 * as a kill, a crash or a power cut leaves it. Every other rename goes to the system's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int rename(const char* from, const char* to)
{
    const char* wanted = getenv("ZORAL_KILL_AT_RENAME_TO");
    if (wanted != NULL && wanted[0] != '\0' && to != NULL) {
        const char* slash = strrchr(to, '/');
        if (strcmp(slash != NULL ? slash + 1 : to, wanted) == 0)
            kill(getpid(), SIGKILL);
    }
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    return real(from, to);
}

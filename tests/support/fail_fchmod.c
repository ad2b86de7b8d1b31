/* fail_fchmod.c — libzoral_fail_fchmod: preloaded into a program (LD_PRELOAD), it makes fchmod fail
 * with ENOSPC on a file whose name (the last part of the name the descriptor is open on) begins
 * with ZORAL_FAIL_FCHMOD_OF, as a file system with no room left for the change may answer. Every
 * other call goes on to the system's. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int fchmod(int fd, mode_t mode)
{
    const char* prefix = getenv("ZORAL_FAIL_FCHMOD_OF");
    if (prefix != NULL && prefix[0] != '\0') {
        char link[64], name[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, name, sizeof name - 1);
        name[n > 0 ? (size_t)n : 0] = '\0';
        char* slash = strrchr(name, '/');
        const char* leaf = slash != NULL ? slash + 1 : name;
        /* A file made unnamed (O_TMPFILE) reads "#<inode> (deleted)" even once it is linked: its
         * name is looked up in its folder by its inode. */
        struct stat st;
        char found[NAME_MAX + 1] = "";
        if (slash != NULL && leaf[0] == '#' && fstat(fd, &st) == 0) {
            *slash = '\0';
            DIR* dir = opendir(name);
            if (dir != NULL) {
                for (const struct dirent* e = readdir(dir); e != NULL; e = readdir(dir))
                    if (e->d_ino == st.st_ino) {
                        snprintf(found, sizeof found, "%s", e->d_name);
                        break;
                    }
                closedir(dir);
            }
            leaf = found;
        }
        if (strncmp(leaf, prefix, strlen(prefix)) == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    return ((int (*)(int, mode_t))dlsym(RTLD_NEXT, "fchmod"))(fd, mode);
}

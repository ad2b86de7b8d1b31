/* slow_start.c — libzoral_slow_start: preloaded into a program (LD_PRELOAD), it stands for a library
 * whose start-up takes long: its initialiser runs with the other libraries', before the program's
 * own constructors and main, creates the file named by ZORAL_SLOW_START_MARK once it runs and then
 * waits ten seconds. A test sends its signals while the mark exists and the program has not yet
 * reached its main. Without the variable it does nothing. */
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

__attribute__((constructor)) static void zoral_slow_start(void)
{
    const char* mark = getenv("ZORAL_SLOW_START_MARK");
    if (mark == NULL || mark[0] == '\0')
        return;
    const int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
    struct timespec left = {10, 0};
    while (nanosleep(&left, &left) != 0) {
    }
}

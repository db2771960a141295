// peak_rss REPORT CMD [ARG...]: runs CMD and writes "STATUS PEAK_KB" to REPORT: its exit
// status (-1 if a signal ended it) and the most resident memory it ever held. The
// kernel carries a process's peak across exec, and a forked child starts with its
// parent's, so a test that spawned CMD itself would read its own size; this small
// process in between gives CMD a peak of its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_rss REPORT CMD [ARG...]\n");
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage use {};
  if (wait4(pid, &status, 0, &use) != pid) return 2;
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) return 2;
  std::fprintf(f, "%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, use.ru_maxrss);
  return std::fclose(f) == 0 ? 0 : 2;
}

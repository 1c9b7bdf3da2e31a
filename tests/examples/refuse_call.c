// Runs a command on which one system call fails with a chosen error, as a file system that lacks
// the call answers it.
// Usage: refuse_call CALL ERROR COMMAND [ARGUMENT...], with CALL fallocate and ERROR EOPNOTSUPP or
// ENOSYS. Exits with 125 when the kernel filters no calls, and 126 when the command does not run.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "tests/support/refused_call.h"

int main(int count, char** words) {
  if (count < 4 || strcmp(words[1], "fallocate") != 0 ||
      (strcmp(words[2], "EOPNOTSUPP") != 0 && strcmp(words[2], "ENOSYS") != 0)) {
    fputs("usage: refuse_call fallocate EOPNOTSUPP|ENOSYS COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  if (refuse_call(SYS_fallocate, strcmp(words[2], "ENOSYS") == 0 ? ENOSYS : EOPNOTSUPP) != 0) {
    perror("refuse_call: no filter");
    return 125;
  }
  execvp(words[3], words + 3);
  perror("refuse_call");
  return 126;
}

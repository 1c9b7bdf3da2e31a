// Runs a command on which one system call fails, every time it is made, with a chosen error: as a
// file system that lacks the call answers it, or as a signal that comes back again and again
// interrupts it.
// Usage: refuse_call CALL ERROR COMMAND [ARGUMENT...], with CALL fallocate or pwrite64 and ERROR
// EOPNOTSUPP, ENOSYS or EINTR. Exits with 125 when the kernel filters no calls, and 126 when the
// command does not run.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "tests/support/refused_call.h"

struct named {
  const char* name;
  unsigned number;
};

static const struct named calls[] = {{"fallocate", SYS_fallocate}, {"pwrite64", SYS_pwrite64}};
static const struct named errors[] = {
    {"EOPNOTSUPP", EOPNOTSUPP}, {"ENOSYS", ENOSYS}, {"EINTR", EINTR}};

// The entry of `table` that `name` names; null for none.
static const struct named* find(const struct named* table, size_t size, const char* name) {
  for (size_t i = 0; i < size; ++i) {
    if (strcmp(table[i].name, name) == 0) return &table[i];
  }
  return NULL;
}

int main(int count, char** words) {
  const struct named* call = count < 4 ? NULL : find(calls, sizeof calls / sizeof *calls, words[1]);
  const struct named* error =
      count < 4 ? NULL : find(errors, sizeof errors / sizeof *errors, words[2]);
  if (!call || !error) {
    fputs("usage: refuse_call fallocate|pwrite64 EOPNOTSUPP|ENOSYS|EINTR COMMAND [ARGUMENT...]\n",
          stderr);
    return 2;
  }
  if (refuse_call(call->number, error->number) != 0) {
    perror("refuse_call: no filter");
    return 125;
  }
  execvp(words[3], words + 3);
  perror("refuse_call");
  return 126;
}

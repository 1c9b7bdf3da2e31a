/*
 * Keeps one role per thread, starting as Caller, so setting it affects only the calling thread.
 */
#include "webshellplugin/standin/thread_role.h"

namespace webshell::standin {

namespace {
thread_local ThreadRole current = ThreadRole::Caller;
}

ThreadRole currentThreadRole() { return current; }
void setCurrentThreadRole(ThreadRole role) { current = role; }

}  // namespace webshell::standin

// Which of the stand-in's threads runs the caller: the tests record where each answer came from.
#pragma once

namespace webshell::standin {

enum class ThreadRole { Caller, MainQueue, GlobalQueue, Kit, PhotoLibrary };

ThreadRole currentThreadRole();
void setCurrentThreadRole(ThreadRole role);

// Marks the running thread for the life of the guard.
class ThreadRoleScope {
 public:
  explicit ThreadRoleScope(ThreadRole role) : previous_(currentThreadRole()) {
    setCurrentThreadRole(role);
  }
  ~ThreadRoleScope() { setCurrentThreadRole(previous_); }
  ThreadRoleScope(const ThreadRoleScope&) = delete;
  ThreadRoleScope& operator=(const ThreadRoleScope&) = delete;

 private:
  ThreadRole previous_;
};

}  // namespace webshell::standin

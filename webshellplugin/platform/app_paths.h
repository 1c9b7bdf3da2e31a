// The application's folders. The host sets the roots; on a device they are the sandbox's.
#pragma once

#include <mutex>
#include <string>

namespace webshell::platform {

class AppPaths {
 public:
  struct Roots {
    std::string documents;   // the first Documents folder of the user domain
    std::string bundle;      // the application bundle
    std::string resources;   // the bundle's resources
    std::string privateVar;  // the folder that "/private/var" names
    // The application's temporary folder: outside Documents, on the volume that holds it, so
    // that a file made there can be renamed into Documents. The services check both as they
    // start, and their writers cannot write where it is not so.
    std::string temporary;
  };

  void setRoots(Roots roots) {
    std::lock_guard lock(mutex_);
    roots_ = std::move(roots);
  }
  std::string documents() const { return read(&Roots::documents); }
  std::string bundle() const { return read(&Roots::bundle); }
  std::string resources() const { return read(&Roots::resources); }
  std::string privateVar() const { return read(&Roots::privateVar); }
  std::string temporary() const { return read(&Roots::temporary); }
  // Where a path that begins "/private/var" lies on this machine: the root and the rest.
  std::string privateVarPath(const std::string& rest) const { return privateVar() + rest; }

 private:
  std::string read(std::string Roots::*root) const {
    std::lock_guard lock(mutex_);
    return roots_.*root;
  }

  mutable std::mutex mutex_;
  Roots roots_;
};

}  // namespace webshell::platform

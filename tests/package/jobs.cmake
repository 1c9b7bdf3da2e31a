# Included after the project() of each host project that the package tests build: JOBS, as ./dev
# passes it on to the tests, caps the compilers and linkers that the host's build runs at once, as
# it caps the build of the libraries. Without it the build tool decides.
if("$ENV{JOBS}" MATCHES "^[1-9][0-9]*$")
  set_property(GLOBAL PROPERTY JOB_POOLS jobs=$ENV{JOBS})
  set(CMAKE_JOB_POOL_COMPILE jobs)
  set(CMAKE_JOB_POOL_LINK jobs)
endif()

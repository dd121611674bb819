# The in-process test server needs cpp-httplib's compiled library, and the
# same definitions the library was built with (they change its types' layout).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(tarnwick_test_helpers PUBLIC PkgConfig::CPPHTTPLIB)

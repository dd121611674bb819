# Debian's cpp-httplib is a compiled library: the in-process test server
# (Support/TestHttpServer.cpp) must link it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TARNWICK_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(tarnwick_test_support PUBLIC PkgConfig::TARNWICK_HTTPLIB)

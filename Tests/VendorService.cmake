# The bundled vendor service (nginx on loopback) as a CTest fixture.
#
# Tests that talk to the service require the fixture:
#     set_tests_properties(MyEndToEndTest PROPERTIES FIXTURES_REQUIRED vendor_service)
# and find it through TARNWICK_TEST_SERVICE_URL ("http://127.0.0.1:<port>/"),
# TARNWICK_TEST_SERVICE_PORT and TARNWICK_TEST_SERVICE_DIR (its state folder,
# whose logs/access.log is the download counter), for example as the
# ENVIRONMENT property of such a test.

set(TARNWICK_TEST_SERVICE_PORT 8747 CACHE STRING "Loopback port of the vendor service that the tests start")
set(TARNWICK_TEST_SERVICE_DIR "${CMAKE_BINARY_DIR}/vendor-service")
set(TARNWICK_TEST_SERVICE_URL "http://127.0.0.1:${TARNWICK_TEST_SERVICE_PORT}/")

set(_vendor_service_script "${CMAKE_SOURCE_DIR}/VendorService/service.sh")
set(_vendor_service_checks "${CMAKE_CURRENT_LIST_DIR}/VendorServiceChecks.sh")

add_test(NAME VendorService.start
    COMMAND "${_vendor_service_script}" start ${TARNWICK_TEST_SERVICE_PORT} "${TARNWICK_TEST_SERVICE_DIR}")
set_tests_properties(VendorService.start PROPERTIES
    FIXTURES_SETUP vendor_service TIMEOUT 120 LABELS service)

# Stopping is checked as it happens: no process of the service may be left.
add_test(NAME VendorService.stop
    COMMAND "${_vendor_service_checks}" stop ${TARNWICK_TEST_SERVICE_PORT} "${TARNWICK_TEST_SERVICE_DIR}")
set_tests_properties(VendorService.stop PROPERTIES
    FIXTURES_CLEANUP vendor_service TIMEOUT 60 LABELS service)

foreach(_check IN ITEMS catalogue files pictures range counter help bench restart)
    add_test(NAME VendorService.${_check}
        COMMAND "${_vendor_service_checks}" ${_check} ${TARNWICK_TEST_SERVICE_PORT} "${TARNWICK_TEST_SERVICE_DIR}")
    set_tests_properties(VendorService.${_check} PROPERTIES
        FIXTURES_REQUIRED vendor_service TIMEOUT 60 LABELS service)
endforeach()

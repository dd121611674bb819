# The bundled vendor service (nginx on loopback) as a CTest fixture.
#
# Tests that talk to the service require the fixture:
#     set_tests_properties(MyEndToEndTest PROPERTIES FIXTURES_REQUIRED vendor_service)
# and find it through TARNWICK_TEST_SERVICE_URL ("http://127.0.0.1:<port>/"),
# TARNWICK_TEST_SERVICE_PORT and TARNWICK_TEST_SERVICE_DIR (its state folder,
# whose logs/access.log is the download counter), for example as the
# ENVIRONMENT property of such a test.
#
# The port is chosen when the project is configured: the one of the last
# configuration while it is free (or held by this build's own service), else
# a free one (VendorService/free_port.sh). The start checks it again and fails
# with the name and pid of whatever holds it. nginx lives as long as the ctest
# run that started it, however the run ends.

set(TARNWICK_TEST_SERVICE_DIR "${PROJECT_BINARY_DIR}/vendor-service")
set(_vendor_service_script "${PROJECT_SOURCE_DIR}/VendorService/service.sh")
set(_vendor_service_checks "${CMAKE_CURRENT_LIST_DIR}/VendorServiceChecks.sh")

execute_process(
    COMMAND "${PROJECT_SOURCE_DIR}/VendorService/free_port.sh" "${TARNWICK_TEST_SERVICE_PORT}" "${TARNWICK_TEST_SERVICE_DIR}"
    OUTPUT_VARIABLE _vendor_service_port
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _vendor_service_port_result)
if(NOT _vendor_service_port_result EQUAL 0 OR NOT _vendor_service_port MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No free loopback port for the vendor service the tests start")
endif()
set(TARNWICK_TEST_SERVICE_PORT "${_vendor_service_port}" CACHE STRING
    "Loopback port of the vendor service that the tests start (chosen again at configure time when taken)" FORCE)
set(TARNWICK_TEST_SERVICE_URL "http://127.0.0.1:${TARNWICK_TEST_SERVICE_PORT}/")

add_test(NAME VendorService.start
    COMMAND "${_vendor_service_script}" start ${TARNWICK_TEST_SERVICE_PORT} "${TARNWICK_TEST_SERVICE_DIR}")
set_tests_properties(VendorService.start PROPERTIES
    FIXTURES_SETUP vendor_service TIMEOUT 120 LABELS service)

# Stopping is checked as it happens: no process of the service may be left.
add_test(NAME VendorService.stop
    COMMAND "${_vendor_service_checks}" stop ${TARNWICK_TEST_SERVICE_PORT} "${TARNWICK_TEST_SERVICE_DIR}")
set_tests_properties(VendorService.stop PROPERTIES
    FIXTURES_CLEANUP vendor_service TIMEOUT 60 LABELS service)

foreach(_check IN ITEMS catalogue files pictures range counter help bench signed restart)
    add_test(NAME VendorService.${_check}
        COMMAND "${_vendor_service_checks}" ${_check} ${TARNWICK_TEST_SERVICE_PORT} "${TARNWICK_TEST_SERVICE_DIR}")
    set_tests_properties(VendorService.${_check} PROPERTIES
        FIXTURES_REQUIRED vendor_service TIMEOUT 60 LABELS service)
endforeach()

# The service ends with the run that started it, and a start clears what an
# earlier run left behind. The cases share one state folder (the content is
# made once) and take turns; each takes a free port of its own.
foreach(_case IN ITEMS runner-killed supervisor-killed leftover stale-pid-files port-taken)
    add_test(NAME VendorServiceLifetime.${_case}
        COMMAND "${CMAKE_CURRENT_LIST_DIR}/VendorServiceLifetime.sh" ${_case} "${PROJECT_BINARY_DIR}/vendor-service-lifetime")
    set_tests_properties(VendorServiceLifetime.${_case} PROPERTIES
        TIMEOUT 120 LABELS service RESOURCE_LOCK vendor_service_lifetime)
endforeach()

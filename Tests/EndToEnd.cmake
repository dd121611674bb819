# The automatic-install mode against the bundled vendor service.
foreach(_case IN ITEMS
        "scratch|Levelor|Levelor.pkg"
        "resume|Brackenfold|BrackenfoldEcho.pkg"
        "archive|Ember Tones Vol. I|EmberTonesVol1.zip"
        "killed|Halcyon-II 2023 Edition|Halcyon-II_2023_Edition.pkg")
    string(REPLACE "|" ";" _parts "${_case}")
    list(GET _parts 0 _mode)
    list(GET _parts 1 _product)
    list(GET _parts 2 _file)
    add_test(NAME AutoInstall.${_mode}
             COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/e2e/auto_install_test.sh"
                     "$<TARGET_FILE:Tarnwick>" "${TARNWICK_TEST_SERVICE_URL}" "${_product}" "${_file}" "${_mode}")
    set_tests_properties(AutoInstall.${_mode} PROPERTIES
        FIXTURES_REQUIRED vendor_service TIMEOUT 240 LABELS e2e)
endforeach()

# The automatic-install mode ending in failure: status 1 and one line on standard error.
foreach(_case IN ITEMS no-product no-file no-package no-catalogue)
    add_test(NAME AutoInstallFailure.${_case}
             COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/e2e/auto_install_failure_test.sh"
                     "$<TARGET_FILE:Tarnwick>" "${TARNWICK_TEST_SERVICE_URL}" "${TARNWICK_TEST_SERVICE_DIR}" "${_case}")
    set_tests_properties(AutoInstallFailure.${_case} PROPERTIES
        FIXTURES_REQUIRED vendor_service TIMEOUT 180 LABELS e2e)
endforeach()

# Two processes installing the same product at once: one installs it, the other says it is being downloaded.
add_test(NAME AutoInstall.twoProcesses
         COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/e2e/two_processes_test.sh"
                 "$<TARGET_FILE:Tarnwick>" "${TARNWICK_TEST_SERVICE_URL}" "Halcyon-II 2023 Edition" "Halcyon-II_2023_Edition.pkg")
set_tests_properties(AutoInstall.twoProcesses PROPERTIES
    FIXTURES_REQUIRED vendor_service TIMEOUT 240 LABELS e2e)

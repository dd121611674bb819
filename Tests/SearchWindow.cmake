# The main window's controls and search in a real window against the bundled
# vendor service, driven with xdotool.
foreach(_case IN ITEMS tile tilesearch extended extra twice)
    add_test(NAME SearchWindow.${_case}
             COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/e2e/search_window_test.sh"
                     "$<TARGET_FILE:Tarnwick>" "${TARNWICK_TEST_SERVICE_URL}" "${PROJECT_BINARY_DIR}/screenshots" "${_case}")
    set_tests_properties(SearchWindow.${_case} PROPERTIES
        FIXTURES_REQUIRED vendor_service TIMEOUT 180 LABELS e2e)
endforeach()

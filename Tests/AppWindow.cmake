# The real program in a window under Xvfb, driven with xdotool.
add_test(NAME AppWindow.TitleSizeSettingsAndQuit
         COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/e2e/window_test.sh"
                 "$<TARGET_FILE:Tarnwick>" "${PROJECT_BINARY_DIR}/screenshots")
set_tests_properties(AppWindow.TitleSizeSettingsAndQuit PROPERTIES TIMEOUT 180 LABELS e2e)

# Every picture of the public conformance sets through the program's decoders,
# compared by a script with reference decoders (Debian's Pillow and its
# pure-Python PNG reader) and with the GIF suite's expected frames. The
# script runs on the system's Python, which has those packages
# (scripts/install_deps.sh), whatever other Python comes first on the path.
add_executable(decode_pictures "${CMAKE_CURRENT_SOURCE_DIR}/Pictures/decode_pictures.cpp")
target_link_libraries(decode_pictures PRIVATE tarnwick_core)

find_program(TARNWICK_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)

add_test(NAME PictureConformance
    COMMAND "${TARNWICK_SYSTEM_PYTHON}" "${CMAKE_CURRENT_SOURCE_DIR}/Pictures/images_compare.py"
            "$<TARGET_FILE:decode_pictures>" "${TARNWICK_CONFORMANCE_DIR}")
set_tests_properties(PictureConformance PROPERTIES TIMEOUT 600 LABELS unit)

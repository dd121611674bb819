# The gallery program in a real window under Xvfb: each tab shown and
# photographed, and its preview following a changed description file.
add_test(NAME GalleryWindow.TabsAndLivePreview
         COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/e2e/gallery_test.sh"
                 "$<TARGET_FILE:TarnwickGallery>" "${PROJECT_BINARY_DIR}/screenshots")
set_tests_properties(GalleryWindow.TabsAndLivePreview PROPERTIES TIMEOUT 240 LABELS e2e RESOURCE_LOCK desktop)

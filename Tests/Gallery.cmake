# The gallery's tests see its embedded resources; the gallery program itself
# runs in a real window under Xvfb, its preview following a changed file.
if(TARGET GalleryTests)
    target_link_libraries(GalleryTests PRIVATE tarnwick_gallery_resources)
endif()

add_test(NAME GalleryWindow.TabsAndLivePreview
         COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/e2e/gallery_test.sh"
                 "$<TARGET_FILE:TarnwickGallery>" "${CMAKE_BINARY_DIR}/screenshots")
set_tests_properties(GalleryWindow.TabsAndLivePreview PROPERTIES TIMEOUT 240 LABELS e2e)

# Precompiled headers of the framework (and GoogleTest for the tests).
#
#   tarnwick_precompile(<target> <MODEL|GUI> <PROGRAM|TEST>)
#
# MODEL gives the target a header of the four modules that work without a
# window (juce_core, juce_events, juce_data_structures, juce_graphics) and
# nothing else, so that a window header stays out of code that must not use
# one. GUI adds the interface modules. TEST adds GoogleTest to either.
#
# Each of the four kinds is compiled once, by the first target that asks for
# it; every later target of the same kind reuses that header, which is valid
# because all targets of one kind are compiled with the same flags.
#
# The framework's own module sources define settings before they include
# their module headers, so they never take a precompiled header.

option(TARNWICK_PRECOMPILED_HEADERS "Compile the framework and test headers once per kind of target" ON)

set(TARNWICK_PCH_MODEL_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>)
set(TARNWICK_PCH_GUI_HEADERS
    ${TARNWICK_PCH_MODEL_HEADERS}
    <juce_audio_basics/juce_audio_basics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_gui_extra/juce_gui_extra.h>)
set(TARNWICK_PCH_TEST_HEADERS
    <gtest/gtest.h>)

function(tarnwick_precompile target layer kind)
    if(NOT TARNWICK_PRECOMPILED_HEADERS)
        return()
    endif()
    if(NOT layer MATCHES "^(MODEL|GUI)$" OR NOT kind MATCHES "^(PROGRAM|TEST)$")
        message(FATAL_ERROR "tarnwick_precompile(${target} ${layer} ${kind}): "
                            "expected MODEL or GUI, then PROGRAM or TEST")
    endif()

    # The module sources the framework adds to whichever target links it.
    get_target_property(module_dir juce::juce_core INTERFACE_JUCE_MODULE_PATH)
    if(module_dir)
        file(GLOB module_sources "${module_dir}/juce_*/juce_*.cpp" "${module_dir}/juce_*/juce_*.mm")
        get_target_property(target_dir ${target} SOURCE_DIR)
        set_source_files_properties(${module_sources} DIRECTORY "${target_dir}"
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()

    set(owner_property "TARNWICK_PCH_OWNER_${layer}_${kind}")
    get_property(owner GLOBAL PROPERTY ${owner_property})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
        return()
    endif()

    set(headers ${TARNWICK_PCH_${layer}_HEADERS})
    if(kind STREQUAL "TEST")
        list(APPEND headers ${TARNWICK_PCH_TEST_HEADERS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY ${owner_property} ${target})
endfunction()

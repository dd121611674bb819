# The libraries the program's own code calls, found the same way on every
# platform: libpng and libjpeg (the picture decoders and the tiles' PNG copies),
# OpenSSL's libcrypto (SHA-256), expat (every XML document from outside) and
# libcurl (every transfer). Each gives an imported target:
#   PNG::PNG  JPEG::JPEG  OpenSSL::Crypto  EXPAT::EXPAT  CURL::libcurl
#
# Only the hints differ. On macOS the packages come from Homebrew, whose
# prefixes are searched first, and static libraries are taken where the
# package has them (TARNWICK_STATIC_DEPENDENCIES), so that the app bundle needs
# nothing a user must install; libcurl and zlib there are the system's own. A
# library that cannot be found stops the configure step with the name of the
# package that brings it.

if(APPLE)
    set(tarnwick_static_default ON)
else()
    set(tarnwick_static_default OFF)
endif()

option(TARNWICK_STATIC_DEPENDENCIES
    "Link libpng, libjpeg, libcrypto and expat statically where static libraries exist"
    ${tarnwick_static_default})

# Stops the configure step when found is false, naming the package to install.
function(tarnwick_require_dependency found what brew_formula debian_package)
    if(NOT ${found})
        if(APPLE)
            message(FATAL_ERROR "${what} was not found: install it with `brew install ${brew_formula}`.")
        else()
            message(FATAL_ERROR "${what} was not found: install the package ${debian_package} (scripts/install_deps.sh does).")
        endif()
    endif()
endfunction()

if(APPLE)
    # Homebrew keeps several of these apart from its main prefix (keg-only):
    # each package's own prefix is searched, by find_package and by pkg-config.
    find_program(TARNWICK_BREW brew)

    if(TARNWICK_BREW)
        foreach(formula IN ITEMS libpng jpeg-turbo openssl@3 expat)
            execute_process(COMMAND "${TARNWICK_BREW}" --prefix "${formula}"
                OUTPUT_VARIABLE formula_prefix
                OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE brew_status
                ERROR_QUIET)

            if(brew_status EQUAL 0 AND IS_DIRECTORY "${formula_prefix}")
                list(APPEND CMAKE_PREFIX_PATH "${formula_prefix}")

                if(formula STREQUAL "openssl@3" AND NOT OPENSSL_ROOT_DIR AND NOT DEFINED ENV{OPENSSL_ROOT_DIR})
                    set(OPENSSL_ROOT_DIR "${formula_prefix}")
                endif()
            endif()
        endforeach()
    endif()
endif()

# libpng's own dependency is the system's zlib, found first with the usual
# suffixes so that a static libpng can still be linked against it.
find_package(ZLIB)
tarnwick_require_dependency(ZLIB_FOUND "zlib" "zlib" "zlib1g-dev")

# libpng, libjpeg and expat: the static library where there is one, else the
# shared one. The find modules keep what they found in the cache; a search
# that found nothing is searched again, so the second pass below only runs for
# what the first one could not find.
if(TARNWICK_STATIC_DEPENDENCIES)
    set(tarnwick_saved_suffixes ${CMAKE_FIND_LIBRARY_SUFFIXES})
    set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
    find_package(PNG QUIET)
    find_package(JPEG QUIET)
    find_package(EXPAT QUIET)
    set(CMAKE_FIND_LIBRARY_SUFFIXES ${tarnwick_saved_suffixes})
    set(OPENSSL_USE_STATIC_LIBS TRUE)
endif()

if(NOT PNG_FOUND)
    find_package(PNG)
endif()

if(NOT JPEG_FOUND)
    find_package(JPEG)
endif()

if(NOT EXPAT_FOUND)
    find_package(EXPAT)
endif()

tarnwick_require_dependency(PNG_FOUND "libpng" "libpng" "libpng-dev")
tarnwick_require_dependency(JPEG_FOUND "libjpeg" "jpeg-turbo" "libjpeg-dev")
tarnwick_require_dependency(EXPAT_FOUND "expat" "expat" "libexpat1-dev")

# OpenSSL's find module takes the static libcrypto only when asked, and
# reports nothing found when it has none: then the shared one is taken.
find_package(OpenSSL QUIET COMPONENTS Crypto)

if(NOT OpenSSL_Crypto_FOUND AND OPENSSL_USE_STATIC_LIBS)
    set(OPENSSL_USE_STATIC_LIBS FALSE)
    unset(OPENSSL_CRYPTO_LIBRARY CACHE)
    find_package(OpenSSL QUIET COMPONENTS Crypto)
endif()

tarnwick_require_dependency(OpenSSL_Crypto_FOUND "OpenSSL's libcrypto" "openssl@3" "libssl-dev")

# With static libraries asked for, each one that could only be found shared is
# named: the program then needs it where it runs.
if(TARNWICK_STATIC_DEPENDENCIES)
    foreach(library IN ITEMS PNG_LIBRARY_RELEASE JPEG_LIBRARY_RELEASE EXPAT_LIBRARY OPENSSL_CRYPTO_LIBRARY)
        if(${library} AND NOT ${library} MATCHES "\\.a$")
            message(WARNING "No static library found, linking ${${library}}: the program needs it installed where it runs.")
        endif()
    endforeach()
endif()

# The system's libcurl: part of macOS (in its SDK), a package elsewhere. On
# macOS a CMake package of another curl (a package manager's) is not looked for.
if(APPLE)
    set(CURL_NO_CURL_CMAKE ON)
endif()

find_package(CURL)
tarnwick_require_dependency(CURL_FOUND "libcurl" "curl" "libcurl4-openssl-dev")

set(TARNWICK_DEPENDENCY_TARGETS PNG::PNG JPEG::JPEG OpenSSL::Crypto EXPAT::EXPAT CURL::libcurl)

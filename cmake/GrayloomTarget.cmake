# Warnings are errors in the project's own code; Qt and GoogleTest come in as system headers.
function(grayloom_warnings target)
    # GCC's maybe-uninitialized guesses wrong on std::optional once the optimiser inlines it.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror
                                             -Wno-maybe-uninitialized)
endfunction()

# One library per folder: grayloom_library(<name> SOURCES ... LINKS ...)
function(grayloom_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/..")
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    grayloom_warnings(${name})
endfunction()

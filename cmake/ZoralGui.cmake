# The GUI's libraries: one static library per folder of gui/, declared alike.

# zoral_gui_library(<target> SOURCES file ... [LINKS item ...] [QWT] [QWT_SOURCES ALL | file ...])
# A GUI library: its sources with Qt's moc, uic and rcc run on them, its folder exported to whatever
# links it (the GUI's headers are included by their bare name), and its links, all public.
#   QWT          the library uses Qwt 6.1 itself: Qwt's headers and library join its links.
#   QWT_SOURCES  the files that include Qwt's headers, directly or through the plot windows' headers,
#                or ALL for the whole library. Qwt 6.1.4's qwt_series_store.h names a destructor with
#                a template-id, which g++ refuses in C++20, so these files are compiled as C++17.
# Sources a library adds later with target_sources() may be named in QWT_SOURCES too.
function(zoral_gui_library name)
    cmake_parse_arguments(G "QWT" "" "SOURCES;LINKS;QWT_SOURCES" ${ARGN})
    if(G_UNPARSED_ARGUMENTS OR NOT G_SOURCES)
        message(FATAL_ERROR "zoral_gui_library(${name}): SOURCES are needed; not understood: ${G_UNPARSED_ARGUMENTS}")
    endif()
    add_library(${name} STATIC ${G_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${G_LINKS})
    if(G_QWT)
        zoral_find_qwt()
        target_include_directories(${name} SYSTEM PUBLIC ${QWT_INCLUDE_DIR})
        target_link_libraries(${name} PUBLIC ${QWT_LIBRARY})
    endif()
    if(G_QWT_SOURCES STREQUAL "ALL")
        zoral_compile_as_cxx17(TARGET ${name})
    elseif(G_QWT_SOURCES)
        zoral_compile_as_cxx17(${G_QWT_SOURCES})
    endif()
endfunction()

# Finds Qwt 6.1 for Qt 5 once: QWT_INCLUDE_DIR and QWT_LIBRARY, both cached.
macro(zoral_find_qwt)
    find_path(QWT_INCLUDE_DIR qwt_plot.h PATH_SUFFIXES qwt REQUIRED)
    find_library(QWT_LIBRARY NAMES qwt-qt5 REQUIRED)
endmacro()

# zoral_compile_as_cxx17(file ... | TARGET target): the files of the current folder, or every file of
# a target (a test program over the plot windows, say), that include Qwt's headers, which do not
# compile as C++20 (see zoral_gui_library), are compiled as C++17.
function(zoral_compile_as_cxx17)
    cmake_parse_arguments(C "" "TARGET" "" ${ARGN})
    if(C_TARGET)
        set_target_properties(${C_TARGET} PROPERTIES CXX_STANDARD 17)
    endif()
    if(C_UNPARSED_ARGUMENTS)
        set_source_files_properties(${C_UNPARSED_ARGUMENTS} PROPERTIES COMPILE_OPTIONS "-std=gnu++17")
    endif()
endfunction()

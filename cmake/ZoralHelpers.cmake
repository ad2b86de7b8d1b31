# Small helpers shared by every directory of the build.

# Adds each listed directory. A listed directory without a CMakeLists.txt is a mistake in the list
# (a misspelt or removed directory), not an optional part: configuring stops and names it.
function(zoral_add_subdirectories)
    foreach(dir IN LISTS ARGN)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            file(RELATIVE_PATH at ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
            message(FATAL_ERROR "A listed directory does not exist:\n  ${at} lists ${dir}, which has no CMakeLists.txt\n")
        endif()
        add_subdirectory(${dir})
    endforeach()
endfunction()

# Adds every immediate subdirectory that has a CMakeLists.txt, in name order, but those after EXCLUDE.
function(zoral_add_all_subdirectories)
    cmake_parse_arguments(A "" "" "EXCLUDE" ${ARGN})
    file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(NOT child IN_LIST A_EXCLUDE AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# zoral_add_gtest(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...])
# One GoogleTest program, registered test by test with CTest.
function(zoral_add_gtest)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    find_package(GTest REQUIRED)
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${T_NAME} PRIVATE
        ZORAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZORAL_BIN_DIR="${ZORAL_BIN_DIR}")
    include(GoogleTest)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()

# zoral_add_fuzzer(NAME name SOURCES a.cpp ... LIBS lib ... [SECONDS n] [CORPUS dir])
# A libFuzzer target plus a CTest smoke run of bounded length.
function(zoral_add_fuzzer)
    cmake_parse_arguments(F "" "NAME;SECONDS;CORPUS" "SOURCES;LIBS" ${ARGN})
    if(NOT F_SECONDS)
        set(F_SECONDS 30)
    endif()
    add_executable(${F_NAME} ${F_SOURCES})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_corpus)
    set(seed_args)
    if(F_CORPUS)
        set(seed_args ${F_CORPUS})
    endif()
    add_test(NAME ${F_NAME}_smoke
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
                $<TARGET_FILE:${F_NAME}> -max_total_time=${F_SECONDS} -rss_limit_mb=2048 -timeout=10 ${work} ${seed_args})
    # The long runs start first, so that the tests built in the same tree fill the other cores.
    set_tests_properties(${F_NAME}_smoke PROPERTIES COST ${F_SECONDS})
    file(MAKE_DIRECTORY ${work})
endfunction()

# zoral_idl_fragment(ORDER file): a class family's part of the class-definition file. The fragments
# are joined in ORDER (then path) into bin/zoral.idl, so each family keeps its classes beside its module.
# The fragment's manual text, the file of the same name ending in .manual beside it, goes to the
# manual build, which fails for a class or function that has no text there.
function(zoral_idl_fragment order file)
    get_filename_component(abs ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY ZORAL_IDL_FRAGMENTS "${order}|${abs}")
    string(REGEX REPLACE "\\.idl$" ".manual" text ${abs})
    set_property(GLOBAL APPEND PROPERTY ZORAL_MANUAL_TEXTS ${text})
endfunction()

# Writes the rule that joins the registered fragments into bin/zoral.idl (called once, at the end).
function(zoral_write_idl_rule)
    get_property(entries GLOBAL PROPERTY ZORAL_IDL_FRAGMENTS)
    list(SORT entries COMPARE NATURAL)
    set(files)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^[^|]*\\|" "" path "${entry}")
        list(APPEND files ${path})
    endforeach()
    set(out ${ZORAL_BIN_DIR}/zoral.idl)
    if(files)
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORAL_BIN_DIR}
            COMMAND ${CMAKE_COMMAND} -E cat ${files} > ${out}
            DEPENDS ${files}
            COMMENT "Joining the class-definition fragments into zoral.idl")
    else()
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORAL_BIN_DIR}
            COMMAND ${CMAKE_COMMAND} -E touch ${out})
    endif()
    add_custom_target(zoral_idl ALL DEPENDS ${out})
endfunction()

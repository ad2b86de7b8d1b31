# Small helpers shared by every directory of the build.

# Adds each listed directory that has a CMakeLists.txt, so a layer joins the build by existing.
function(zoral_add_subdirectories)
    foreach(dir IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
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
    file(MAKE_DIRECTORY ${work})
endfunction()

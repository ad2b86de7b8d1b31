# Helpers for registering tests beyond the GoogleTest programs of zoral_add_gtest.

# zoral_add_xvfb_test(<name> COMMAND <program> [arg ...] [ENVIRONMENT VAR=value ...] [LABELS l ...]
#                     [TIMEOUT seconds] [SCREEN WIDTHxHEIGHT])
# A test on a real X server: the command runs under xvfb-run on a screen of its own, large enough
# for the main window (1280x1024, or the SCREEN given). Where xvfb-run is missing (or the build leaves it out on purpose) the test
# is not registered; the offscreen tests of the same program still run.
function(zoral_add_xvfb_test name)
    cmake_parse_arguments(X "" "TIMEOUT;SCREEN" "COMMAND;ENVIRONMENT;LABELS" ${ARGN})
    if(NOT X_SCREEN)
        set(X_SCREEN 1280x1024)
    endif()
    if(NOT X_COMMAND)
        message(FATAL_ERROR "zoral_add_xvfb_test(${name}): COMMAND is missing")
    endif()
    find_program(XVFB_RUN xvfb-run)
    if(NOT XVFB_RUN)
        return()
    endif()
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 ${X_SCREEN}x24" ${X_COMMAND})
    # One property at a time: a list value (the environment, the labels) must stay one argument.
    if(X_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${X_TIMEOUT})
    endif()
    if(X_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${X_ENVIRONMENT}")
    endif()
    if(X_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${X_LABELS}")
    endif()
endfunction()

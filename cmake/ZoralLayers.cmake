# The layers of zoral-analysis and of the GUI, lowest first, and the check that nothing reaches
# upward. A directory's layer is the longest prefix below that matches it; a file or library may
# include or link only what lies in its own layer or a lower one. Class families are layers of their
# own, in the order a family may use another; the GUI's libraries lie above the analysis program's
# lower layers, whose libraries they link (docs/DEVELOPING.md explains each).
set(ZORAL_LAYERS
    "lib/edi=1"
    "lib/cadexport=1"
    "src/Modules/base=10"
    "src/Modules/util=20"
    "src/Modules/optim=30"
    "src/Modules/framework=40"
    "src/Modules/edi_exchange=50"
    "src/Modules/class/skeleton=60"
    "src/Modules/class/foreign=61"
    "src/Modules/class/function=61"
    "src/Modules/class/coor_sys=62"
    "src/Modules/class/wavelength=62"
    "src/Modules/class/horn_profile=63"
    "src/Modules/class/horn_section=64"
    "src/Modules/class/source=65"
    "src/Modules/class/field_storage=66"
    "src/Modules/class/optimisation=67"
    "src/Modules/class/plot=68"
    "src/Modules/class/registry=80"
    "src/Modules/main=90"
    "gui/values=100"
    "gui/link=110"
    "gui/mirrors=120"
    "gui/geometry=130"
    "gui/widgets=140"
    "gui/views=150"
    "gui/editing=160"
    "gui/plot=170"
    "gui/analysis=180"
    "gui/wizard=190"
    "gui/optimisation=200"
    "gui/app=210"
)
# The trees whose files are checked: the analysis program's includes name a path from src/Modules,
# the GUI's a bare file name.
set(ZORAL_CHECKED_TREES src/Modules gui)

# zoral_layer_of(<path relative to the source tree> <out>): the layer's rank, or "" outside every layer.
function(zoral_layer_of path out)
    set(best_len 0)
    set(best "")
    foreach(entry IN LISTS ZORAL_LAYERS)
        string(REGEX MATCH "^([^=]+)=([0-9]+)$" _ "${entry}")
        set(prefix "${CMAKE_MATCH_1}")
        set(rank "${CMAKE_MATCH_2}")
        string(LENGTH "${prefix}" len)
        if(len GREATER best_len AND (path STREQUAL prefix OR path MATCHES "^${prefix}/"))
            set(best_len ${len})
            set(best ${rank})
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Every target defined in dir and below it.
function(zoral_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        zoral_collect_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every layer outside src/Modules exports its own folder, so its headers are included by bare name:
# zoral_index_headers(<root>) sets zoral_header_<name> to the folder of each such header and appends
# to <out> a line for a name two folders share, whose bare include would depend on the search order.
function(zoral_index_headers root out)
    set(problems "${${out}}")
    foreach(entry IN LISTS ZORAL_LAYERS)
        string(REGEX MATCH "^([^=]+)=" _ "${entry}")
        set(folder "${CMAKE_MATCH_1}")
        if(folder MATCHES "^src/Modules")
            continue()
        endif()
        file(GLOB headers RELATIVE ${root}/${folder} ${root}/${folder}/*.h)
        foreach(h IN LISTS headers)
            if(DEFINED zoral_header_${h})
                string(APPEND problems
                    "  \"${h}\" is in both ${zoral_header_${h}} and ${folder}: a bare include of it is ambiguous\n")
            endif()
            set(zoral_header_${h} ${folder})
            set(zoral_header_${h} ${folder} PARENT_SCOPE)
        endforeach()
    endforeach()
    set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# Appends to <out> a line for every source file of the checked trees that includes a header of a
# higher layer. An include is resolved as the compiler does: the including file's own folder first,
# then the analysis program's path from src/Modules, then the folders that export bare names.
function(zoral_check_includes root out)
    set(problems "${${out}}")
    zoral_index_headers(${root} problems)
    set(globs "")
    foreach(tree IN LISTS ZORAL_CHECKED_TREES)
        list(APPEND globs ${root}/${tree}/*.h ${root}/${tree}/*.cpp)
    endforeach()
    file(GLOB_RECURSE sources RELATIVE ${root} ${globs})
    foreach(src IN LISTS sources)
        zoral_layer_of(${src} own)
        if(own STREQUAL "")
            continue()
        endif()
        get_filename_component(src_dir ${src} DIRECTORY)
        file(STRINGS ${root}/${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
            set(inc "${CMAKE_MATCH_1}")
            set(where "")
            set(beside "${src_dir}/${inc}")
            cmake_path(NORMAL_PATH beside)
            if(EXISTS ${root}/${beside})
                zoral_layer_of("${beside}" target)
            else()
                zoral_layer_of("src/Modules/${inc}" target)
            endif()
            if(target STREQUAL "" AND DEFINED zoral_header_${inc})
                set(where " (${zoral_header_${inc}})")
                zoral_layer_of("${zoral_header_${inc}}" target)
            endif()
            if(NOT target STREQUAL "" AND target GREATER own)
                string(APPEND problems "  ${src} includes \"${inc}\" from a higher layer${where}\n")
            endif()
        endforeach()
    endforeach()
    set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# Refuses to configure when a source file of a layer includes a header of a higher layer, when a
# library links a library of a higher layer, or when libraries link each other in a cycle.
function(zoral_check_layers)
    set(problems "")
    zoral_check_includes(${CMAKE_SOURCE_DIR} problems)

    # Links: between our own libraries only downward, and without cycles.
    zoral_collect_targets(${CMAKE_SOURCE_DIR} all)
    set(ours "")
    foreach(t IN LISTS all)
        get_target_property(type ${t} TYPE)
        get_target_property(dir ${t} SOURCE_DIR)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
        zoral_layer_of("${rel}" rank)
        if(type STREQUAL "STATIC_LIBRARY" AND NOT rank STREQUAL "")
            list(APPEND ours ${t})
            set(rank_${t} ${rank})
            set(dir_${t} ${dir})
        endif()
    endforeach()
    foreach(t IN LISTS ours)
        get_target_property(links ${t} LINK_LIBRARIES)
        set(edges_${t} "")
        foreach(l IN LISTS links)
            if(l IN_LIST ours)
                list(APPEND edges_${t} ${l})
                if(rank_${l} GREATER rank_${t})
                    file(RELATIVE_PATH at ${CMAKE_SOURCE_DIR} ${dir_${t}}/CMakeLists.txt)
                    string(APPEND problems "  library ${t} links ${l} of a higher layer (${at})\n")
                endif()
            endif()
        endforeach()
    endforeach()
    # Peel off libraries that link nothing left; whatever cannot be peeled lies on a cycle.
    set(left ${ours})
    set(progress TRUE)
    while(progress)
        set(progress FALSE)
        foreach(t IN LISTS left)
            set(blocked FALSE)
            foreach(l IN LISTS edges_${t})
                if(l IN_LIST left AND NOT l STREQUAL t)
                    set(blocked TRUE)
                    break()
                endif()
            endforeach()
            if(NOT blocked)
                list(REMOVE_ITEM left ${t})
                set(progress TRUE)
            endif()
        endforeach()
    endwhile()
    if(left)
        string(APPEND problems "  libraries linking each other in a cycle: ${left}\n")
    endif()
    if(NOT problems STREQUAL "")
        message(FATAL_ERROR "Layer check failed (see docs/DEVELOPING.md):\n${problems}")
    endif()
endfunction()

# Script mode: cmake -DROOT=<source tree> -P ZoralLayers.cmake checks that tree's includes.
if(CMAKE_SCRIPT_MODE_FILE AND ROOT)
    set(problems "")
    zoral_check_includes(${ROOT} problems)
    if(NOT problems STREQUAL "")
        message(FATAL_ERROR "Layer check failed:\n${problems}")
    endif()
    message(STATUS "Layer check passed: ${ROOT}")
endif()

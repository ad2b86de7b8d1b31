# Typesets the manual (its chapter files through soelim, tables through tbl) and writes its index
# file beside it.
#   cmake -DGROFF=... -DSOURCE=manual.ms -DINCLUDE=dir -DGENERATED=dir -DPDF=out.pdf -DIDX=out.idx
#         -P build_manual.cmake
# INCLUDE holds the hand-written chapters, GENERATED the class and function sections.
# groff writes the PDF (outline and links from pdf.tmac) to standard output and the index
# entries to standard error; the entries become the raw index, with "_" written "\_" as an
# index processor expects, and anything else on standard error is passed on as a warning.
execute_process(
    COMMAND ${GROFF} -s -t -ms -Tpdf -dpaper=a4 -P-pa4 -I${GENERATED} -I${INCLUDE} ${SOURCE}
    OUTPUT_FILE ${PDF}.part
    ERROR_VARIABLE diagnostics
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${PDF}.part)
    message(FATAL_ERROR "groff failed on ${SOURCE} (${status}):\n${diagnostics}")
endif()

string(REPLACE "\n" ";" lines "${diagnostics}")
set(index "")
set(other "")
foreach(line IN LISTS lines)
    if(line MATCHES "^\\\\indexentry{")
        string(REPLACE "_" "\\_" line "${line}")
        string(APPEND index "${line}\n")
    elseif(NOT line STREQUAL "")
        string(APPEND other "${line}\n")
    endif()
endforeach()
if(NOT other STREQUAL "")
    message(WARNING "groff on ${SOURCE}:\n${other}")
endif()
file(WRITE ${IDX} "${index}")
file(RENAME ${PDF}.part ${PDF})

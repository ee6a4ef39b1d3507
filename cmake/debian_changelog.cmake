# usage: cmake -DMARKDOWN=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=name
#              -DMAINTAINER="Name <address>" -P debian_changelog.cmake
# The project's changelog (Keep a Changelog's Markdown) in the format of a
# Debian changelog, newest version first: one entry per released version,
# "## [X.Y.Z] - YYYY-MM-DD"; its "### Kind" headings as lines of their own,
# its items as "  * ", their wrapped lines indented to match. What is not
# released yet ("## [Unreleased]") is left out.
file(STRINGS ${MARKDOWN} lines ENCODING UTF-8)
set(out "")
set(version "")
set(day "")

# The trailer line of the entry being written, if any.
function(close_entry)
  if(version)
    execute_process(COMMAND date -u -R -d "${day} 00:00:00 UTC"
                    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    set(out "${out}\n -- ${MAINTAINER}  ${stamp}\n" PARENT_SCOPE)
  endif()
endfunction()

set(skipping TRUE)
foreach(line IN LISTS lines)
  if(line MATCHES "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - ([0-9]+-[0-9]+-[0-9]+)$")
    close_entry()
    if(version)
      set(out "${out}\n")
    endif()
    set(version ${CMAKE_MATCH_1})
    set(day ${CMAKE_MATCH_2})
    set(out "${out}${PACKAGE} (${version}) unstable; urgency=medium\n")
    set(skipping FALSE)
  elseif(line MATCHES "^## ")
    close_entry()
    set(version "")
    set(skipping TRUE)
  elseif(skipping)
  elseif(line MATCHES "^### (.*)$")
    set(out "${out}\n  ${CMAKE_MATCH_1}:\n")
  elseif(line MATCHES "^- (.*)$")
    set(out "${out}  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    set(out "${out}    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
file(WRITE ${OUTPUT} "${out}")

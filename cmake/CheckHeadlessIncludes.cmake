# Fails when a source of a headless library includes a Qt Widgets header or a
# header of the interface folders, however the include is spelt: <QWidget>,
# <QtWidgets/QWidget>, <QtWidgets>, "qwidget.h", <QtWidgets/qwidget.h>, with
# any letter case or spacing. Run by the build (cmake -P) before the library
# compiles:
#   -DLIBRARY=name -DSOURCES_FILE=list -DWIDGETS_HEADERS_FILE=list -DSTAMP=file
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${SOURCES_FILE}" sources)
file(STRINGS "${WIDGETS_HEADERS_FILE}" widget_headers)

# Folders of src/ that hold interface code.
set(interface_prefixes
  "engine/widgets/" "utils/controls/" "shell/" "lanes/" "library/" "preview/" "panels/")

set(failures "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"][ \t]*([^>\" \t]+)[ \t]*[>\"]")
      continue()
    endif()
    string(TOLOWER "${CMAKE_MATCH_1}" path)
    string(REGEX REPLACE "^\\./" "" path "${path}")
    get_filename_component(name "${path}" NAME)
    set(bad FALSE)
    if(path MATCHES "^qtwidgets(/|$)" OR path MATCHES "^qtsvgwidgets(/|$)")
      set(bad TRUE)
    elseif(NOT path MATCHES "/" AND name IN_LIST widget_headers)
      set(bad TRUE)
    else()
      foreach(prefix IN LISTS interface_prefixes)
        string(FIND "${path}" "${prefix}" at)
        if(at EQUAL 0)
          set(bad TRUE)
        endif()
      endforeach()
      # Timeline/ is interface code except its headless Project/ folder.
      if(path MATCHES "^timeline/" AND NOT path MATCHES "^timeline/project/")
        set(bad TRUE)
      endif()
    endif()
    if(bad)
      string(APPEND failures "  ${source}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${LIBRARY} must not use Qt Widgets or the interface folders:\n${failures}")
endif()
file(WRITE "${STAMP}" "")

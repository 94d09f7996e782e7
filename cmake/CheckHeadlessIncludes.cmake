# Fails when a source of a headless library includes a Qt Widgets header or a
# header of src/ outside the headless folders (Platform, Utils, Engine, Model,
# Project), however the include is spelt: <QWidget>,
# <QtWidgets/QWidget>, <QtWidgets>, "qwidget.h", <QtWidgets/qwidget.h>, with
# any letter case or spacing. An include is resolved as the compiler does:
# a quoted one against the including file's folder first, then against src/,
# an angled one against src/, with ".." folded, so "Controls/X.h" from a file
# of Utils/ and "../Widgets/X.h" are both seen as what they are. Run by
# the build (cmake -P) before the library compiles:
#   -DLIBRARY=name -DSOURCES_FILE=list -DWIDGETS_HEADERS_FILE=list
#   -DSOURCE_ROOT=src folder -DSTAMP=file
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${SOURCES_FILE}" sources)
file(STRINGS "${WIDGETS_HEADERS_FILE}" widget_headers)

# The folders of src/ that hold the headless libraries; every other folder
# of src/ holds interface code.
set(headless_folders "platform" "utils" "engine" "model" "project")
file(GLOB src_entries RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/*")
set(interface_folders "")
foreach(entry IN LISTS src_entries)
  if(IS_DIRECTORY "${SOURCE_ROOT}/${entry}")
    string(TOLOWER "${entry}" entry)
    if(NOT entry IN_LIST headless_folders)
      list(APPEND interface_folders "${entry}")
    endif()
  endif()
endforeach()

# Where an include lands inside src/, as paths relative to src/: the
# candidate the compiler takes (the first that exists) or, when none exists
# yet, every candidate inside src/; empty for a header from outside src/ (Qt,
# the system).
function(resolve_in_source out source include quoted)
  set(candidates "")
  if(quoted)
    get_filename_component(folder "${source}" DIRECTORY)
    list(APPEND candidates "${folder}/${include}")
  endif()
  list(APPEND candidates "${SOURCE_ROOT}/${include}")
  set(inside_src "")
  foreach(candidate IN LISTS candidates)
    cmake_path(SET candidate NORMALIZE "${candidate}")
    cmake_path(IS_PREFIX SOURCE_ROOT "${candidate}" NORMALIZE inside)
    if(NOT inside)
      continue()
    endif()
    file(RELATIVE_PATH relative "${SOURCE_ROOT}" "${candidate}")
    if(EXISTS "${candidate}")
      set(${out} "${relative}" PARENT_SCOPE)
      return()
    endif()
    list(APPEND inside_src "${relative}")
  endforeach()
  set(${out} "${inside_src}" PARENT_SCOPE)
endfunction()

cmake_path(SET SOURCE_ROOT NORMALIZE "${SOURCE_ROOT}/")
string(REGEX REPLACE "/$" "" SOURCE_ROOT "${SOURCE_ROOT}")

set(failures "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])[ \t]*([^>\" \t]+)[ \t]*[>\"]")
      continue()
    endif()
    set(quoted FALSE)
    if(CMAKE_MATCH_1 STREQUAL "\"")
      set(quoted TRUE)
    endif()
    set(written "${CMAKE_MATCH_2}")
    string(TOLOWER "${written}" path)
    get_filename_component(name "${path}" NAME)
    resolve_in_source(resolved "${source}" "${written}" ${quoted})
    string(TOLOWER "${resolved}" resolved)
    set(bad FALSE)
    if(path MATCHES "^qtwidgets(/|$)" OR path MATCHES "^qtsvgwidgets(/|$)")
      set(bad TRUE)
    elseif(NOT path MATCHES "/" AND name IN_LIST widget_headers)
      set(bad TRUE)
    else()
      foreach(target IN LISTS resolved)
        string(REGEX MATCH "^[^/]+/" folder "${target}")
        string(REGEX REPLACE "/$" "" folder "${folder}")
        if(folder AND folder IN_LIST interface_folders)
          set(bad TRUE)
        endif()
      endforeach()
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

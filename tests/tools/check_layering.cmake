cmake_minimum_required(VERSION 3.25)
# Fails when a source includes a header of a layer above its own or of a sibling layer. The layers, from
# the ground up: base <- io <- workbook <- xlsx | xls | calc <- facade <- grid, settings <- report <- export
# <- cli | app. A folder may include its own headers and those of the folders listed for it.
# Engine folders (base to facade) never include Qt. Program policy (program) sits beside the layers:
# only the two programs include it.
# Tests: tests/<folder> follows the row of src/<folder>, except that the tests of an engine folder may
# drive it through any engine folder (the facade most of all); every test folder may use the test kit
# in tests/support.
set(engine base io workbook xlsx xls calc facade)
set(allowed_base base)
set(allowed_io base io)
set(allowed_workbook base io workbook)
set(allowed_xlsx base io workbook xlsx)
set(allowed_xls base io workbook xls)
set(allowed_calc base io workbook calc)
set(allowed_facade base io workbook xlsx xls calc facade)
set(allowed_grid ${engine} grid)
set(allowed_settings ${engine} settings)
set(allowed_report ${engine} grid settings report)
set(allowed_export ${engine} grid settings report export)
set(allowed_cli ${engine} grid settings report export program cli)
set(allowed_app ${engine} grid settings report export program app)
set(allowed_program program)

set(folders base io workbook xlsx xls calc facade program grid settings report export cli app)
foreach(folder ${folders})
  if(folder IN_LIST engine)
    set(tests_allowed_${folder} ${engine} support)
  else()
    set(tests_allowed_${folder} ${allowed_${folder}} support)
  endif()
endforeach()

set(bad "")
# Checks the includes of every file under root/folder against the list named allowedList.
function(check_includes root folder allowedList)
  file(GLOB_RECURSE files ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_0-9]+)/")
        list(FIND ${allowedList} "${CMAKE_MATCH_1}" at)
        if(at EQUAL -1)
          string(JOIN ", " may ${${allowedList}})
          list(APPEND bad "${f}: ${line} (${folder} may include ${may})")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]|Qt)" AND folder IN_LIST engine)
        list(APPEND bad "${f}: ${line} (the engine and its tests do not use Qt)")
      endif()
    endforeach()
  endforeach()
  set(bad "${bad}" PARENT_SCOPE)
endfunction()

foreach(folder ${folders})
  check_includes(${SOURCE_DIR}/src ${folder} allowed_${folder})
  check_includes(${SOURCE_DIR}/tests ${folder} tests_allowed_${folder})
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "Includes that point up or sideways:\n${bad}")
endif()

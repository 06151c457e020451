# Puts beside the installed Tovinex.exe the DLLs that it and its plugins
# import, as objdump reads them, from the folders the build took them from.
# A DLL in none of those folders must be the system's own: an API set, or
# one that MinGW links through an import library.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# Windows names are matched without regard to case, and CMake looks for them
# in lower case up to 3.30 and as the importer names them from 3.31: the
# folders are seen through links named both ways.
file(REMOVE_RECURSE ${lookup})
file(MAKE_DIRECTORY ${lookup})
foreach(dir IN LISTS dll_dirs)
  file(GLOB files ${dir}/*.dll ${dir}/*.a)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    string(TOLOWER ${name} lower)
    foreach(link IN ITEMS ${name} ${lower})
      if(NOT EXISTS ${lookup}/${link})
        file(CREATE_LINK ${file} ${lookup}/${link} SYMBOLIC)
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB plugins ${root}/platforms/*.dll ${root}/styles/*.dll)
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${root}/Tovinex.exe
  MODULES ${plugins}
  DIRECTORIES ${lookup}
  RESOLVED_DEPENDENCIES_VAR found
  UNRESOLVED_DEPENDENCIES_VAR system)
foreach(dll IN LISTS system)
  string(TOLOWER ${dll} name)
  string(REGEX REPLACE "\\.dll$" ".a" import_library lib${name})
  if(NOT name MATCHES "^(api|ext)-ms-" AND NOT EXISTS ${lookup}/${import_library})
    message(FATAL_ERROR "${dll}, which Tovinex imports, is in none of ${dll_dirs}")
  endif()
endforeach()

set(installed ${plugins})
foreach(link IN LISTS found)
  file(REAL_PATH ${link} dll)
  get_filename_component(name ${dll} NAME)
  message(STATUS "Installing: ${root}/${name}")
  file(COPY ${dll} DESTINATION ${root})
  list(APPEND installed ${root}/${name})
endforeach()
if(CMAKE_INSTALL_DO_STRIP)
  foreach(dll IN LISTS installed)
    execute_process(COMMAND ${strip} ${dll} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()

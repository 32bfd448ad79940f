# Only the platform layer's backends may include OS or third-party headers: the system's
# folders reach the OS through platform/include alone, so that they build for every backend.
# Run as `cmake -DSOURCE_DIR=... -P LayerBoundary.cmake`; fails with the offending lines.
set(system_folders app mcu ui headunit firmware driver statusdlg)
set(os_headers
  "windows\\.h" "winbase\\.h" "winuser\\.h" "wingdi\\.h" "winreg\\.h" "wincodec\\.h" "objbase\\.h"
  "unistd\\.h" "fcntl\\.h" "termios\\.h" "poll\\.h" "signal\\.h" "dirent\\.h" "pthread\\.h"
  "spawn\\.h" "sys/[a-z_]+\\.h" "SDL[0-9]*\\.h" "SDL2/" "ft2build\\.h" "fontconfig/" "png\\.h"
  "jpeglib\\.h")
list(JOIN os_headers "|" pattern)
set(found "")
foreach(folder IN LISTS system_folders)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${pattern})")
    foreach(line IN LISTS lines)
      string(APPEND found "\n  ${source}: ${line}")
    endforeach()
    file(STRINGS "${source}" ifdefs REGEX "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|__MINGW|_MSC_VER|TRIP_WIN32)")
    foreach(line IN LISTS ifdefs)
      string(APPEND found "\n  ${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "OS headers or backend conditions outside platform/:${found}")
endif()

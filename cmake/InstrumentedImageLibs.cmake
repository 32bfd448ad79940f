# The fuzz build's image libraries compiled from Debian's own sources with the fuzz preset's
# instrumentation, so that libFuzzer sees coverage inside libpng, libdeflate and giflib and
# the sanitizers check them too. The sources are those scripts/mingw-deps.sh fetches
# (`scripts/mingw-deps.sh --sources`). Sets TRIP_INSTRUMENTED_IMAGE_LIBS to the targets made,
# or leaves it empty when the sources are not there (the system's libraries are used then).
#   trip_instrumented_image_libs(SOURCES_DIR)
function(trip_instrumented_image_libs dir)
  set(TRIP_INSTRUMENTED_IMAGE_LIBS "" PARENT_SCOPE)
  # The newest unpacked version of each package.
  foreach(package libdeflate libpng1.6 giflib)
    file(GLOB found LIST_DIRECTORIES true "${dir}/${package}-[0-9]*")
    if(NOT found)
      message(STATUS "Fuzz: no sources of ${package} in ${dir}; the system's libraries are used")
      return()
    endif()
    list(SORT found COMPARE NATURAL)
    list(GET found -1 src_${package})
  endforeach()

  set(deflate ${src_libdeflate})
  file(GLOB deflate_sources ${deflate}/lib/*.c ${deflate}/lib/x86/*.c ${deflate}/lib/arm/*.c)
  add_library(trip_fuzz_deflate STATIC ${deflate_sources})
  target_include_directories(trip_fuzz_deflate PUBLIC ${deflate} PRIVATE ${deflate}/lib)

  set(png ${src_libpng1.6})
  set(png_generated ${CMAKE_CURRENT_BINARY_DIR}/fuzz-libpng)
  configure_file(${png}/scripts/pnglibconf.h.prebuilt ${png_generated}/pnglibconf.h COPYONLY)
  set(png_sources png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset
                  pngtrans pngwio pngwrite pngwtran pngwutil)
  list(TRANSFORM png_sources PREPEND ${png}/)
  list(TRANSFORM png_sources APPEND .c)
  add_library(trip_fuzz_png STATIC ${png_sources})
  target_include_directories(trip_fuzz_png PUBLIC ${png} ${png_generated})
  target_link_libraries(trip_fuzz_png PUBLIC ZLIB::ZLIB m)

  set(gif ${src_giflib})
  set(gif_sources dgif_lib egif_lib gifalloc gif_err gif_hash openbsd-reallocarray)
  list(TRANSFORM gif_sources PREPEND ${gif}/)
  list(TRANSFORM gif_sources APPEND .c)
  add_library(trip_fuzz_gif STATIC ${gif_sources})
  target_include_directories(trip_fuzz_gif PUBLIC ${gif})

  message(STATUS "Fuzz: libdeflate, libpng and giflib built instrumented from ${dir}")
  set(TRIP_INSTRUMENTED_IMAGE_LIBS trip_fuzz_deflate trip_fuzz_png trip_fuzz_gif PARENT_SCOPE)
endfunction()

# Extra settings for particular benchmarks, read by bench/CMakeLists.txt after it made one
# program per *Bench.cpp.

# Skin image benchmarks: they need only the UI library (not the whole application), libpng
# for the baseline decode, and pixman (benchmarks only) for the blend comparison.
pkg_check_modules(BENCH_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(BENCH_PIXMAN IMPORTED_TARGET pixman-1)
foreach(name BlendBench SkinDecodeBench)
  if(TARGET ${name})
    set_property(TARGET ${name} PROPERTY LINK_LIBRARIES trip_ui benchmark::benchmark trip_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
endforeach()
if(TARGET SkinDecodeBench)
  target_link_libraries(SkinDecodeBench PRIVATE PkgConfig::BENCH_PNG)
  # The generated skins' pictures: the skin generator makes the largest skin file at start-up.
  if(TARGET trip_skingen)
    target_link_libraries(SkinDecodeBench PRIVATE trip_skingen)
  endif()
endif()
if(TARGET BlendBench)
  # The pictures of the generated skins, read from the build's device folder.
  target_compile_definitions(BlendBench PRIVATE TRIP_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(BlendBench skins)
endif()
if(TARGET BlendBench AND BENCH_PIXMAN_FOUND)
  target_link_libraries(BlendBench PRIVATE PkgConfig::BENCH_PIXMAN)
  target_compile_definitions(BlendBench PRIVATE TRIP_HAVE_PIXMAN)
endif()

# The MCU receive path: the MCU library, and the simulated MCU's library for its pictures.
if(TARGET ReceivePathBench AND TARGET trip_mcusim)
  set_property(TARGET ReceivePathBench PROPERTY LINK_LIBRARIES
    trip_mcu trip_mcusim benchmark::benchmark trip_warnings)
endif()

# Paint benchmark: the UI library, and the skin generator to make its skin at start-up.
if(TARGET PaintBench AND TARGET trip_skingen)
  set_property(TARGET PaintBench PROPERTY LINK_LIBRARIES
    trip_ui trip_skingen benchmark::benchmark trip_warnings)
  target_include_directories(PaintBench PRIVATE ${PROJECT_SOURCE_DIR})
endif()

# Skin set-up of the largest skin: the UI library, and the skin generator to make the file.
if(TARGET SkinSetupBench AND TARGET trip_skingen)
  set_property(TARGET SkinSetupBench PROPERTY LINK_LIBRARIES
    trip_ui trip_skingen benchmark::benchmark trip_warnings)
  target_include_directories(SkinSetupBench PRIVATE ${PROJECT_SOURCE_DIR})
endif()

# The firmware installation over a pty: the application's libraries and the simulated MCU.
if(TARGET InstallBench AND TARGET trip_mcusim)
  target_link_libraries(InstallBench PRIVATE trip_mcusim)
endif()

# The program on an idle line, measured from outside.
if(TARGET IdleLineBench)
  target_compile_definitions(IdleLineBench PRIVATE TRIP_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(IdleLineBench trip skins)
endif()

# The head unit's budget: the program itself against a stand-in MCU on a pty (not a Google
# Benchmark program; it prints its own table).
# BudgetCounters.cpp replaces memcpy, memcmp and operator new of the whole program to count
# them; BudgetKernels.cpp times the paints, the blend against pixman and the decode against
# libpng.
add_executable(HeadUnitBudget HeadUnitBudget.cpp BudgetCounters.cpp BudgetKernels.cpp)
target_include_directories(HeadUnitBudget PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(HeadUnitBudget PRIVATE trip_app trip_warnings PkgConfig::BENCH_PNG ${CMAKE_DL_LIBS})
if(BENCH_PIXMAN_FOUND)
  target_link_libraries(HeadUnitBudget PRIVATE PkgConfig::BENCH_PIXMAN)
  target_compile_definitions(HeadUnitBudget PRIVATE TRIP_HAVE_PIXMAN)
endif()
target_compile_definitions(HeadUnitBudget PRIVATE TRIP_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(HeadUnitBudget trip skins)

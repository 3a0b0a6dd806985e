# Every external library the project builds on, found once and offered as imported targets.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Network Multimedia SerialPort Widgets Test HttpServer)
find_package(PkgConfig REQUIRED)
pkg_check_modules(nettle REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(soxr REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(libjpeg REQUIRED IMPORTED_TARGET libjpeg)

# libgsm ships no pkg-config file.
find_path(GSM_INCLUDE_DIR gsm.h PATH_SUFFIXES gsm REQUIRED)
find_library(GSM_LIBRARY gsm REQUIRED)
add_library(corvane_libgsm INTERFACE)
target_include_directories(corvane_libgsm SYSTEM INTERFACE ${GSM_INCLUDE_DIR})
target_link_libraries(corvane_libgsm INTERFACE ${GSM_LIBRARY})

find_package(GTest REQUIRED)
include(GoogleTest)
if(CORVANE_BENCH)
  find_package(benchmark REQUIRED)
endif()

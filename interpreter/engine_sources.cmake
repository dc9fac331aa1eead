# The engine's sources, library by library: plain C++ that names no platform header.
# Every platform's build includes this file and adds its own folder under platform/.
get_filename_component(QUOREL_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Script file formats, paths, code page 932: shared by the interpreter and the encoder.
file(GLOB QUOREL_COMMON_SOURCES CONFIGURE_DEPENDS ${QUOREL_ROOT}/common/*.cpp)
# Loader, compile step, main loop, dispatcher, values, expressions, functions, input.
file(GLOB QUOREL_CORE_SOURCES CONFIGURE_DEPENDS
  ${QUOREL_ROOT}/interpreter/core/*.cpp ${QUOREL_ROOT}/interpreter/language/*.cpp
  ${QUOREL_ROOT}/interpreter/functions/*.cpp ${QUOREL_ROOT}/interpreter/input/*.cpp)
# Pages, drawing, text and pictures.
file(GLOB QUOREL_GRAPHICS_SOURCES CONFIGURE_DEPENDS ${QUOREL_ROOT}/interpreter/graphics/*.cpp)
# The music and sound effect commands.
file(GLOB QUOREL_SOUND_SOURCES CONFIGURE_DEPENDS ${QUOREL_ROOT}/interpreter/sound/*.cpp)

set(QUOREL_ENGINE_SOURCES
  ${QUOREL_COMMON_SOURCES} ${QUOREL_CORE_SOURCES} ${QUOREL_GRAPHICS_SOURCES} ${QUOREL_SOUND_SOURCES})
# Engine code includes "cp932.h" and "core/interp.h" style names.
set(QUOREL_ENGINE_INCLUDE_DIRS ${QUOREL_ROOT}/common ${QUOREL_ROOT}/interpreter)
# The main loop keeps its piece cursor and line count in general registers. GCC's
# vectorizer packs their two neighbouring stores into one vector register, which puts
# a round trip through that register on the path of every statement.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${QUOREL_ROOT}/interpreter/core/mainloop.cpp PROPERTIES
    COMPILE_OPTIONS -fno-tree-slp-vectorize)
endif()
# stb_image copies no bytes from a null pointer for an empty PNG data chunk, which the
# undefined-behaviour sanitizer reports although nothing is read or written.
if(QUOREL_SANITIZE OR QUOREL_FUZZ)
  set_source_files_properties(${QUOREL_ROOT}/interpreter/graphics/stb_decode.cpp PROPERTIES
    COMPILE_OPTIONS -fno-sanitize=nonnull-attribute)
endif()

# Every library takes the sources of its folder, so that new units need no edit here.
function(orva_sources out dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# A plain library (no Qt) and, beside it, its window code in gui/.
function(orva_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;GUI_DEPS" ${ARGN})
  orva_sources(_plain ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT _plain)
    set(_plain ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_plain})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)

  orva_sources(_gui ${CMAKE_CURRENT_SOURCE_DIR}/gui)
  if(NOT _gui)
    set(_gui ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name}_gui STATIC ${_gui})
  set_target_properties(${name}_gui PROPERTIES AUTOMOC ON)
  target_link_libraries(${name}_gui PUBLIC ${name} ${ARG_GUI_DEPS}
                        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
endfunction()

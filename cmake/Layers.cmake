# cr_headers(<target> <prefix>): the target's own headers are included as "<prefix>/X.h".
# Each target gets an include folder that holds nothing but a link named <prefix> to its
# source folder, and exports only that folder. A target therefore sees the headers of
# exactly the libraries it links (directly or through their public links), and a layer
# that reaches for a header of a layer it does not link fails to compile.
# An optional third argument names the folder the prefix stands for (default: the
# current source folder).
function(cr_headers target prefix)
  set(src ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 2)
    set(src ${ARGV2})
  endif()
  set(dir ${CMAKE_BINARY_DIR}/include/${prefix})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${src} ${dir}/${prefix} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()

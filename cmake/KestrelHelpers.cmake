# kestrel_add_subdirectories(): adds every subfolder of the current folder that has a
# CMakeLists.txt, except those named in KESTREL_SKIP (a local convenience while one is mid-work).
function(kestrel_add_subdirectories)
  file(GLOB dirs LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(dir ${dirs})
    get_filename_component(sub "${dir}" NAME)
    if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/CMakeLists.txt" AND NOT sub IN_LIST KESTREL_SKIP)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()
